// The SBML conversion on arbitrary text and output sizes: it must answer false or leave a
// zero-terminated text within the capacity, and that text must import without a crash. Without a
// limit of room it gives the same text, and a text whose every name and reaction the import reads:
// what the import refuses of it is only a limit of the whole model (names that would become one are
// the converter's to keep apart or refuse).
// Every line it names is the file's own line of what it names, counted over every line end as XML
// reads them (CR LF and a lone CR one line feed): a statement's line holds its species' or reaction's
// start tag, and a refusal's line holds the construct its words name (or is the last line, for a
// document without a model). Read whole, zero bytes and all, a text that holds a zero byte is refused
// at or before the zero byte's line.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "../simulation/import_native_check.h"
#include "common/message_names.h"
#include "common/xml_parser.h"
#include "document/status.h"
#include "simulation/model_import.h"
#include "simulation/sbml_to_reaction.h"

namespace {
void quiet(const char *) {}

// Names that would be one never reach the import: the conversion marks the later species with its id,
// or refuses the two.
bool import_may_refuse(const std::string &reason) {
  const std::string plain = plain_message(reason);
  return plain == kImportOutputFull || plain == "Too many reactions" || plain == "Species hashtable full";
}

// The lines of the text as the parser reads it, split at every line feed; storage holds them.
std::vector<std::string_view> lines_of(std::string_view text, std::string &storage) {
  std::vector<std::string_view> lines;
  storage = XmlDocument(text).text();
  const std::string_view all = storage;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = all.find('\n', start);
    if (end == std::string_view::npos) {
      lines.push_back(all.substr(start));
      return lines;
    }
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
}

bool starts(const std::string &words, const char *prefix) { return words.rfind(prefix, 0) == 0; }
bool ends(const std::string &words, const char *suffix) {
  const std::size_t n = std::strlen(suffix);
  return words.size() >= n && words.compare(words.size() - n, n, suffix) == 0;
}

// The start tag a line holds: the name after '<' and blanks (the reader takes them), or at the line's
// start after blanks, its '<' on an earlier line.
bool holds_tag(std::string_view line, std::string_view name) {
  for (std::size_t at = line.find(name); at != std::string_view::npos; at = line.find(name, at + 1)) {
    std::size_t before = at;
    while (before > 0 && (line[before - 1] == ' ' || line[before - 1] == '\t')) --before;
    if (before == 0 || line[before - 1] == '<') return true;
  }
  return false;
}

// What the line of a construct named by these words must hold, a start tag's name when it begins
// with '<' ("<species"); empty when the words name no mark of their own (the line must still be the
// file's).
std::string mark_of(const std::string &words) {
  static const struct {
    const char *words;
    const char *mark;
  } kMarks[] = {
      {"empty <species/>", "<species"}, {"species, no 'id'", "<species"},
      {"unused species", "<species"},   {"quote in name", "<species"},
      {"newline in name", "<species"},  {"empty name", "<species"},
      {"name too long", "<species"},    {"name '", "<species"},
      {"no reactants", "<reaction"},    {"no products", "<reaction"},
      {"inhibitor only", "<reaction"},  {"empty modifiers", "<reaction"},
      {"no 'species'", "<Reference"},   {"unknown species", "<Reference"},
      {"unclosed comment", "<!--"},     {"unclosed <?...?>", "<?"},
      {"unclosed CDATA", "<![CDATA["},  {"unclosed <!...>", "<!"},
      {"no element name", "<"},         {"model definition", "odelDefinition"},
      {"empty model", "<model"},        {"species '", "<species"},
  };
  // Words that go on with a name ("name '...'") begin the refusal; the others are the whole of it.
  for (const auto &m : kMarks)
    if (ends(m.words, "'") ? starts(words, m.words) : words == m.words) return m.mark;
  if (ends(words, "th reaction") || ends(words, " inhibitions")) return "<reaction";
  if (ends(words, "th species")) return "<species";
  if (ends(words, "th reactant") || ends(words, "th product") || ends(words, "th reference"))
    return "<Reference";
  // An element where it cannot stand: its name, as far as the words quote it.
  if (starts(words, "<") && ends(words, ">")) {
    std::string name = words.substr(1, words.size() - 2);
    if (ends(name, "...")) name.resize(name.size() - 3);
    return name;
  }
  return "";
}

// The line as a message quotes what stands on it: control characters as blanks.
std::string shown(std::string_view line) {
  std::string out(line);
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  return out;
}

// "line N: words" names the file's own line of what the words name.
void check_named_line(const std::string &refusal, const std::vector<std::string_view> &lines) {
  if (!starts(refusal, "line ")) return;
  const std::size_t colon = refusal.find(": ");
  if (colon == std::string::npos) std::abort();
  const long line = std::strtol(refusal.c_str() + 5, nullptr, 10);
  if (line < 1 || line > static_cast<long>(lines.size())) std::abort();
  const std::string words = refusal.substr(colon + 2);
  const std::string_view text = lines[static_cast<std::size_t>(line - 1)];
  if (words == "no <model>") {
    if (line != static_cast<long>(lines.size())) std::abort();
    return;
  }
  if (starts(words, "text in ")) {
    if (text.find_first_not_of(" \t") == std::string_view::npos) std::abort();
    return;
  }
  const std::string mark = mark_of(words);
  if (mark == "<Reference") {
    if (!holds_tag(text, "speciesReference") && !holds_tag(text, "modifierSpeciesReference")) std::abort();
  } else if (mark.size() > 1 && mark[0] == '<' && std::isalpha(static_cast<unsigned char>(mark[1]))) {
    if (!holds_tag(text, std::string_view(mark).substr(1))) std::abort();
  } else if (words == "NUL byte") {
    if (text.find('\0') == std::string_view::npos) std::abort();
  } else if (!mark.empty() && shown(text).find(mark) == std::string::npos) {
    std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  set_status_sink(quiet);
  std::uint32_t capacity = size ? 256 + data[0] * 16u : 4096u;
  std::string sbml(reinterpret_cast<const char *>(data), size);
  std::vector<char> out(capacity + 32, '\x5a');
  bool ok = sbml_to_reaction_text(out.data(), capacity, sbml.c_str());
  for (std::size_t i = capacity; i < out.size(); ++i)
    if (out[i] != '\x5a') std::abort();
  if (ok) {
    if (!std::memchr(out.data(), '\0', capacity)) std::abort();
    std::vector<char> network(1 << 20);
    ImportedModel model;
    if (import_reaction_text(network.data(), static_cast<int>(network.size()), out.data(), model)) {
      CheckedNetwork net = check_native_text(network.data());
      if (!net.error.empty()) std::abort();
    }
  }
  ReactionModelText whole;
  std::string refusal;
  const bool converted = sbml_to_reaction_text(sbml.c_str(), whole, &refusal);
  if (ok && (!converted || whole.text != out.data())) std::abort();
  std::string read;
  const std::vector<std::string_view> lines = lines_of(sbml.c_str(), read);
  // The whole text: the same as its zero-terminated part without a zero byte, else refused.
  ReactionModelText all;
  std::string all_refusal;
  const bool all_converted = sbml_to_reaction_text(std::string_view(sbml), all, &all_refusal);
  const std::size_t zero = sbml.find('\0');
  if (zero == std::string::npos) {
    if (all_converted != converted || all_refusal != refusal || all.text != whole.text) std::abort();
  } else {
    std::string whole_read;
    const std::vector<std::string_view> whole_lines = lines_of(sbml, whole_read);
    if (all_converted || all_refusal.empty()) std::abort();
    check_named_line(all_refusal, whole_lines);
    const long zero_line =
        1 + static_cast<long>(
                std::count(whole_read.begin(),
                           whole_read.begin() + static_cast<std::ptrdiff_t>(whole_read.find('\0')), '\n'));
    if (!starts(all_refusal, "line ") || std::strtol(all_refusal.c_str() + 5, nullptr, 10) > zero_line)
      std::abort();
  }
  if (converted) {
    if (whole.lines.size() !=
        static_cast<std::size_t>(std::count(whole.text.begin(), whole.text.end(), '\n')))
      std::abort();
    // Each statement from its species' or its reaction's start tag.
    std::size_t start = 0;
    for (int line : whole.lines) {
      const std::size_t end = whole.text.find('\n', start);
      const std::string statement = whole.text.substr(start, end - start);
      start = end + 1;
      if (line < 1 || line > static_cast<int>(lines.size())) std::abort();
      const bool role =
          starts(statement, "input [") || starts(statement, "output [") || starts(statement, "excess [");
      if (!holds_tag(lines[static_cast<std::size_t>(line - 1)], role ? "species" : "reaction")) std::abort();
    }
    check_named_line(whole.left_out, lines);
    std::vector<char> network(1 << 22);
    ImportedModel model;
    std::string reason;
    if (!import_reaction_text(network.data(), static_cast<int>(network.size()), whole.text.c_str(), model,
                              &reason) &&
        !import_may_refuse(reason))
      std::abort();
  } else if (refusal.empty()) {
    std::abort();
  } else {
    check_named_line(refusal, lines);
  }
  set_status_sink(nullptr);
  return 0;
}
