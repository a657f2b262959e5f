// Statements of the reaction-model language through both readers: what each leaves behind, or the
// exact message it shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "read_test_support.h"
#include "simulation/import_reader.h"
#include "simulation/model_compiler.h"
#include "simulation/model_records.h"
#include "simulation/sim_model.h"

namespace {

// Formats with %g, which keeps six significant digits. A float read from "1.0000001" or from
// "0.99999997" therefore prints as "1", and 2 uM stored as 0.002 prints as "0.002". The import
// expectations in the table rely on this rounding.
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Puts "; " only between items, so a read that leaves nothing gives the empty string that the
// blank-text rows expect.
void append_item(std::string &out, const std::string &item) {
  if (!out.empty()) out += "; ";
  out += item;
}

// What an import read left in the tables.
std::string import_summary() {
  // Lists reactions in table order, then inhibitions, then only the species that differ from the
  // defaults, then the duration. All are joined by append_item, and the expected import strings
  // follow this order.
  std::string out;
  for (const auto &r : import_tables.reactions) {
    // The sequence is the reaction's number within the read, so the first reaction of each read
    // shows as R1.
    std::string s = "R" + std::to_string(r->sequence) + " ";
    // Only enzymatic reactions have an enzyme, so a mass-action reaction shows as "R1 A -> B
    // k=0.5".
    if (r->enzyme) s += r->enzyme->name + ": ";
    for (std::size_t i = 0; i < r->substrates.size(); ++i) s += (i ? " + " : "") + r->substrates[i]->name;
    s += " ->";
    // The first product gets a space after the arrow and later ones get " + ", so a reaction
    // without products would end in "->".
    for (std::size_t i = 0; i < r->products.size(); ++i) s += (i ? " + " : " ") + r->products[i]->name;
    if (r->enzyme) {
      s += " km=";
      for (std::size_t i = 0; i < r->michaelis.size(); ++i) s += (i ? "," : "") + number(r->michaelis[i]);
    }
    // The check runs for every reaction, mass-action ones included. So every reaction the import
    // keeps must store exactly one KM per substrate, even where none is printed; "E : S -> P;"
    // shows its one KM as 0.
    EXPECT_EQ(r->michaelis.size(), r->substrates.size());
    // Both kinds print their turnover as k: the rate of a mass-action reaction and the Kcat of an
    // enzymatic one. For example, "E : S -> P | 1 mM - 100" gives km=1 k=100.
    append_item(out, s + " k=" + number(r->turnover));
  }
  // The constant appears as the import stores it, so "2 uM" shows as 0.002 and "1 mM" as 1.
  for (const auto &i : import_tables.inhibitions)
    append_item(out, "I " + i->enzyme->name + " : " + i->inhibitor->name + " " + number(i->constant));
  for (const auto &sp : import_tables.species) {
    std::string s;
    // Role 3 is what species get when no input, output or excess statement names them (those show
    // as 0, 1 and 2), so it is left out.
    if (sp->role != 3) s += " role=" + std::to_string(sp->role);
    if (!sp->initial_values.empty()) {
      s += " values=";
      for (std::size_t i = 0; i < sp->initial_values.size(); ++i)
        s += (i ? "," : "") + number(sp->initial_values[i]);
    }
    if (sp->display) s += " display";
    if (sp->next) s += " next=" + sp->next->name;
    if (sp->previous) s += " prev=" + sp->previous->name;
    // A species with nothing beyond the defaults adds no item, which is why a read with only
    // reactions lists no "S" entries.
    if (!s.empty()) append_item(out, "S " + sp->name + s);
  }
  // Zero counts as no duration statement.
  if (import_tables.duration) append_item(out, "duration=" + std::to_string(import_tables.duration));
  return out;
}

// What a simulator read compiled.
std::string sim_summary(const SimModel &m) {
  std::string out;
  for (const SimReaction &r : m.reactions) {
    // Renders the reaction with the simulator's own printer into memory, so the expected texts use
    // its format, e.g. "A -> B [0.5]".
    std::string line = written([&](std::FILE *f) { sim_print_reaction(m, r, f); });
    line.erase(line.size() - 2);  // ";\n"
    append_item(out, line);
  }
  for (const SimSpecies &sp : m.species) {
    std::string s;
    // A species read with no values holds one value of 0 copies. Anything else is listed as copy
    // counts, e.g. 1 mM as 602252.
    if (sp.count != 1 || sp.copies[0] != 0) {
      s += " values=";
      for (std::uint32_t i = 0; i < sp.count; ++i) s += (i ? "," : "") + std::to_string(sp.copies[i]);
    }
    if (sp.display) s += " display";
    // All ones marks a species without a colour. An assigned colour prints as eight hex digits, so
    // "#ff8000" shows as ff800000.
    if (sp.colour != 0xFFFFFFFFu) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%08x", sp.colour);
      s += std::string(" colour=") + buf;
    }
    // Links are species indices, with kSimNone for none, so they are shown by the linked species'
    // names.
    if (sp.next != kSimNone) s += " next=" + m.species[sp.next].name;
    if (sp.previous != kSimNone) s += " prev=" + m.species[sp.previous].name;
    if (!s.empty()) append_item(out, "S " + sp.name + s);
  }
  // Steps stay 0 without a duration statement; "duration = 1" shows as steps=10000.
  if (m.steps) append_item(out, "steps=" + std::to_string(m.steps));
  return out;
}

std::string run_import(const std::string &text) {
  // The capture is installed first so the read's messages are kept. Resetting before and after
  // keeps other reads' tables out of this one, and this one's out of the next.
  StatusCapture status;
  import_reset();
  // The summary is taken only on success. On failure the result is the last status message, the
  // form the "error: " expectations use.
  std::string out = import_parse_text(text.c_str()) ? import_summary() : "error: " + status.message();
  import_reset();
  return out;
}

// "{n}" in expected texts stands for the statement number n of this read (the counter runs on
// across the reads of one process).
std::string with_statements(std::string text, std::uint32_t base) {
  // Replaces each "{n}" by base + n, so with base 40 "Fcplx_{1}" becomes "Fcplx_41". Every '{'
  // must have a closing '}' after it.
  for (std::size_t at; (at = text.find('{')) != std::string::npos;) {
    std::size_t end = text.find('}', at);
    text.replace(at, end - at + 1, std::to_string(base + std::stoul(text.substr(at + 1, end - at - 1))));
  }
  return text;
}

std::string run_sim(const std::string &text, std::string expected, std::string &expanded) {
  StatusCapture status;
  SimModel model;
  // The base must be taken before sim_parse_text runs, since the read advances the process-wide
  // statement count. The expanded text goes back through the out parameter for the comparison.
  expanded = with_statements(std::move(expected), sim_statement_count());
  return sim_parse_text(text, model) ? sim_summary(model) : "error: " + status.message();
}

// One row of statement_cases: the source text, the expected import result and the expected
// simulator result. Each result is either a summary or "error: " plus the message, and a null
// simulator result skips the simulator for that row.
struct StatementCase {
  const char *text;
  const char *import_result;
  const char *sim_result;
};

// Messages start with the line number where the read stopped. Where the two columns differ, the
// simulator refuses what the import keeps: one-reactant rates above 1, enzymatic reactions and
// inhibitions without '|', more than 4 substrates, durations above 429496 s and large initial
// values. The simulator also keeps display colours and ignores roles. Its values are copy counts,
// with 1 mM giving 602252 and 1 uM giving 602.
const StatementCase statement_cases[] = {
    // Mass-action reactions. Both readers name the line, and the reaction once it is read.
    {"A -> B | 0.5;", "R1 A -> B k=0.5", "A -> B [0.5]"},
    {"A -> B | 0.5", "error: 1: reaction \"A\" -> \"B\": ';' expected, got: 'EOF'",
     "error: 1: reaction \"A\" -> \"B\": ';' expected, got: 'EOF'"},
    {"A + B -> C + D | 2; A -> C | 0.25;", "R1 A + B -> C + D k=2; R2 A -> C k=0.25",
     "A + B -> C + D [2]; A -> C [0.25]"},
    // A reaction of one reactant moves the fraction of it its rate says in one step: past the whole
    // count, 1, the simulator refuses it; the import, which draws the network, reads it.
    {"A + B -> C + D | 2; A -> C | 2.5;", "R1 A + B -> C + D k=2; R2 A -> C k=2.5",
     "error: 1: reaction \"A\" -> \"C\": rate 2.5 too large for the 1/10000 s step (max = 1)"},
    {"A -> B | 0.99999997;", "R1 A -> B k=1", "A -> B [1]"},  // the float below 1
    {"A -> B | 1;", "R1 A -> B k=1", "A -> B [1]"},
    {"A -> B | 1.0000001;", "R1 A -> B k=1",  // the float above 1
     "error: 1: reaction \"A\" -> \"B\": rate 1.0000001 too large for the 1/10000 s step (max = 1)"},
    {"A -> AB | 0.5;", "R1 A -> AB k=0.5", "A -> AB [0.5]"},
    {"A x;", "error: 1: '->' or '+' expected, got '<ident>'",
     "error: 1: '->' or '+' expected, got '<ident>'"},
    {"A + B + C -> D | 1;", "error: 1: '->' expected, got: '+'", "error: 1: '->' expected, got: '+'"},
    {"A -> B C;", "error: 1: '|' expected, got '<ident>'", "error: 1: '|' expected, got '<ident>'"},
    {"A -> B + C + D | 1;", "error: 1: '|' expected, got: '+'", "error: 1: '|' expected, got: '+'"},
    {"A -> B | x;", "error: 1: reaction \"A\" -> \"B\": '<float>' expected, got: 'x'",
     "error: 1: reaction \"A\" -> \"B\": '<float>' expected, got: 'x'"},
    {"A + B -> C + D | 1 mM;", "error: 1: reaction \"A\" + \"B\" -> \"C\" + \"D\": ';' expected, got: 'mM'",
     "error: 1: reaction \"A\" + \"B\" -> \"C\" + \"D\": ';' expected, got: 'mM'"},
    {"A -> input | 1;", "error: 1: '<ident>' expected, got: 'input'",
     "error: 1: '<ident>' expected, got: 'input'"},
    {"\"A[1]\" -> B | 0.5;", "R1 A\\[1\\] -> B k=0.5", "A[1] -> B [0.5]"},
    // Any other first token.
    {"] ;", "error: 1: syntax error: enzyme name expected", "error: 1: syntax error: enzyme name expected"},
    {";", "error: 1: syntax error: enzyme name expected", "error: 1: syntax error: enzyme name expected"},
    {"5 ;", "error: 1: syntax error: enzyme name expected", "error: 1: syntax error: enzyme name expected"},
    {"#fff -> A | 1;", "error: 1: syntax error: enzyme name expected",
     "error: 1: syntax error: enzyme name expected"},
    {"", "", ""},
    {"// nothing but a comment\n", "", ""},
    {"A -> B | 0.5;\n\n// c\nC x;", "error: 4: '->' or '+' expected, got '<ident>'",
     "error: 4: '->' or '+' expected, got '<ident>'"},
    // Enzymatic reactions.
    {"E : S -> P | 1 mM - 100;", "R1 E: S -> P km=1 k=100",
     "E + S -> Fcplx_{1} [0.0245506]; Fcplx_{1} -> E + S [0.001]; Fcplx_{1} -> E + P [0.01]"},
    {"E : S1 + S2 -> P + Q | 1 mM, 2 uM - 100;", "R1 E: S1 + S2 -> P + Q km=1,0.002 k=100", nullptr},
    {"E : A + B -> P | 1 mM - 5;",
     "error: 1: reaction \"E\" : \"A\" + \"B\" -> \"P\": more substrates (2) than KM's (1)",
     "error: 1: reaction \"E\" : \"A\" + \"B\" -> \"P\": more substates (2) than KM's (1)"},
    {"E : S -> P | 1 mM, 2 mM - 5;",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": more KM's (2) than substrates (1)",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": more KM's (2) than substates (1)"},
    {"E : S -> P | 1 mM 5;", "error: 1: reaction \"E\" : \"S\" -> \"P\": Kcat missing",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": Kcat missing"},
    {"E : S -> P | 1 - 5;", "error: 1: reaction \"E\" : \"S\" -> \"P\": uM or mM expected, got -",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": uM or mM expected, got -"},
    {"E : S -> P | - 5;", "error: 1: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: '-'",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: '-'"},
    {"E : S -> P | 1 mM - x;", "error: 1: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: 'x'",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": '<float>' expected, got: 'x'"},
    // A number in a message is the number as written.
    {"E : S -> P | 1 mM 5.50;", "error: 1: reaction \"E\" : \"S\" -> \"P\": Kcat missing",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": Kcat missing"},
    {"E : S -> P | 1 mM - 2 mM;", "error: 1: reaction \"E\" : \"S\" -> \"P\": ';' expected, got: 'mM'",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": ';' expected, got: 'mM'"},
    {"duration = 1e1 2.50;", "error: 1: ';' expected, got: '2.50'", "error: 1: ';' expected, got: '2.50'"},
    {"E : S -> P;", "R1 E: S -> P km=0 k=0",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": vertical bar expected, got ;"},
    {"E : S -> P + Q x;", "error: 1: reaction \"E\" : \"S\" -> \"P\" + \"Q\": ';' expected, got: 'x'",
     "error: 1: reaction \"E\" : \"S\" -> \"P\" + \"Q\": vertical bar expected, got <ident>"},
    {"E : S x;", "error: 1: arrow expected, got <ident>", "error: 1: arrow expected, got <ident>"},
    {"E : a + b + c + d + e -> P | 1 mM, 1 mM, 1 mM, 1 mM, 1 mM - 1;",
     "R1 E: a + b + c + d + e -> P km=1,1,1,1,1 k=1",
     "error: 1: reaction \"E\" : \"a\" + \"b\" + \"c\" + \"d\" + \"e\" -> \"P\": reactions with more than 4 "
     "substrates are not implemented"},
    // Inhibitions.
    {"E : I | 2 uM;", "I E : I 0.002", "E + I -> Icplx_{1} [1.11607]; Icplx_{1} -> E + I [0.001]"},
    {"E : I;", "I E : I 0", "error: 1: arrow expected, got ;"},
    {"E : I | 1;", "error: 1: inhibition \"E\" : \"I\": uM or mM expected, got ;",
     "error: 1: inhibition \"E\" : \"I\": uM or mM expected, got ;"},
    // Complexes are numbered by the statements that count, mass-action reactions included.
    {"A -> B | 0.5; C -> D | 0.5; duration = 1; E : I | 1 mM;",
     "R1 A -> B k=0.5; R2 C -> D k=0.5; I E : I 1; duration=1",
     "A -> B [0.5]; C -> D [0.5]; E + I -> Icplx_{3} [0.00223214]; Icplx_{3} -> E + I [0.001]; steps=10000"},
    // Duration, written in messages as the whole seconds it stands for.
    {"duration = 30.9;", "duration=30", "steps=300000"},
    {"duration 5;", "error: 1: '=' expected, got: '5'", "error: 1: '=' expected, got: '5'"},
    {"duration = x;", "error: 1: '<float>' expected, got: 'x'", "error: 1: '<float>' expected, got: 'x'"},
    {"duration = 429496.9;", "duration=429496", "steps=4294960000"},
    {"duration = 429497;", "duration=429497", "error: 1: duration too long: 429497 s (max = 429496 s)"},
    // The import takes every duration a document holds (32 bits), exactly.
    {"duration = 3e9;", "duration=3000000000", "error: 1: duration too long: 3000000000 s (max = 429496 s)"},
    {"duration = 2147483647;", "duration=2147483647",
     "error: 1: duration too long: 2147483647 s (max = 429496 s)"},
    {"duration = 2147483648;", "duration=2147483648",
     "error: 1: duration too long: 2147483648 s (max = 429496 s)"},
    {"duration = 4294967295.5;", "duration=4294967295",
     "error: 1: duration too long: 4294967295 s (max = 429496 s)"},
    {"duration = 4294967296;", "error: 1: duration too long: 4294967296 s (max = 4294967295 s)",
     "error: 1: duration too long: 4294967296 s (max = 429496 s)"},
    {"duration = 99999999999999999999;",
     "error: 1: duration too long: 99999999999999999999 s (max = 4294967295 s)",
     "error: 1: duration too long: 99999999999999999999 s (max = 429496 s)"},
    {"duration = 1e30;", "error: 1: duration too long: 1e30 s (max = 4294967295 s)",
     "error: 1: duration too long: 1e30 s (max = 429496 s)"},
    // Display lists: the last colour counts, and only in the simulator.
    {"display (A #ff0000 #0f0, B);", "S A display; S B display", "S A display colour=00ff0000; S B display"},
    {"display (A #ff8000);", "S A display", "S A display colour=ff800000"},
    {"display (A 5 );", "error: 1: ',', ')', #rrggbb or #rgb expected, got '<float>'",
     "error: 1: ',', ')', #rrggbb or #rgb expected, got '<float>'"},
    {"display ();", "error: 1: '<ident>' expected, got: ')'", "error: 1: '<ident>' expected, got: ')'"},
    {"display (A,);", "error: 1: '<ident>' expected, got: ')'", "error: 1: '<ident>' expected, got: ')'"},
    {"display A;", "error: 1: '(' expected, got: 'A'", "error: 1: '(' expected, got: 'A'"},
    // Linked lists.
    {"linked (A, B, C);", "S A next=B; S B next=C prev=A; S C prev=B",
     "S A next=B; S B next=C prev=A; S C prev=B"},
    {"linked (A, B, A);", "S B next=A prev=A", "S B next=A prev=A"},
    {"linked (A B);", "error: 1: ',' or ')' expected, got '<ident>'",
     "error: 1: ',' or ')' expected, got '<ident>'"},
    {"linked A;", "error: 1: '(' expected, got: 'A'", "error: 1: '(' expected, got: 'A'"},
    {"linked (A, 1.0 mM);", "error: 1: '<ident>' expected, got: '1.0'",
     "error: 1: '<ident>' expected, got: '1.0'"},
    // Initial values, lists and ranges.
    {"[X] = 1 mM -> 3 mM : 1 mM;", "S X values=1,2,3", "S X values=602252,1204504,1806755"},
    {"[X] = 3 mM -> 1 mM : 1 mM;", "S X values=1,2,3", "S X values=602252,1204504,1806755"},
    {"[X] = 1 mM -> 2 mM : 0.5 mM, 5 mM;", "S X values=1,1.5,2,5",
     "S X values=602252,903377,1204504,3011259"},
    {"[X] = 2 uM, 1 mM;", "S X values=0.002,1", "S X values=1204,602252"},
    {"[X] = 1 uM; [X] = 2 uM, 3 uM;", "S X values=0.002,0.003", "S X values=1204,1806"},
    {"[A] = (B, C) 1 mM;", "S A values=1 next=B; S B next=C prev=A; S C prev=B",
     "S A values=602252 next=B; S B next=C prev=A; S C prev=B"},
    {"[A] = ;", "error: 1: '<float>' expected, got: ';'", "error: 1: '<float>' expected, got: ';'"},
    {"[A] = 1 mM, ;", "error: 1: '<float>' expected, got: ';'", "error: 1: '<float>' expected, got: ';'"},
    {"[A] = 1 mM -> 2 mM 1 mM;", "error: 1: ':' expected, got: '1'", "error: 1: ':' expected, got: '1'"},
    {"[A] = 1 mM x;", "error: 1: ';' expected, got: 'x'", "error: 1: ';' expected, got: 'x'"},
    {"[A] 1 mM;", "error: 1: '=' expected, got: '1'", "error: 1: '=' expected, got: '1'"},
    {"[A = 1 mM;", "error: 1: ']' expected, got: '='", "error: 1: ']' expected, got: '='"},
    {"[A] = 10000 mM;", "S A values=10000", "error: 1: initial concentration too large: 10000 mM"},
    {"[A] = 1 uM, 1.0e7 uM;", "S A values=0.001,10000",
     "error: 1: initial concentration too large: 1.0e7 uM"},
    {"[A] = 1 mM -> 9000 mM : 2000 mM;", "S A values=1,2001,4001,6001,8001",
     "error: 1: initial concentration too large: 8001 mM"},
    // A range whose step is nothing never ends.
    {"[A] = 1 mM -> 2 mM : 0 mM;", "error: 1: range step must be above 0, got 0 mM",
     "error: 1: range step must be above 0, got 0 mM"},
    {"[A] = 2 mM -> 1 mM : 0.0 uM;", "error: 1: range step must be above 0, got 0.0 uM",
     "error: 1: range step must be above 0, got 0.0 uM"},
    // Roles: the simulator reads and ignores them, and always wants "=".
    {"input [A];", "S A role=0", "error: 1: '=' expected, got: ';'"},
    {"input [A] = 1 mM; [A] = 2 mM;", "S A values=2", "S A values=1204504"},
    {"output [A] = 1 mM; excess [B] = 1 uM;", "S A role=1 values=1; S B role=2 values=0.001",
     "S A values=602252; S B values=602"},
    {"excess A;", "error: 1: '[' expected, got: 'A'", "error: 1: '[' expected, got: 'A'"},
    {"input [A] x;", "error: 1: ';' expected, got: 'x'", "error: 1: '=' expected, got: 'x'"},
    // Rates the simulator cannot run with: a zero binding constant gives an infinite rate (and with
    // a zero Kcat none at all). The import refuses it in the same words: read as no constant, it would
    // be dropped from the network without a word.
    {"A -> B | 1e39;", "error: 1: reaction \"A\" -> \"B\": number too large: 1e39",
     "error: 1: reaction \"A\" -> \"B\": number too large: 1e39"},
    {"E : I | 0 mM;", "error: 1: inhibition \"E\" : \"I\": constant 0 mM gives no finite binding rate",
     "error: 1: inhibition \"E\" : \"I\": constant 0 mM gives no finite binding rate"},
    {"E : S -> P | 0 mM - 100;",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": KM 0 mM of \"S\" gives no finite binding rate",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": KM 0 mM of \"S\" gives no finite binding rate"},
    {"E : S -> P | 0.0 uM - 0;",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": KM 0.0 uM of \"S\" gives no finite binding rate",
     "error: 1: reaction \"E\" : \"S\" -> \"P\": KM 0.0 uM of \"S\" gives no finite binding rate"},
    {"E : S + T -> P | 1 mM, 0 mM - 100;",
     "error: 1: reaction \"E\" : \"S\" + \"T\" -> \"P\": KM 0 mM of \"T\" gives no finite binding rate",
     "error: 1: reaction \"E\" : \"S\" + \"T\" -> \"P\": KM 0 mM of \"T\" gives no finite binding rate"},
};

TEST(ReactionReaders, StatementTable) {
  for (const StatementCase &c : statement_cases) {
    // Adds the source text to any failure so the failing row is named. The import is checked for
    // every row, the simulator only where the row gives a result.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(run_import(c.text), c.import_result);
    if (!c.sim_result) continue;
    std::string expected;
    std::string got = run_sim(c.text, c.sim_result, expected);
    EXPECT_EQ(got, expected);
  }
}

std::string repeated(const std::string &statement, std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += statement;
  return text;
}

// names("s", 3, ", ") gives "s0, s1, s2".
std::string names(const char *prefix, std::size_t n, const char *separator) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += (i ? separator : "") + std::string(prefix) + std::to_string(i);
  return text;
}

// values(3) gives "1 uM, 2 uM, 3 uM".
std::string values(std::size_t n) {
  std::string text;
  for (std::size_t i = 0; i < n; ++i) text += (i ? ", " : "") + std::to_string(i + 1) + " uM";
  return text;
}

// Reads into a fresh model, so nothing from an earlier call leaks in. The model is copied out on
// request even when the read fails, and message is the last status message, or "" if there was
// none.
bool sim_ok(const std::string &text, std::string &message, SimModel *out = nullptr) {
  StatusCapture status;
  SimModel model;
  bool ok = sim_parse_text(text, model);
  message = status.message();
  if (out) *out = model;
  return ok;
}

// Like run_import, but keeps the outcome and the message apart, resetting the tables around the
// read.
bool import_ok(const std::string &text, std::string &message) {
  StatusCapture status;
  import_reset();
  bool ok = import_parse_text(text.c_str());
  message = status.message();
  import_reset();
  return ok;
}

TEST(ReactionReaders, TableLimits) {
  std::string message;
  // Species: 4096 in both readers.
  std::string all = "display (" + names("s", 4096, ", ") + ");";
  // One name past the 4096 that both readers accept.
  std::string one_more = "display (" + names("s", 4097, ", ") + ");";
  EXPECT_TRUE(import_ok(all, message));
  EXPECT_FALSE(import_ok(one_more, message));
  // The import reports a full species table without a line number.
  EXPECT_EQ(message, "Species hashtable full");
  EXPECT_TRUE(sim_ok(all, message));
  EXPECT_FALSE(sim_ok(one_more, message));
  EXPECT_EQ(message, "1: too many species (max = 4096)");

  // Reactions of the import: at most 4086, and the statement loop stops without a line number.
  EXPECT_TRUE(import_ok(repeated("A -> B | 1;\n", 4086), message));
  // 4087 one-line statements; the import refuses them with a message that has no line number.
  EXPECT_FALSE(import_ok(repeated("A -> B | 1;\n", 4087), message));
  EXPECT_EQ(message, "Too many reactions.");

  // Elementary reactions of the simulator: 2048, whatever statement crosses the limit.
  EXPECT_TRUE(sim_ok(repeated("A -> B | 0.5;", 2048), message));
  EXPECT_FALSE(sim_ok(repeated("A -> B | 0.5;", 2049), message));
  EXPECT_EQ(message, "1: reaction \"A\" -> \"B\": too many elementary reactions (max = 2048)");
  // An enzymatic statement compiles to three elementary reactions (binding, unbinding and
  // catalysis, as in the table), so 2046 + 3 = 2049 crosses the limit. The message names that
  // enzymatic statement.
  EXPECT_FALSE(sim_ok(repeated("A -> B | 0.5;", 2046) + "E : S -> P | 1 mM - 1;", message));
  EXPECT_EQ(message, "1: reaction \"E\" : \"S\" -> \"P\": too many elementary reactions (max = 2048)");
  // 2045 + 3 = 2048 is exactly the limit and is accepted.
  EXPECT_TRUE(sim_ok(repeated("A -> B | 0.5;", 2045) + "E : S -> P | 1 mM - 1;", message));

  // Inhibitions of the import: 4096.
  EXPECT_TRUE(import_ok(repeated("E : I | 1 mM;", 4096), message));
  EXPECT_FALSE(import_ok(repeated("E : I | 1 mM;", 4097), message));
  EXPECT_EQ(message, "1: inhibition \"E\" : \"I\": too many inhibitions (max = 4096)");

  // Initial values: 32 in the import, 128 in the simulator, as a list or as a range.
  EXPECT_TRUE(import_ok("[X] = " + values(32) + ";", message));
  EXPECT_FALSE(import_ok("[X] = " + values(33) + ";", message));
  EXPECT_EQ(message, "1: too much initial concentrations (max = 32)");
  // The range 1 to 40 mM in steps of 1 mM gives 40 values, which is over 32.
  EXPECT_FALSE(import_ok("[X] = 1 mM -> 40 mM : 1 mM;", message));
  EXPECT_EQ(message, "1: too much initial concentrations (max = 32)");
  SimModel model;
  // The model is taken out to check that all 128 values are kept, the last one as a copy count.
  EXPECT_TRUE(sim_ok("[X] = " + values(128) + ";", message, &model));
  EXPECT_EQ(model.species[0].count, 128u);
  EXPECT_EQ(model.species[0].copies[127], 77088u);  // 128 uM
  EXPECT_FALSE(sim_ok("[X] = " + values(129) + ";", message));
  EXPECT_EQ(message, "1: too much initial concentrations (max = 128)");
  // 1 to 128 mM by 1 mM is 128 values, exactly the limit; 129 mM gives one more.
  EXPECT_TRUE(sim_ok("[X] = 1 mM -> 128 mM : 1 mM;", message));
  EXPECT_FALSE(sim_ok("[X] = 1 mM -> 129 mM : 1 mM;", message));
  EXPECT_EQ(message, "1: too much initial concentrations (max = 128)");
  // A step too small to move the sum fills the list up to the limit.
  EXPECT_FALSE(sim_ok("[X] = 1 mM -> 2 mM : 1e-9 mM;", message));
  EXPECT_EQ(message, "1: too much initial concentrations (max = 128)");

  // Substrates and products of the import: 8 each.
  std::string km8 = "1 mM, 1 mM, 1 mM, 1 mM, 1 mM, 1 mM, 1 mM, 1 mM";
  // Eight substrates with eight KMs and eight products are the most the import accepts.
  EXPECT_TRUE(import_ok("E : " + names("s", 8, " + ") + " -> " + names("p", 8, " + ") + " | " + km8 + " - 1;",
                        message));
  // These statements end at ';' without rates, which the import accepts, so only the count of
  // substrates or products is refused.
  EXPECT_FALSE(import_ok("E : " + names("s", 9, " + ") + " -> P;", message));
  EXPECT_EQ(message, "1: too many substrates (max = 8)");
  EXPECT_FALSE(import_ok("E : S -> " + names("p", 9, " + ") + ";", message));
  EXPECT_EQ(message, "1: too many products (max = 8)");
}

TEST(ReactionReaders, SimulatorKeepsFourProductsAndFillsEmptySlotsWithTheSink) {
  SimModel model;
  std::string message;
  // The enzymatic statement compiles to three reactions at indices 0 to 2. The catalysis is
  // therefore reactions[2] and the mass-action reaction is reactions[3].
  ASSERT_TRUE(sim_ok("E : S -> P1 + P2 + P3 + P4 + P5 | 1 mM - 10; A -> B | 0.5;", message, &model));
  // The sink is the index one past the last species.
  const std::uint16_t sink = static_cast<std::uint16_t>(model.sink());
  EXPECT_EQ(sink, model.species.size());
  const SimReaction &catalysis = model.reactions[2];
  // The catalysis gives the enzyme back in p0 and the first four products in p1 to p4; P5 is in no
  // slot.
  EXPECT_EQ(model.species[catalysis.p0].name, "E");
  EXPECT_EQ(model.species[catalysis.p1].name, "P1");
  EXPECT_EQ(model.species[catalysis.p4].name, "P4");
  const SimReaction &mass = model.reactions[3];
  // One reactant leaves r2 as kSimNone, and each unused product slot points at the sink rather
  // than holding kSimNone.
  EXPECT_EQ(mass.r2, kSimNone);
  EXPECT_EQ(mass.p1, sink);
  EXPECT_EQ(mass.p2, sink);
  EXPECT_EQ(mass.p3, sink);
  EXPECT_EQ(mass.p4, sink);
  // P5 was read, so it exists, but nothing produces it.
  EXPECT_EQ(model.species[6].name, "P5");
}

TEST(ReactionReaders, AbandonedReadLeavesNothingForTheNextOne) {
  StatusCapture status;
  import_reset();
  ASSERT_FALSE(import_parse_text("A -> B | 1;\nE : S -> P | 1 mM - 1;\n[X] = (Y) 1 mM, x;"));
  EXPECT_EQ(status.message(), "3: '<float>' expected, got: 'x'");
  // The reset after a failed read empties the tables and sets the reaction sequence back to 0.
  import_reset();
  EXPECT_TRUE(import_tables.reactions.empty());
  EXPECT_TRUE(import_tables.species.empty());
  EXPECT_EQ(import_tables.sequence, 0u);
  // The next read numbers lines and reactions from the start again.
  ASSERT_FALSE(import_parse_text("C -> D | 1;\n\"Q\" : x"));
  EXPECT_EQ(status.message(), "2: arrow expected, got EOF");
  EXPECT_EQ(import_tables.reactions.at(0)->sequence, 1u);
  EXPECT_EQ(import_tables.species.at(0)->name, "C");
  import_reset();

  // A failed simulator read can be followed by a clean one on a cleared model.
  SimModel model;
  // The failed read leaves a partial model, so clear() has to come before the model is used again.
  ASSERT_FALSE(sim_parse_text("A -> B | 0.5; [A] = (", model));
  model.clear();
  ASSERT_TRUE(sim_parse_text("C -> D | 0.5;", model));
  // Only C and D are present; nothing from the failed read is left.
  EXPECT_EQ(model.species.size(), 2u);
  EXPECT_EQ(model.species[0].name, "C");
}

TEST(ReactionReaders, ImportReadLeavesWhatItFoundUntilReset) {
  StatusCapture status;
  import_reset();
  ASSERT_TRUE(import_parse_text("[A] = 1 mM; [B] = 1 mM, 2 mM; duration = 30.9;"));
  // After this read it holds "B", the species given two values.
  EXPECT_EQ(import_tables.multi_conc_species, "B");
  EXPECT_TRUE(import_tables.duration_read);
  // 30.9 s is kept as whole seconds.
  EXPECT_EQ(import_tables.duration, 30u);
  import_reset();
  ASSERT_TRUE(import_parse_text("[C] = 1 mM;"));
  // A read sets it for a species with a single value too; only the reset at the end empties it.
  EXPECT_EQ(import_tables.multi_conc_species, "C");
  // After a reset, a read without a duration statement leaves the flag false.
  EXPECT_FALSE(import_tables.duration_read);
  import_reset();
  EXPECT_EQ(import_tables.multi_conc_species, "");
}

TEST(ReactionReaders, ImportSpeciesTableHashesLikeEveryNameTable) {
  import_reset();
  // The empty name hashes to 11; a byte from 0x80 up counts as negative.
  EXPECT_EQ(import_species_lookup("", 0, false), 11);
  // '\xe9' as a signed char is -23, and 209 ^ -23 is -200. The % keeps the sign, so the expected
  // slot is -200 + 4096 = 3896.
  int h = (11 * 19 ^ static_cast<signed char>('\xe9')) % 4096;
  EXPECT_EQ(import_species_lookup("\xe9", 1, false), h < 0 ? h + 4096 : h);
  EXPECT_EQ(import_species_lookup("zz", 2, true), 0);
  // A four-byte key with its zero is another species than the three-character name.
  int foo = import_species_lookup("foo", 3, false);
  // The four-byte form puts the terminating zero into the key. Its stored name is therefore four
  // bytes long and lands in another slot, and a second lookup4 finds that same slot.
  int foo4 = import_species_lookup4("foo");
  EXPECT_NE(foo, foo4);
  EXPECT_EQ(import_tables.slots[foo4]->name.size(), 4u);
  EXPECT_EQ(import_species_lookup4("foo"), foo4);
  import_reset();
}

TEST(ReactionReaders, SimulatorFileReadAsText) {
  std::string path;
  // Creates a file that only this process can open and returns its path through path.
  std::FILE *f = platform::private_temp_file("/tmp/viridane_model", path);
  ASSERT_NE(f, nullptr);
  // CRLF line ends and a list spread over two lines must be read under the same statement rules as
  // the tests above.
  std::fputs("display (A,\r\nB);\r\nduration = 2;\r\n", f);
  std::fclose(f);
  SimModel model;
  ASSERT_EQ(sim_load_model(path, model), ModelLoad::loaded);
  ASSERT_EQ(model.species.size(), 2u);
  EXPECT_EQ(model.species[1].name, "B");
  // duration 2 gives 2 x 10000 steps, the same 10000 per second as the table's steps=10000.
  EXPECT_EQ(model.steps, 20000u);
  std::remove(path.c_str());
  // After removal the load reports the file as unreadable rather than failing as a parse.
  EXPECT_EQ(sim_load_model(path, model), ModelLoad::unreadable);
}

}  // namespace
