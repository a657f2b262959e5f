#include "document/ssa_writer.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "common/concentration_range.h"
#include "common/label_characters.h"
#include "common/text_input.h"
#include "document/label_syntax.h"
#include "document/line.h"
#include "document/network.h"
#include "document/status.h"
#include "document/std_char.h"
#include "document/text_output.h"
#include "platform/xml_text.h"

namespace {

constexpr std::size_t kMostPerPart = 15;

// One character of a name: a Latin-1 code, or a letter of the Symbol face.
struct NameCharacter {
  unsigned char code;
  bool greek;
};

// The plain form of a label item (what plain_text gives) with the Symbol face's letters told apart;
// false where an item without a plain form ends the text.
bool name_characters(Char &item, std::vector<NameCharacter> &out) {
  if (item.kind() == kind_line) {
    Line &line = static_cast<Line &>(item);
    for (int i = 0; i + 1 < line.count(); ++i)
      if (!name_characters(*line.child(i), out)) return false;
    return true;
  }
  if (item.kind() != kind_std_char) return false;
  StdChar &c = static_cast<StdChar &>(item);
  // A zero code ends the text as its NUL byte does.
  if (c.code == 0 || (c.is_terminator() && (!c.parent || c.parent->kind() != kind_line))) return false;
  if (c.code == '^' || c.code == '_' || c.code == ' ') out.push_back({'\\', false});
  out.push_back({c.code, c.is_greek_letter()});
  const struct {
    Line *line;
    unsigned char mark;
  } scripts[] = {{c.subscript.get(), '_'}, {c.superscript.get(), '^'}};
  for (const auto &script : scripts) {
    if (!script.line) continue;
    out.push_back({script.mark, false});
    out.push_back({'{', false});
    if (!name_characters(*script.line, out)) return false;
    out.push_back({'}', false});
  }
  return true;
}

// A name as the model carries it, so that the simulator keeps apart what the label shows apart and the
// import reads back the same characters: a Symbol-face letter as the Greek letter it shows (UTF-8),
// any other character as its Latin-1 byte, as other programs' files hold it, except a byte that would
// start a UTF-8 sequence with the bytes after it: that one goes in UTF-8 too.
std::string model_name(const std::vector<NameCharacter> &characters) {
  std::string raw;
  std::vector<std::size_t> at;
  at.reserve(characters.size());
  for (const NameCharacter &c : characters) {
    at.push_back(raw.size());
    if (c.greek)
      append_utf8(raw, symbol_code_point(c.code));
    else
      raw += static_cast<char>(c.code);
  }
  // Each byte is judged with the bytes after it as first written. Those that then change take a
  // two-byte form whose lead byte continues no sequence: a byte that starts none here starts none in
  // the end either.
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    const NameCharacter &c = characters[i];
    std::uint32_t code_point = 0;
    if (c.greek)
      append_utf8(out, symbol_code_point(c.code));
    else if (c.code >= 0x80 && utf8_sequence(raw.c_str() + at[i], code_point) > 0)
      append_latin1(out, c.code);
    else
      out += static_cast<char>(c.code);
  }
  return out;
}

// The species name of a node in statements; empty for a node that names none.
std::string species_name(const Node &node) {
  if (!node.label || node.label->kind() != kind_line) return std::string();
  std::vector<NameCharacter> characters;
  name_characters(*node.label, characters);
  return model_name(characters);
}

// A node's label as the multiple-concentration species is named.
std::string label_name_text(const Node &node) {
  if (!node.label || node.label->kind() != kind_line) return std::string();
  return name_text(*node.label);
}

// A kinetic constant: the codes of the label's own characters, scripts left out.
std::string constant_text(const CharPtr &label) {
  std::string out;
  if (!label || label->kind() != kind_line) return out;
  const Line &line = static_cast<const Line &>(*label);
  for (int i = 0; i + 1 < line.count(); ++i) {
    const Char *item = line.child(i);
    if (item->kind() == kind_std_char) out += static_cast<char>(static_cast<const StdChar *>(item)->code);
  }
  return out;
}

// "%g %cM%c" repeated: the values in micromolar, or false when the text is no such list.
bool read_value_list(const char *text, std::vector<float> &values) {
  const char *p = text;
  for (;;) {
    char *end = nullptr;
    const double value = platform::c_strtod(p, &end);
    if (end == p) break;
    p = end;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    if (!*p) break;
    const char unit = *p++;
    if (*p != 'M') break;
    ++p;
    float v = static_cast<float>(value);
    if (unit == 'm') v *= 1000.0f;
    values.push_back(v);
    if (values.size() > 16) break;
    if (!*p) break;
    ++p;  // the separator
  }
  return values.size() >= 3 && values.size() <= 16;
}

// printf into a string, in the "C" locale of the caller.
void append_format(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
void append_format(std::string &out, const char *format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (n > 0) {
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&out[at], static_cast<std::size_t>(n) + 1, format, again);
    out.resize(at + static_cast<std::size_t>(n));
  }
  va_end(again);
}

// A name the language has no form for: a quoted name ends at a double quote and must not hold a line
// feed, and a keyword is a keyword even quoted.
bool unwritable(const std::string &name) {
  static const char *const kKeywords[] = {"duration", "display", "linked", "input", "output", "excess"};
  if (name.find_first_of("\"\n") != std::string::npos) return true;
  for (const char *keyword : kKeywords)
    if (name == keyword) return true;
  return false;
}

// The statements being written, the first species name among them that cannot be, the first
// statement that lacks a constant the simulator needs, the first whose constants the readers would
// refuse, the names they hold and the reactions that wrote no statement.
struct SsaText {
  std::string out;
  std::string refused;
  std::string unsimulable;
  std::string unreadable;
  std::unordered_set<std::string> named;
  int reactions_left_out = 0;

  // The name as the statements quote it.
  const std::string &name(const std::string &species) {
    if (refused.empty() && unwritable(species)) refused = species;
    named.insert(species);
    return species;
  }
};

void initial_concentration(std::string &out, const char *name, const char *text) {
  append_format(out, "[\"%s\"] = ", name);
  const char *comma = std::strchr(text, ',');
  const char *colon = std::strchr(text, ':');
  std::vector<float> values;
  if (comma && (!colon || comma < colon) && read_value_list(text, values)) {
    const float step = values[1] - values[0];
    // The model reader counts a range up from its smaller end by a positive step: a falling or
    // constant series stays a list, which it reads as given.
    bool series = step > 0;
    for (std::size_t i = 2; i < values.size() && series; ++i) series = values[i] - values[i - 1] == step;
    if (series) {
      const float a = values.front(), b = values.back();
      const bool millimolar = a >= 500 && b >= 500;
      const float scale = millimolar ? 1000.0f : 1.0f;
      const char *unit = millimolar ? "mM" : "uM";
      char range[3][40];
      std::snprintf(range[0], sizeof range[0], "%g %s", static_cast<double>(a / scale), unit);
      std::snprintf(range[1], sizeof range[1], "%g %s", static_cast<double>(b / scale), unit);
      std::snprintf(range[2], sizeof range[2], "%g %s", static_cast<double>(step / scale), unit);
      if (range_value_count(range[0], range[1], range[2]) == values.size()) {
        append_format(out, "%s -> %s : %s;\n", range[0], range[1], range[2]);
        return;
      }
    }
  }
  append_format(out, "%s;\n", text);
}

void write_initial_concentration(SsaText &t, const std::string &name, const std::string &text) {
  initial_concentration(t.out, t.name(name).c_str(), text.c_str());
}

struct ReactionParts {
  std::vector<std::string> substrates, constants, products, enzymes, inhibitors, inhibitor_constants;
  std::string second_constant;
  // The substrates whose Michaelis constant is not given.
  std::vector<std::string> without_km;
  // The first substrate whose Michaelis constant reads as 0, and that constant.
  std::string zero_km_substrate, zero_km;
};

// Whether a constant reads as a concentration of 0, as the readers read it: a number, then a unit (uM
// divides it by 1000 in single precision).
bool zero_concentration(const std::string &text) {
  const char *start = text.c_str();
  char *end = nullptr;
  float value = static_cast<float>(platform::c_strtod(start, &end));
  if (end == start) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end == 'u' || *end == '\xb5') value /= 1000.0f;
  return value == 0.0f;
}

// A Michaelis constant given for a substrate, or its absence.
void add_km(ReactionParts &parts, const std::string &substrate, const std::string &constant) {
  if (constant.empty()) {
    parts.without_km.push_back(substrate);
    return;
  }
  parts.constants.push_back(constant);
  if (parts.zero_km.empty() && zero_concentration(constant)) {
    parts.zero_km_substrate = substrate;
    parts.zero_km = constant;
  }
}

// Species names of one write, each label read once.
class Names {
 public:
  const std::string &of(const Node &node) {
    auto found = names_.find(&node);
    if (found == names_.end()) found = names_.emplace(&node, species_name(node)).first;
    return found->second;
  }

 private:
  std::unordered_map<const Node *, std::string> names_;
};

// The parts of a reaction with at least one enzyme; false (nothing gathered) for one without.
bool gather(Arque &reaction, Names &names, ReactionParts &parts) {
  Node *source = reaction.source();
  const std::vector<Arque *> acting = reaction.incoming_in_order();
  bool any_enzyme = false;
  for (Arque *arc : acting)
    if (arc->type == kArcCatalysis && arc->source() != source && !names.of(*arc->source()).empty())
      any_enzyme = true;
  if (!any_enzyme) return false;
  const std::string &source_name = names.of(*source);
  if (!source_name.empty()) {
    parts.substrates.push_back(source_name);
    add_km(parts, source_name, constant_text(reaction.label));
    parts.second_constant = constant_text(reaction.residue);
  }
  if (reaction.destination() && reaction.destination()->kind() == kind_node) {
    const std::string &product = names.of(*static_cast<Node *>(reaction.destination()));
    if (!product.empty()) parts.products.push_back(product);
  }
  Node *last_substrate = nullptr, *last_product = nullptr;
  for (Arque *arc : acting) {
    Node *node = arc->source();
    if (node == source) continue;
    const std::string &name = names.of(*node);
    if (name.empty()) continue;
    if (arc_substrate_like(arc->type) && node != last_substrate) {
      last_substrate = node;
      if (parts.substrates.size() < kMostPerPart) {
        parts.substrates.push_back(name);
        add_km(parts, name, constant_text(arc->label));
      }
    } else if (arc_product_like(arc->type) && node != last_product) {
      last_product = node;
      if (parts.products.size() < kMostPerPart) parts.products.push_back(name);
    } else if (arc->type == kArcCatalysis && parts.enzymes.size() < kMostPerPart) {
      parts.enzymes.push_back(name);
    } else if (arc->type == kArcInhibition && parts.inhibitors.size() < kMostPerPart) {
      parts.inhibitors.push_back(name);
      parts.inhibitor_constants.push_back(constant_text(arc->label));
    }
  }
  return true;
}

std::string quoted_list(SsaText &t, const std::vector<std::string> &names, const char *separator) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += separator;
    out += '"';
    out += t.name(names[i]);
    out += '"';
  }
  return out;
}

void write_reaction(SsaText &t, Arque &reaction, Names &names) {
  ReactionParts parts;
  // Without enzyme no statement; without a substrate or a product none could name them.
  if (!gather(reaction, names, parts) || parts.substrates.empty() || parts.products.empty()) {
    ++t.reactions_left_out;
    return;
  }
  const std::string sides =
      quoted_list(t, parts.substrates, " + ") + " -> " + quoted_list(t, parts.products, " + ");
  const std::string reaction_words = "reaction \"" + parts.enzymes.front() + "\" : " + sides;
  // The simulator reads an enzymatic reaction only with a KM per substrate and a Kcat; both readers
  // read one with all of them or none, and no KM of 0.
  std::string lacking;
  if (!parts.without_km.empty()) lacking = "no KM for " + quoted_list(t, parts.without_km, ", ");
  if (parts.second_constant.empty()) lacking += lacking.empty() ? "no Kcat" : " and no Kcat";
  if (t.unsimulable.empty() && !lacking.empty()) t.unsimulable = reaction_words + " has " + lacking;
  if (t.unreadable.empty() && !lacking.empty() &&
      (!parts.constants.empty() || !parts.second_constant.empty()))
    t.unreadable = reaction_words + ": it has " + lacking;
  if (t.unreadable.empty() && !parts.zero_km.empty())
    t.unreadable = reaction_words + ": KM " + parts.zero_km + " of \"" + parts.zero_km_substrate +
                   "\" gives no finite binding rate";
  for (const std::string &enzyme : parts.enzymes) {
    std::string statement = "\"" + t.name(enzyme) + "\" : " + sides;
    if (!parts.constants.empty()) {
      statement += " | ";
      for (std::size_t i = 0; i < parts.constants.size(); ++i) {
        if (i) statement += ", ";
        statement += parts.constants[i];
      }
    }
    if (!parts.second_constant.empty()) statement += " - " + parts.second_constant;
    statement += " ;\n";
    t.out += statement;
  }
  const std::string &first = parts.enzymes.front();
  for (std::size_t i = 0; i < parts.inhibitors.size(); ++i) {
    const std::string &inhibitor = t.name(parts.inhibitors[i]);
    if (!parts.inhibitor_constants[i].empty())
      append_format(t.out, "\"%s\" : \"%s\" | %s;\n", first.c_str(), inhibitor.c_str(),
                    parts.inhibitor_constants[i].c_str());
    else
      append_format(t.out, "\"%s\" : \"%s\" ;\n", first.c_str(), inhibitor.c_str());
    if (t.unsimulable.empty() && parts.inhibitor_constants[i].empty())
      t.unsimulable = "inhibition \"" + first + "\" : \"" + inhibitor + "\" has no constant";
    if (t.unreadable.empty() && zero_concentration(parts.inhibitor_constants[i]))
      t.unreadable = "inhibition \"" + first + "\" : \"" + inhibitor + "\": constant " +
                     parts.inhibitor_constants[i] + " gives no finite binding rate";
  }
}

// Every statement of the network; t.refused names the first species that cannot be written.
void build_ssa(SsaText &t, Network &net, std::uint32_t duration, const char *multi_conc_name) {
  platform::CLocaleScope locale;
  const std::string multi = multi_conc_name ? multi_conc_name : "";
  Node *held = nullptr;
  for (Node *node : net.nodes()) {
    if (node->leader() || node->user_data.empty() || node->user_data == "0 uM") continue;
    const std::string name = species_name(*node);
    if (name.empty()) continue;
    if (!multi.empty() && label_name_text(*node) == multi) {
      held = node;
      continue;
    }
    write_initial_concentration(t, name, node->user_data);
  }
  if (held) write_initial_concentration(t, species_name(*held), held->user_data);

  // Displayed species are named as the statements name them: the reader knows a species by those
  // bytes, and the escaped UTF-8 label form would name one that no statement makes.
  std::string display;
  for (Node *node : net.nodes()) {
    if (node->leader() || !node->display) continue;
    const std::string name = species_name(*node);
    if (name.empty()) continue;
    display += display.empty() ? "\ndisplay (\"" : ", \"";
    display += t.name(name);
    display += '"';
  }
  if (!display.empty()) t.out += display + ");\n";
  if (duration > 0) append_format(t.out, "duration = %u;\n\n", static_cast<unsigned>(duration));

  Names names;
  for (Node *node : net.nodes())
    for (Arque *arc : node->arcs())
      if (arc_reaction_like(arc->type)) write_reaction(t, *arc, names);
}

bool refuse(const SsaText &t, bool simulated) {
  if (!t.refused.empty()) {
    status_message("Species name '%s' cannot be written in a reaction model", t.refused.c_str());
    return true;
  }
  if (simulated && !t.unsimulable.empty()) {
    status_message("Cannot simulate: %s", t.unsimulable.c_str());
    return true;
  }
  // The simulator's own refusal of a constant of 0 says more than this one.
  if (!simulated && !t.unreadable.empty()) {
    status_message("A reaction model cannot hold %s", t.unreadable.c_str());
    return true;
  }
  return false;
}

}  // namespace

void save_initial_concentration(std::FILE *f, const char *name, const char *text) {
  platform::CLocaleScope locale;
  std::string out;
  initial_concentration(out, name, text);
  write_string(f, out);
}

bool check_ssa_names(Network &net) {
  SsaText t;
  build_ssa(t, net, 0, nullptr);
  return !refuse(t, false);
}

SsaOmissions ssa_omissions(Network &net) {
  SsaText t;
  build_ssa(t, net, 0, nullptr);
  SsaOmissions left_out;
  left_out.reactions = t.reactions_left_out;
  for (Node *node : net.nodes()) {
    // Text without a shape is a label of the drawing, not a species; a clone is its leader's species.
    if (node->leader() || (node->type & ~3u) == 0) continue;
    const std::string name = species_name(*node);
    if (name.empty() || t.named.count(name) == 0) ++left_out.species;
  }
  return left_out;
}

bool save_ssa(Network &net, std::FILE *f, std::uint32_t duration, const char *multi_conc_name,
              bool simulated) {
  SsaText t;
  build_ssa(t, net, duration, multi_conc_name);
  if (refuse(t, simulated)) return false;
  write_string(f, t.out);
  return true;
}

bool ssa_text(Network &net, std::uint32_t duration, const char *multi_conc_name, bool simulated, std::string &out) {
  SsaText t;
  build_ssa(t, net, duration, multi_conc_name);
  if (refuse(t, simulated)) return false;
  out = std::move(t.out);
  return true;
}

void label_distances(Network &net, Node *start) {
  if (!start) return;
  std::unordered_map<Node *, int> distance;
  for (Node *node : net.nodes()) distance[node] = 1000000;
  std::deque<Node *> queue;
  distance[start] = 0;
  queue.push_back(start);
  std::vector<Node *> reached{start};
  while (!queue.empty()) {
    Node *node = queue.front();
    queue.pop_front();
    for (Arque *arc : node->arcs()) {
      GraphBase *destination = arc->destination();
      Node *next = nullptr;
      if (destination && destination->kind() == kind_node) {
        next = static_cast<Node *>(destination);
      } else if (destination && destination->kind() == kind_arque) {
        Arque *target = static_cast<Arque *>(destination);
        if (arc_reaction_like(target->type)) {
          if (target->destination() && target->destination()->kind() == kind_node)
            next = static_cast<Node *>(target->destination());
        } else {
          std::printf("type d'arc : %s\n", target->type_name());
        }
      }
      if (!next) continue;
      auto known = distance.find(next);
      if (known == distance.end() || known->second <= distance[node] + 1) continue;
      known->second = distance[node] + 1;
      reached.push_back(next);
      queue.push_back(next);
    }
  }
  for (Node *node : reached) {
    const std::string text = std::to_string(distance[node]);
    node->residue = make_plain_label(text.c_str(), 107, 4, node);
  }
  net.set_layout_dirty();
}
