/*
 * Reads a reaction model from text into the shared import_tables. ImportReader is a ReactionReader
 * that uses a looser dialect: rates, inhibition constants and role values may be left out. Each
 * callback adds species, reactions, inhibitions, the duration, display flags and links to the
 * tables. Refusals are thrown as ReadAbandoned, and show_error turns them into an import_fail
 * message, prefixed with the line number and, for a reaction, its text, unless the error is plain.
 * Text can be read from a zero-terminated string, from a buffer with a length, or from a whole
 * stream.
 */
#include "simulation/import_reader.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "simulation/model_compiler.h"
#include "simulation/model_records.h"
#include "simulation/reaction_reader.h"
#include "simulation/read_message.h"

namespace {

// The limits on quoted names, values, substrates and products come from the import constants, so
// the reader stops at the same sizes the tables hold.
ReaderDialect import_dialect() {
  ReaderDialect d;
  d.lexer.escape_brackets = true;
  d.lexer.max_quoted_name = kImportMaxQuotedName;
  d.rates_optional = true;
  d.inhibition_constant_optional = true;
  d.role_without_values = true;
  d.max_values = kImportMaxValues;
  d.max_substrates = kImportMaxReactants;
  d.max_products = kImportMaxReactants;
  return d;
}

class ImportReader : public ReactionReader {
 public:
  ImportReader() : ReactionReader(import_dialect()) {}

 protected:
  // A negative slot from the lookup means the species table has no room, and the read is
  // abandoned.
  int enter_species(const char *name, std::size_t length) override {
    int slot = import_species_lookup(name, length, false);
    if (slot < 0) throw ReadAbandoned("Species hashtable full", true);
    return slot;
  }

  std::string species_name(int slot) override { return species(slot)->name; }

  // A negative b or p2 stands for no second substrate or product, so each side has one or two
  // species. michaelis gets one zero per substrate.
  void mass_action(int a, int b, int p1, int p2, const Constant &rate) override {
    ModelReaction &r = new_reaction();
    r.substrates.push_back(species(a));
    if (b >= 0) r.substrates.push_back(species(b));
    r.products.push_back(species(p1));
    if (p2 >= 0) r.products.push_back(species(p2));
    r.michaelis.assign(r.substrates.size(), 0.0f);
    r.turnover = rate.value;
    r.constants_written = true;
  }

  void enzymatic(int enzyme, const std::vector<int> &substrates, const std::vector<Constant> &km,
                 const std::vector<int> &products, const Constant &kcat) override {
    // Refused as the simulator refuses them, in its words and with the numbers as written: the
    // network would hold them rewritten (a KM of 0 as no KM at all), and Start simulation would then
    // refuse, or take, what the model never said.
    if (!km.empty()) {
      // Each KM is checked together with kcat through the binding rate it would give. The first
      // one that gives a non-finite rate is refused by its substrate's name, and only then is kcat
      // itself checked.
      for (std::size_t i = 0; i < km.size(); ++i)
        if (!std::isfinite(sim_enzyme_binding_rate(kcat.value, km[i].value)))
          throw ReadAbandoned(sim_km_refusal(km[i], species_name(substrates[i])));
      const std::string refusal = sim_kcat_refusal(kcat);
      if (!refusal.empty()) throw ReadAbandoned(refusal);
    }
    ModelReaction &r = new_reaction();
    r.enzyme = species(enzyme);
    for (int s : substrates) r.substrates.push_back(species(s));
    for (int p : products) r.products.push_back(species(p));
    for (const Constant &k : km) r.michaelis.push_back(k.value);
    // Pads with KM 0 for substrates that were given none, so michaelis always has one entry per
    // substrate. constants_written stays false when no KM was written.
    r.michaelis.resize(r.substrates.size(), 0.0f);
    r.turnover = kcat.value;
    r.constants_written = !km.empty();
  }

  void inhibition(int enzyme, int inhibitor, const Constant &constant) override {
    // Checked before adding, so the table holds at most kImportMaxInhibitions entries.
    if (import_tables.inhibitions.size() >= kImportMaxInhibitions)
      throw ReadAbandoned(
          read_message("too many inhibitions (max = %d)", static_cast<int>(kImportMaxInhibitions)));
    // Only the form without a constant stands for none.
    if (!constant.text.empty() && !std::isfinite(sim_inhibitor_binding_rate(constant.value)))
      throw ReadAbandoned(sim_inhibition_refusal(constant));
    auto i = std::make_unique<EnzymeInhibition>();
    i->inhibitor = species(inhibitor);
    i->enzyme = species(enzyme);
    i->constant = constant.value;
    import_tables.inhibitions.push_back(std::move(i));
  }

  void duration(double seconds, const std::string &text) override {
    // The document keeps whole seconds in 32 bits, and its writer writes every such duration.
    constexpr std::uint32_t max_seconds = 0xFFFFFFFFu;
    // Written as a negated comparison so that NaN is refused too. With the bound at 4294967296, a
    // value of 4294967295.5 passes and truncates to 4294967295.
    if (!(seconds < max_seconds + 1.0))
      throw ReadAbandoned(read_message("duration too long: %s s (max = %u s)",
                                       whole_seconds(seconds, text).c_str(), max_seconds));
    import_tables.duration_read = true;
    import_tables.duration = static_cast<std::uint32_t>(seconds);
  }

  void display(int slot) override { species(slot)->display = 1; }

  // The colour is read but not kept.
  void display_colour(int, std::uint32_t) override {}

  void link(int first, int second) override {
    // A negative slot means no neighbour. Each side is set on its own, so a link with one end
    // missing clears only the pointer on the other end.
    if (first >= 0) species(first)->next = second >= 0 ? species(second) : nullptr;
    if (second >= 0) species(second)->previous = first >= 0 ? species(first) : nullptr;
  }

  void role(int slot, int role) override { species(slot)->role = static_cast<std::uint8_t>(role); }

  // Replaces any earlier values, and multi_conc_species records the species that was given values
  // most recently.
  void values(int slot, const std::vector<Constant> &millimolar) override {
    std::vector<float> &values = species(slot)->initial_values;
    values.clear();
    for (const Constant &c : millimolar) values.push_back(c.value);
    import_tables.multi_conc_species = species(slot)->name;
  }

  bool after_statement() override {
    // The check runs after each statement, so reading stops once the count passes
    // kImportMaxReactions. Exactly the maximum is still allowed.
    if (import_tables.reactions.size() <= kImportMaxReactions) return true;
    import_fail("Too many reactions.");
    return false;
  }

  // A plain error is shown as it is. Any other error gets the line number and, for a reaction, the
  // reaction's text in front of it.
  void show_error(const ReadAbandoned &error, int line, const StatementSubject &subject) override {
    if (error.plain) {
      import_fail(error.what());
      return;
    }
    // Whole: where it is shown, its names give up their middle, never its reason.
    std::string text(error.what());
    if (subject.kind == StatementSubject::reaction) text = subject.text + ": " + text;
    import_fail(std::to_string(line) + ": " + text);
  }

 private:
  static ModelSpecies *species(int slot) { return import_tables.slots[slot]; }

  static ModelReaction &new_reaction() {
    auto r = std::make_unique<ModelReaction>();
    // The pre-increment numbers reactions from 1 upwards, in the order they are read.
    r->sequence = ++import_tables.sequence;
    import_tables.reactions.push_back(std::move(r));
    return *import_tables.reactions.back();
  }
};

}  // namespace

// strlen ends the text at its first zero byte, unlike the stream reader.
bool import_parse_text(const char *text) { return import_parse_text(text, std::strlen(text)); }

bool import_parse_text(const char *text, std::size_t size) {
  ImportReader reader;
  return reader.read(text, size);
}

// Reads in 64 KiB chunks until fread returns 0, whether at the end of the file or on a read error,
// and then parses whatever was gathered.
bool import_parse_stream(std::FILE *file) {
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  // Every byte of the file, a zero byte among them: the reader refuses one before the end.
  return import_parse_text(text.data(), text.size());
}

// Prints one line to stderr in the form "enzyme: a + b -> c ", with an empty name before the colon
// when the reaction has no enzyme.
void import_print_reaction(const ModelReaction &reaction) {
  std::fprintf(stderr, "%s: ", reaction.enzyme ? reaction.enzyme->name.c_str() : "");
  for (std::size_t i = 0; i < reaction.substrates.size(); ++i)
    std::fprintf(stderr, i ? "+ %s " : "%s ", reaction.substrates[i]->name.c_str());
  std::fprintf(stderr, "-> ");
  for (std::size_t i = 0; i < reaction.products.size(); ++i)
    std::fprintf(stderr, i ? "+ %s " : "%s ", reaction.products[i]->name.c_str());
  std::fputc('\n', stderr);
}
