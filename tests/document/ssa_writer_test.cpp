// The reaction-model writer: golden statements for each written case.
#include "document/ssa_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "document/network.h"
#include "label_support.h"
#include "native_corpus.h"

using namespace format_test;

namespace {

std::string concentration(const char *name, const char *text) {
  label_test::MemoryFile file;
  save_initial_concentration(file.file(), name, text);
  return file.text();
}

}  // namespace

TEST(SsaWriter, InitialConcentrationRanges) {
  struct Case {
    const char *text, *expected;
  };
  const Case cases[] = {
      {"5 uM", "[\"A\"] = 5 uM;\n"},
      {"1 uM, 2 uM, 3 uM", "[\"A\"] = 1 uM -> 3 uM : 1 uM;\n"},
      {"0.5 mM, 1 mM, 1.5 mM", "[\"A\"] = 0.5 mM -> 1.5 mM : 0.5 mM;\n"},
      // Read back in millimolar, 0.1 + 0.3 + 0.3 exceeds 0.7 in single precision: the range would lose
      // its last value, so the list stays.
      {"100 uM, 0.4 mM, 0.7 mM", "[\"A\"] = 100 uM, 0.4 mM, 0.7 mM;\n"},
      {"100 uM, 0.2 mM, 0.3 mM", "[\"A\"] = 100 uM -> 300 uM : 100 uM;\n"},
      {"1 uM, 5 uM, 9 uM", "[\"A\"] = 1 uM, 5 uM, 9 uM;\n"},
      // A range counts up by a positive step: falling and constant series stay lists.
      {"500 uM, 400 uM, 300 uM", "[\"A\"] = 500 uM, 400 uM, 300 uM;\n"},
      {"2 uM, 2 uM, 2 uM", "[\"A\"] = 2 uM, 2 uM, 2 uM;\n"},
      {"499 uM, 500 uM, 501 uM", "[\"A\"] = 499 uM -> 501 uM : 1 uM;\n"},
      {"500 uM, 501 uM, 502 uM", "[\"A\"] = 0.5 mM -> 0.502 mM : 0.001 mM;\n"},
      {"1 uM, 2 uM, 4 uM", "[\"A\"] = 1 uM, 2 uM, 4 uM;\n"},
      {"1 uM, 2 uM", "[\"A\"] = 1 uM, 2 uM;\n"},
      {"0.1 uM, 0.2 uM, 0.3 uM", "[\"A\"] = 0.1 uM, 0.2 uM, 0.3 uM;\n"},
      {"1 uM -> 5 uM : 1 uM", "[\"A\"] = 1 uM -> 5 uM : 1 uM;\n"},
      {"1 uM: 2 uM, 3 uM, 4 uM", "[\"A\"] = 1 uM: 2 uM, 3 uM, 4 uM;\n"},
      {"1 uM, 2, 3 uM", "[\"A\"] = 1 uM, 2, 3 uM;\n"},
      {"1 uM,2 uM,3 uM,4 uM,5 uM,6 uM,7 uM,8 uM,9 uM,10 uM,11 uM,12 uM,13 uM,14 uM,15 uM,16 uM",
       "[\"A\"] = 1 uM -> 16 uM : 1 uM;\n"},
      {"1 uM,2 uM,3 uM,4 uM,5 uM,6 uM,7 uM,8 uM,9 uM,10 uM,11 uM,12 uM,13 uM,14 uM,15 uM,16 uM,17 uM",
       "[\"A\"] = 1 uM,2 uM,3 uM,4 uM,5 uM,6 uM,7 uM,8 uM,9 uM,10 uM,11 uM,12 uM,13 uM,14 uM,15 uM,16 uM,17 "
       "uM;\n"},
  };
  for (const Case &c : cases) EXPECT_EQ(concentration("A", c.text), c.expected) << c.text;
}

TEST(SsaWriter, ConcentrationsDisplayAndDuration) {
  Network net;
  Node *a = add_node(net, "A", kNodeProtein, 0, 0);
  Node *zero = add_node(net, "Z", kNodeProtein, 0, 0);
  Node *zero_mm = add_node(net, "Y", kNodeProtein, 0, 0);
  Node *multi = add_node(net, "M", kNodeProtein, 0, 0);
  Node *multi2 = add_node(net, "M", kNodeGene, 0, 0);
  Node *b = add_node(net, "B^{2}", kNodeProtein, 0, 0);
  Node *clone = add_node(net, "A", kNodeProtein, 0, 0);
  Node *accented = add_node(net, "\xc3\xa9 x", kNodeProtein, 0, 0);
  a->user_data = "2 uM";
  zero->user_data = "0 uM";
  zero_mm->user_data = "0 mM";
  multi->user_data = "1 uM, 2 uM, 3 uM";
  multi2->user_data = "7 uM";
  b->user_data = "1 mM";
  a->display = 1;
  accented->display = 1;
  net.detect_clones();
  clone->display = 1;
  clone->user_data = "9 uM";
  ASSERT_EQ(clone->leader(), a);
  EXPECT_EQ(ssa_text(net, 30, "M"),
            "[\"A\"] = 2 uM;\n"
            "[\"Y\"] = 0 mM;\n"
            "[\"B^{2}\"] = 1 mM;\n"
            "[\"M\"] = 7 uM;\n"
            "\ndisplay (\"A\", \"\xe9\\ x\");\n"
            "duration = 30;\n\n");
  // Without a name nothing is held back; a duration of 0 writes no statement.
  EXPECT_EQ(ssa_text(net, 0, ""),
            "[\"A\"] = 2 uM;\n"
            "[\"Y\"] = 0 mM;\n"
            "[\"M\"] = 1 uM -> 3 uM : 1 uM;\n"
            "[\"M\"] = 7 uM;\n"
            "[\"B^{2}\"] = 1 mM;\n"
            "\ndisplay (\"A\", \"\xe9\\ x\");\n");
}

TEST(SsaWriter, EnzymaticReactionsAndInhibitions) {
  Network net;
  Node *s = add_node(net, "S", kNodeMolecule, 0, 0);
  Node *p = add_node(net, "P", kNodeMolecule, 0, 0);
  Node *e = add_node(net, "E", kNodeProtein, 0, 0);
  Node *s2 = add_node(net, "S2", kNodeMolecule, 0, 0);
  Node *p2 = add_node(net, "P2", kNodeMolecule, 0, 0);
  Node *e2 = add_node(net, "E2", kNodeProtein, 0, 0);
  Node *i = add_node(net, "I", kNodeProtein, 0, 0);
  Node *j = add_node(net, "J", kNodeProtein, 0, 0);
  Node *x = add_node(net, "X", kNodeProtein, 0, 0);
  Node *lone = add_node(net, "L", kNodeMolecule, 0, 0);
  Node *lone2 = add_node(net, "L2", kNodeMolecule, 0, 0);
  Arque *r = add_arc(s, p, kArcReaction);
  set_arc_label(r->label, r, "0.1 mM");
  set_arc_label(r->residue, r, "100");
  add_arc(e, r, kArcCatalysis);
  Arque *side = add_arc(s2, r, kArcSubstrate);
  set_arc_label(side->label, side, "K_{m}5 uM");
  add_arc(s2, r, kArcReversibleSubstrate);  // one entry per node
  add_arc(p2, r, kArcProduct);
  add_arc(e2, r, kArcCatalysis);
  Arque *inh = add_arc(i, r, kArcInhibition);
  set_arc_label(inh->label, inh, "3 uM");
  add_arc(j, r, kArcInhibition);
  add_arc(x, r, kArcActivation);
  add_arc(x, r, kArcInfluence);
  // A reaction without enzyme writes nothing, its inhibition neither.
  Arque *plain = add_arc(lone, lone2, kArcReversibleReaction);
  add_arc(i, plain, kArcInhibition);
  EXPECT_EQ(ssa_text(net),
            "\"E\" : \"S\" + \"S2\" -> \"P\" + \"P2\" | 0.1 mM, K5 uM - 100 ;\n"
            "\"E2\" : \"S\" + \"S2\" -> \"P\" + \"P2\" | 0.1 mM, K5 uM - 100 ;\n"
            "\"E\" : \"I\" | 3 uM;\n"
            "\"E\" : \"J\" ;\n");
}

TEST(SsaWriter, SimpleCasesAndUnnamedReactants) {
  Network net;
  Node *s = add_node(net, "S", kNodeMolecule, 0, 0);
  Node *p = add_node(net, "P", kNodeMolecule, 0, 0);
  Node *e = add_node(net, "E", kNodeProtein, 0, 0);
  Arque *transport = add_arc(s, p, kArcTransport);
  Arque *twice = add_arc(e, transport, kArcCatalysis);
  add_arc(e, transport, kArcCatalysis);
  (void)twice;
  // No constants: no bar; the same enzyme twice gives two statements.
  EXPECT_EQ(ssa_text(net), "\"E\" : \"S\" -> \"P\" ;\n\"E\" : \"S\" -> \"P\" ;\n");
  // A reaction whose main substrate has no name has no statement that could name it.
  Node *unnamed = add_node(net, nullptr, kNodeMolecule, 0, 0);
  Arque *r = add_arc(unnamed, p, kArcReaction);
  add_arc(e, r, kArcCatalysis);
  EXPECT_EQ(ssa_text(net), "\"E\" : \"S\" -> \"P\" ;\n\"E\" : \"S\" -> \"P\" ;\n");
}

TEST(SsaWriter, LabelDistances) {
  Network net;
  Node *a = add_node(net, "A", kNodeMolecule, 0, 0);
  Node *b = add_node(net, "B", kNodeMolecule, 0, 0);
  Node *c = add_node(net, "C", kNodeMolecule, 0, 0);
  Node *d = add_node(net, "D", kNodeMolecule, 0, 0);
  Node *far = add_node(net, "F", kNodeMolecule, 0, 0);
  Arque *ab = add_arc(a, b, kArcReaction);
  add_arc(b, c, kArcReaction);
  add_arc(d, ab, kArcCatalysis);
  add_arc(a, ab, kArcSubstrate);
  add_arc(c, far, kArcInfluence);
  label_distances(net, a);
  EXPECT_EQ(plain_text(*a->residue), "0");
  EXPECT_EQ(plain_text(*b->residue), "1");
  EXPECT_EQ(plain_text(*c->residue), "2");
  EXPECT_EQ(plain_text(*far->residue), "3");
  EXPECT_FALSE(d->residue);
  EXPECT_EQ(a->residue->parent, a);
}

// A species name that the language cannot hold (a quoted name ends at a double quote, and a keyword
// is a keyword even quoted) is refused by name wherever a statement would carry it, and nothing is
// written; names that only look alike are written.
TEST(SsaWriter, NamesTheLanguageCannotHold) {
  enum Place { kConcentration, kDisplay, kSubstrate, kProduct, kEnzyme, kInhibitor };
  struct Case {
    const char *name;
    Place place;
    bool refused;
  };
  const Case cases[] = {
      {"A\"B", kConcentration, true}, {"A\"B", kDisplay, true},   {"\"", kSubstrate, true},
      {"P\"", kProduct, true},        {"E\"1", kEnzyme, true},    {"I\"", kInhibitor, true},
      {"input", kConcentration, true}, {"display", kDisplay, true}, {"duration", kSubstrate, true},
      {"linked", kProduct, true},     {"output", kEnzyme, true},  {"excess", kInhibitor, true},
      {"inputs", kSubstrate, false},  {"A-B", kEnzyme, false}, {"Display", kDisplay, false},
      {"A'B", kInhibitor, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(c.place));
    Network net;
    auto name = [&](Place p, const char *otherwise) { return c.place == p ? c.name : otherwise; };
    Node *s = add_node(net, name(kSubstrate, "S"), kNodeMolecule, 0, 0);
    Node *p = add_node(net, name(kProduct, "P"), kNodeMolecule, 0, 0);
    Node *e = add_node(net, name(kEnzyme, "E"), kNodeProtein, 0, 0);
    Node *i = add_node(net, name(kInhibitor, "I"), kNodeProtein, 0, 0);
    Node *shown = add_node(net, name(kDisplay, "D"), kNodeProtein, 0, 0);
    Node *given = add_node(net, name(kConcentration, "C"), kNodeProtein, 0, 0);
    shown->display = 1;
    given->user_data = "2 uM";
    Arque *r = add_arc(s, p, kArcReaction);
    add_arc(e, r, kArcCatalysis);
    add_arc(i, r, kArcInhibition);

    // Without a window the status line is standard error.
    testing::internal::CaptureStderr();
    const std::string text = ssa_text(net, 10);
    const bool writable = check_ssa_names(net);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(writable, !c.refused);
    if (c.refused) {
      EXPECT_EQ(text, "");
      const std::string message =
          std::string("Species name '") + c.name + "' cannot be written in a reaction model\n";
      EXPECT_EQ(said, message + message);
    } else {
      EXPECT_NE(text.find(std::string("\"") + c.name + "\""), std::string::npos) << text;
    }
  }
}

// A name is written as the simulator and the import tell species apart: a letter of the Symbol face as
// the Greek letter it shows (UTF-8), every other character as its Latin-1 byte, except a byte that
// would start a UTF-8 sequence with the bytes after it, which goes in UTF-8 itself. The same name in
// every statement that carries it.
TEST(SsaWriter, GreekLettersAndLatin1InNames) {
  struct Case {
    const char *label, *written;
  };
  const Case cases[] = {
      {"a", "a"},
      {"\xce\xb1", "\xce\xb1"},
      {"<227F>a", "\xce\xb1"},
      {"<227F>W<67F>nt", "\xce\xa9nt"},
      {"<227F>1", "1"},
      {"K_{\xce\xb1}", "K_{\xce\xb1}"},
      {"\xc3\xa9", "\xe9"},
      {"\xc2\xb5M", "\xb5M"},
      {"\xce\xb1\xc3\xa9", "\xce\xb1\xe9"},
      {"\xc3\xa9\xce\xb1", "\xe9\xce\xb1"},
      {"\xc3\xa9\xc2\xa9", "\xe9\xa9"},
      {"\xc3\x83\xc2\xa9", "\xc3\x83\xa9"},
      {"\xc3\x82\xc2\xb0", "\xc3\x82\xb0"},
      {"\xc3\xa9\xc2\xa9\xc2\xa9", "\xc3\xa9\xa9\xa9"},
      {"\xc3\xb0\xc2\x9f\xc2\x98\xc2\x80", "\xc3\xb0\x9f\x98\x80"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.label);
    Network net;
    Node *s = add_node(net, c.label, kNodeMolecule, 0, 0);
    Node *p = add_node(net, "P", kNodeMolecule, 0, 0);
    Node *e = add_node(net, "E", kNodeProtein, 0, 0);
    Node *i = add_node(net, "I", kNodeProtein, 0, 0);
    Arque *r = add_arc(s, p, kArcReaction);
    add_arc(e, r, kArcCatalysis);
    add_arc(i, r, kArcInhibition);
    Arque *r2 = add_arc(e, s, kArcReaction);
    add_arc(i, r2, kArcCatalysis);
    add_arc(s, r2, kArcInhibition);
    Arque *r3 = add_arc(p, e, kArcReaction);
    add_arc(s, r3, kArcCatalysis);
    s->display = 1;
    s->user_data = "2 uM";
    const std::string q = std::string("\"") + c.written + "\"";
    const std::string expected = "[" + q + "] = 2 uM;\n\ndisplay (" + q + ");\n\"E\" : " + q +
                                 " -> \"P\" ;\n\"E\" : \"I\" ;\n" + q +
                                 " : \"P\" -> \"E\" ;\n\"I\" : \"E\" -> " + q + " ;\n\"I\" : " + q + " ;\n";
    EXPECT_EQ(ssa_text(net), expected);
  }
}
