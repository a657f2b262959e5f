#include "simulation/model_import.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

#include "common/label_characters.h"
#include "common/text_input.h"
#include "simulation/import_reader.h"
#include "simulation/import_writer.h"
#include "simulation/layout.h"
#include "simulation/model_records.h"
#include "simulation/reaction_lexer.h"

namespace {

// The line of the model where a name as stored is first named, read as the import reader reads it;
// 0 when it is not found.
int first_line_naming(std::string_view text, const std::string &stored_name) {
  struct Finder : SpeciesNamer {
    const std::string &wanted;
    bool found = false;
    explicit Finder(const std::string &name) : wanted(name) {}
    int enter_species(const char *name, std::size_t length) override {
      found = found || (length == wanted.size() && std::memcmp(name, wanted.data(), length) == 0);
      return 0;
    }
  } finder(stored_name);
  LexerOptions options;
  options.escape_brackets = true;
  options.max_quoted_name = kImportMaxQuotedName;
  try {
    ReactionLexer lexer(text.data(), text.size(), options, finder);
    for (;;) {
      const Token token = lexer.next_token();
      if (finder.found) return lexer.line();
      if (token.kind == kTokEof) return 0;
    }
  } catch (const ReadAbandoned &) {
    return 0;
  }
}

// A species name as its characters in UTF-8.
std::string utf8_name(const std::string &stored_name) { return shown_utf8(stored_name_text(stored_name)); }

// Names that differ in the model never become one species in the network, through the characters
// that the labels of their nodes leave out or through the label syntax, which reads "K_m" and "K_{m}"
// alike: such a model is refused, naming both and the line of the text where the second is first
// named. Names that are the same characters written in Latin-1 and in UTF-8 are one name.
bool names_kept_apart(std::string_view text) {
  std::unordered_map<std::string, const ModelSpecies *> by_label;
  for (const auto &species : import_tables.species) {
    const std::string name = stored_name_text(species->name);
    const auto entry = by_label.emplace(model_name_key(name), species.get());
    if (entry.second) continue;
    const ModelSpecies *first = entry.first->second;
    const std::string first_name = stored_name_text(first->name);
    const bool lossy = name_loses_characters(first_name) || name_loses_characters(name);
    if (!lossy && name_label_text(first->name) == name_label_text(species->name)) continue;
    const int line = first_line_naming(text, species->name);
    const std::string first_shown = utf8_name(first->name), shown = utf8_name(species->name);
    import_fail((line > 0 ? std::to_string(line) + ": " : std::string()) +
                (lossy ? merged_names_reason(first_shown, shown) : alike_names_reason(first_shown, shown)));
    return false;
  }
  return true;
}

// Reading done: hands the caller what it found, lays the model out and writes it; the tables are
// reset whatever the outcome.
bool finish_import(std::string_view text, bool read, char *out, int out_size, ImportedModel &model,
                   std::string *reason) {
  if (import_tables.duration_read) model.duration = import_tables.duration;
  // As the label of the species' node reads back, which the writers compare with.
  const std::string name = name_label_text(import_tables.multi_conc_species);
  model.multi_conc_species = name.size() <= kMultiConcNameMax ? name : std::string();
  bool ok = false;
  if (read && names_kept_apart(text)) {
    ModelLayout layout;
    if (layout.layout_model()) ok = write_native_network(layout, out, out_size > 0 ? out + out_size : out);
  }
  if (reason) *reason = ok ? std::string() : import_tables.failure;
  import_reset();
  return ok;
}

}  // namespace

bool import_reaction_text(char *out, int out_size, const char *text, ImportedModel &model,
                          std::string *reason) {
  import_reset();
  if (!text) text = "";
  return finish_import(text, import_parse_text(text), out, out_size, model, reason);
}

bool import_reaction_file(const char *path, char *out, int out_size, ImportedModel &model,
                          std::string *reason) {
  if (reason) reason->clear();
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) return false;
  import_reset();
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  std::fclose(file);
  // Every byte of the file, a zero byte among them: the reader refuses one before the end.
  const bool read = import_parse_text(text.data(), text.size());
  return finish_import(text, read, out, out_size, model, reason);
}
