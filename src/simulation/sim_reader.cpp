// The simulator reader: compiles the statements into the simulator's species and elementary reactions
// as it reads them.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "common/status_line.h"
#include "platform/destination.h"
#include "simulation/model_compiler.h"
#include "simulation/reaction_reader.h"
#include "simulation/read_message.h"
#include "simulation/sim_model.h"

namespace {

ReaderDialect sim_dialect() {
  ReaderDialect d;
  d.substrates_word = "substates";
  d.max_values = kSimMaxValues;
  return d;
}

class SimReader : public ReactionReader {
 public:
  SimReader(SimModel &model, ModelRefusal &refusal)
      : ReactionReader(sim_dialect()), model_(model), refusal_(refusal) {}

 protected:
  int enter_species(const char *name, std::size_t length) override {
    std::string message;
    int index = sim_species_lookup(model_, name, length, false, message);
    if (index < 0) throw ReadAbandoned(message);
    return index;
  }

  std::string species_name(int species) override { return model_.species[species].name; }

  void mass_action(int a, int b, int p1, int p2, const Constant &rate) override {
    sim_next_statement();
    const std::size_t first = model_.reactions.size();
    check(sim_add_mass_action(model_, id(a), id(b), id(p1), id(p2), rate, message_));
    name_statement(first);
  }

  void enzymatic(int enzyme, const std::vector<int> &substrates, const std::vector<Constant> &km,
                 const std::vector<int> &products, const Constant &kcat) override {
    sim_next_statement();
    std::vector<std::uint16_t> s, p;
    for (int x : substrates) s.push_back(id(x));
    for (int x : products) p.push_back(id(x));
    const std::size_t first = model_.reactions.size();
    check(sim_expand_enzymatic_reaction(model_, id(enzyme), s, km, p, kcat, message_));
    name_statement(first);
  }

  void inhibition(int enzyme, int inhibitor, const Constant &constant) override {
    sim_next_statement();
    const std::size_t first = model_.reactions.size();
    check(sim_add_inhibition(model_, id(enzyme), id(inhibitor), constant, message_));
    name_statement(first);
  }

  void duration(double seconds, const std::string &text) override {
    // The step count is a 32-bit number of 1/10000 s steps.
    constexpr std::uint32_t max_seconds = kSimMaxSeconds;
    if (!(seconds < max_seconds + 1.0))
      throw ReadAbandoned(read_message("duration too long: %s s (max = %u s)",
                                       whole_seconds(seconds, text).c_str(), max_seconds));
    model_.steps = static_cast<std::uint32_t>(seconds) * kSimStepsPerSecond;
  }

  void display(int species) override { model_.species[species].display = 1; }

  void display_colour(int species, std::uint32_t colour) override { model_.species[species].colour = colour; }

  void link(int first, int second) override {
    if (first >= 0) model_.species[first].next = second >= 0 ? id(second) : kSimNone;
    if (second >= 0) model_.species[second].previous = first >= 0 ? id(first) : kSimNone;
  }

  void role(int, int) override {}

  void values(int species, const std::vector<Constant> &millimolar) override {
    SimSpecies &s = model_.species[species];
    for (std::size_t i = 0; i < millimolar.size(); ++i)
      if (!sim_molecule_count(millimolar[i].value, s.copies[i]))
        throw ReadAbandoned(read_message("initial concentration too large: %s", millimolar[i].text.c_str()));
    s.count = static_cast<std::uint32_t>(millimolar.size());
  }

  void show_error(const ReadAbandoned &error, int line, const StatementSubject &subject) override {
    refusal_.line = line;
    refusal_.subject = subject;
    refusal_.reason = error.what();
  }

 private:
  static std::uint16_t id(int species) {
    return species < 0 ? kSimNone : static_cast<std::uint16_t>(species);
  }
  void check(bool ok) {
    if (!ok) throw ReadAbandoned(message_);
  }
  // The reactions from `first` on come from the statement being read.
  void name_statement(std::size_t first) {
    const auto index = static_cast<std::uint16_t>(model_.statements.size());
    model_.statements.push_back({line(), subject().text});
    for (std::size_t i = first; i < model_.reactions.size(); ++i) model_.reactions[i].statement = index;
  }

  SimModel &model_;
  ModelRefusal &refusal_;
  std::string message_;
};

}  // namespace

bool sim_compile_text(const std::string &text, SimModel &model, ModelRefusal &refusal) {
  refusal = ModelRefusal();
  SimReader reader(model, refusal);
  if (!reader.read(text.data(), text.size())) return false;
  sim_finish_model(model);
  return true;
}

bool sim_parse_text(const std::string &text, SimModel &model) {
  ModelRefusal refusal;
  if (sim_compile_text(text, model, refusal)) return true;
  // Whole: where it is shown, its names give up their middle, never its reason.
  status_message("%s", refusal.message().c_str());
  return false;
}

namespace {

// The whole file as the model's text, or false when it cannot be read (a folder, an I/O error).
bool read_model_text(std::FILE *file, std::string &lines) {
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  if (std::ferror(file)) return false;
  // The model is read as text: a line may end with a carriage return before its newline.
  lines.clear();
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) lines.push_back(text[i]);
  return true;
}

}  // namespace

bool sim_parse_file(std::FILE *file, SimModel &model) {
  std::string lines;
  return read_model_text(file, lines) && sim_parse_text(lines, model);
}

ModelLoad sim_load_model(const std::string &path, SimModel &model) {
  // The file the name opens, with the system's protections: a link another user made in a shared
  // folder is not followed, and that alone is worth saying.
  const platform::Destination d(path);
  if (d.refused_link()) {
    status_message("Cannot open '%s': %s", path.c_str(), d.reason().c_str());
    return ModelLoad::refused;
  }
  const int fd = d.open(O_RDONLY | O_NOCTTY);
  std::FILE *file = fd >= 0 ? fdopen(fd, "r") : nullptr;
  if (!file) {
    if (fd >= 0) close(fd);
    return ModelLoad::unreadable;
  }
  model.clear();
  std::string lines;
  const bool read = read_model_text(file, lines);
  std::fclose(file);
  // A file that opens but cannot be read is no model, not an empty one.
  if (!read) return ModelLoad::unreadable;
  return sim_parse_text(lines, model) ? ModelLoad::loaded : ModelLoad::refused;
}
