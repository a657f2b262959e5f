#include "simulation/sbml_to_reaction.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/label_characters.h"
#include "common/sbml_element.h"
#include "common/xml_parser.h"
#include "simulation/model_import.h"
#include "simulation/model_records.h"
#include "simulation/name_hash.h"
#include "simulation/reaction_lexer.h"

namespace {

constexpr int kIdSlots = 2048;
constexpr std::size_t kMaxToken = 4096;
constexpr std::size_t kMaxReferences = 16;
constexpr std::size_t kOutputReserve = 256;
// No limit of room: the text is as long as the document makes it.
constexpr std::uint64_t kNoLimit = ~std::uint64_t{0};
// The most bytes a construct's words take after "line N: ". The editor shows a refusal as "Cannot
// insert '<file>': only SBML written by this program can be opened (line N: <construct>)" on a status
// line of 127 characters: with a file name of 30 characters and a line of 6 digits, 16 are left.
constexpr std::size_t kMostConstruct = 16;

// Any failure of the conversion, with the construct met and its line (also in why); caught at the
// entry point, which answers false.
struct ConversionFailed {
  std::string why;
  int line;
};

[[noreturn]] void fail_at(const std::string &what, int line);

// A name from the document as a message quotes it: at most most bytes, "..." ending a name cut short,
// and without control characters, which would break the status line.
std::string excerpt(const std::string &text, std::size_t most) {
  std::size_t cut = text.size();
  if (cut > most) {
    cut = most - 3;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string out = text.substr(0, cut);
  for (char &c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  if (cut < text.size()) out += "...";
  return out;
}

// An element of the document where the converter cannot take it, as "<name>".
std::string element_words(const XmlName &name) {
  return "<" + excerpt(name.written(), kMostConstruct - 2) + ">";
}

// The place comes first: the editor shows the reason after the file's name on a status line of 127
// characters, and the line number must stay on it however long the explanation.
std::string at_line(const std::string &what, int line) {
  return "line " + std::to_string(line) + ": " + what;
}

void fail_at(const std::string &what, int line) { throw ConversionFailed{at_line(what, line), line}; }

// The elements of a content that the converter passes over tag by tag (the notes of a model, what a
// reference holds), and whether text may stand where it is: text right after a start tag it passes
// over is passed over with it, while text after an end tag is refused where it stands, named by the
// outermost element passed over, or by the content itself outside them.
class PassingOver {
 public:
  // A start tag that the content passes over.
  void pass(const XmlStart &element) {
    open_.push_back(!element.empty);
    if (!element.empty && named_++ == 0) outermost_ = element.name.written();
    after_start_ = true;
  }
  // A start tag that the content takes as its own (a reference of a list).
  void take() {
    open_.push_back(false);
    after_start_ = false;
  }
  void end(const XmlEnd &element) {
    if (!open_.empty()) {
      named_ -= open_.back();
      open_.pop_back();
    }
    // The end of "<name/>" leaves the place after its start tag.
    if (!element.empty) after_start_ = false;
  }
  // Text that the content refuses where it stands; content names the content outside any element
  // passed over.
  void text(const XmlText &text, const char *content) const {
    if (text.blank() || after_start_) return;
    const std::string where = named_ == 0 ? std::string(content) : outermost_;
    fail_at("text in " + excerpt(where, kMostConstruct - 8), text.line);
  }
  bool outside() const { return named_ == 0; }

 private:
  std::vector<bool> open_;  // per element open: passed over, with a name
  std::size_t named_ = 0;   // how many of them
  std::string outermost_;   // the name of the outermost one
  bool after_start_ = false;
};

struct SpeciesReference {
  int slot = -1;
  bool main = false;
  bool catalyst = false;
  bool inhibitor = false;
};

// One event of a reaction's content, kept until the reaction ends: which of its lists it reads, and
// what stands where its modifier list must, is known only then.
struct ReactionItem {
  enum Kind { start, end, text } kind = start;
  // Elements of the reaction's content around it (0: a child of the reaction, or text in it).
  int depth = 0;
  XmlStart element;  // a start tag
  XmlEnd closing;    // an end
  XmlText chars;     // text
};

// What is read of a document: where the converter stands in it.
enum class Place {
  outside,
  model,
  compartments,
  compartment,
  species_list,
  species,
  reactions,
  reaction,
  after
};

class SbmlConverter : public XmlHandler {
 public:
  SbmlConverter(std::uint64_t capacity) : capacity_(capacity) {}

  // The whole document; the text goes to output().
  void convert(std::string_view sbml) {
    XmlDocument document(sbml, sbml_bindings());
    if (!document.read(*this)) {
      const XmlError &error = document.error();
      refuse(error.words, error.line);
    }
    if (place_ == Place::outside) fail_at("no <model>", document.end_line());
    if (reaction_statements_ == 0) fail_for_nothing_kept();
    left_out_ = dropped_.empty() ? first_unused_species() : dropped_;
  }

  const std::string &output() const { return out_; }
  bool names_merge() const { return names_merge_; }
  // The text, its lines' places and what it leaves out, moved out of the converter.
  ReactionModelText take() { return {std::move(out_), std::move(out_lines_), std::move(left_out_)}; }

  void start(const XmlStart &element) override;
  void end(const XmlEnd &element) override;
  void text(const XmlText &text) override;

 private:
  // A refusal found as the document is read: a reaction still open reads first what it holds before,
  // which may hold the first construct the converter cannot take.
  [[noreturn]] void refuse(const std::string &what, int line) {
    if (place_ == Place::reaction) read_reaction(false);
    fail_at(what, line);
  }

  // Limits of what the converter reads.
  void check_sizes(const XmlStart &element) {
    bool over = element.name.written().size() > kMaxToken;
    for (const XmlAttribute &a : element.attributes)
      over = over || a.name.written().size() > kMaxToken || a.value.size() > kMaxToken;
    if (over) refuse("over 4096 bytes", element.line);
  }

  // Id table.

  static int sbml_id_hash(const std::string &s) { return name_hash(s.data(), s.size(), kIdSlots); }

  // The slot holding s, or the free slot where it would go, or -2 when the probe sequence is full.
  int sbml_id_lookup(const std::string &s) const {
    int slot = sbml_id_hash(s);
    for (int probe = 0; probe < kIdSlots; ++probe) {
      if (!used_[slot] || ids_[slot] == s) return slot;
      slot = (slot + kNameHashStep) % kIdSlots;
    }
    return -2;
  }

  // The slot of a species' id; the table holds so many species.
  int enter(const std::string &s, int line) {
    int slot = sbml_id_lookup(s);
    if (slot < 0) fail_at(std::to_string(kIdSlots + 1) + "th species", line);
    if (!used_[slot]) {
      used_[slot] = true;
      ids_[slot] = s;
    }
    return slot;
  }

  // Output.

  // One statement, one line of the text, from the document's line given; the room runs out where the
  // document is read.
  void emit(const std::string &statement, int line) {
    out_ += statement;
    out_lines_.push_back(line);
    if (capacity_ != kNoLimit && out_.size() + kOutputReserve > capacity_) fail_at("model too large", here_);
  }

  static std::string quoted(const std::string &name) { return "\"" + name + "\""; }

  // The display name of a species as a statement quotes it, as the import reads it back as the name
  // of a species: a quoted name ends at a double quote and stays on its line, and the import takes
  // no empty name, no keyword of the language and no name longer than its limit once it has written
  // a backslash before each bracket.
  std::string quoted_name(int slot) const {
    const std::string &name = names_[slot];
    const int line = name_lines_[slot];
    if (name.find('"') != std::string::npos) fail_at("quote in name", line);
    if (name.find('\n') != std::string::npos) fail_at("newline in name", line);
    if (name.empty()) fail_at("empty name", line);
    if (reaction_keyword(name.data(), name.size())) fail_at("name '" + name + "'", line);
    const std::size_t brackets = static_cast<std::size_t>(std::count(name.begin(), name.end(), '[') +
                                                          std::count(name.begin(), name.end(), ']'));
    if (name.size() + brackets > kImportMaxQuotedName) fail_at("name too long", line);
    return quoted(name);
  }

  // The names of a statement that draws them.
  std::string kept_name(int slot) {
    kept_[slot] = true;
    return quoted_name(slot);
  }

  // Document.

  // A child of a list that is none of its elements.
  void list_child(const XmlStart &element, const char *taken) {
    if (!sbml_element(element.name, taken)) refuse(element_words(element.name), element.line);
  }

  void read_species(const XmlStart &element) {
    // Read as the editor's own species are, up to an end tag, it would take what follows as its own:
    // the roles of the next species.
    if (element.empty) refuse("empty <species/>", element.line);
    const std::string *id = element.attribute("id");
    if (!id) refuse("species, no 'id'", element.line);
    const std::string *name = element.attribute("name");
    // Only a species' id is looked up, in the references.
    const int slot = enter(*id, element.line);
    name_lines_[slot] = element.line;
    std::string clash;
    names_[slot] = species_names_.name(*id, name ? *name : *id, &clash);
    // Names that differ would be one in the network through what its labels leave out.
    if (!clash.empty()) {
      names_merge_ = true;
      fail_at(merged_names_reason(clash, names_[slot]), element.line);
    }
    if (!species_[slot]) declared_.push_back(slot);
    species_[slot] = true;
    species_slot_ = slot;
    nested_species_ = 0;
  }

  // A "plexa:logic" element whose first attribute is its type.
  void read_logic_role(const XmlStart &element) {
    if (element.attributes.empty()) return;
    const XmlAttribute &type = element.attributes.front();
    if (!type.name.uri.empty() || type.name.local != "type") return;
    const char *keyword = type.value == "INPUT"    ? "input"
                          : type.value == "OUTPUT" ? "output"
                          : type.value == "EXCESS" ? "excess"
                                                   : nullptr;
    if (keyword)
      emit(std::string(keyword) + " [" + quoted_name(species_slot_) + "] ;\n", name_lines_[species_slot_]);
  }

  // One event of the reaction's content, kept with the elements of the content around it.
  ReactionItem &keep(ReactionItem::Kind kind, int depth) {
    reaction_.emplace_back();
    reaction_.back().kind = kind;
    reaction_.back().depth = depth;
    return reaction_.back();
  }

  // The reaction held in reaction_, read once its end is known (ended), or, when the document fails
  // in it, as far as it goes: what it holds before the fault is refused first, and a reaction whose
  // lists are not all known yet gives nothing.
  void read_reaction(bool ended);
  // The references of the list whose start tag is items[at]; answers the index after its end, or the
  // number of items when the list goes on past them.
  std::size_t read_references(std::size_t at, std::vector<SpeciesReference> &refs, std::size_t most,
                              const char *reference);
  // The index of the reaction's list of that name, a child of the reaction at or after from; the
  // number of items when there is none.
  std::size_t find_list(std::size_t from, const char *list) const {
    for (std::size_t i = from; i < reaction_.size(); ++i)
      if (reaction_[i].kind == ReactionItem::start && reaction_[i].depth == 0 &&
          sbml_element(reaction_[i].element.name, list))
        return i;
    return reaction_.size();
  }

  // A reaction that gives no statement: the first one is what the text leaves out.
  void drop(int line, const char *why) {
    if (dropped_.empty()) {
      dropped_ = at_line(why, line);
      dropped_line_ = line;
    }
  }

  void write_reaction(const std::string &enzyme, const std::vector<SpeciesReference> &reactants,
                      const std::vector<SpeciesReference> &products, int line) {
    // The import holds so many reactions.
    if (++reaction_statements_ > kImportMaxReactions)
      fail_at(std::to_string(kImportMaxReactions + 1) + "th reaction", line);
    emit(reaction_body(enzyme, reactants, products), line);
  }

  static void put_main_first(std::vector<SpeciesReference> &refs) {
    if (refs.empty() || refs[0].main) return;
    for (std::size_t i = 1; i < refs.size(); ++i) {
      if (refs[i].main) {
        std::swap(refs[0], refs[i]);
        return;
      }
    }
  }

  // The statement of a reaction catalysed by the enzyme, whose name comes quoted.
  std::string reaction_body(const std::string &enzyme, const std::vector<SpeciesReference> &reactants,
                            const std::vector<SpeciesReference> &products) {
    std::string s = enzyme + " : ";
    for (std::size_t i = 0; i < reactants.size(); ++i) s += (i ? " + " : "") + kept_name(reactants[i].slot);
    s += " -> ";
    for (std::size_t i = 0; i < products.size(); ++i) s += (i ? " + " : "") + kept_name(products[i].slot);
    return s + " ;\n";
  }

  void write_statements(int line, const std::vector<SpeciesReference> &reactants_read,
                        const std::vector<SpeciesReference> &products_read, bool has_modifiers,
                        const std::vector<SpeciesReference> &modifiers);

  // A document from which no reaction reaches the text: its first reaction, which gives none, or its
  // first species, which no reaction names, or the model, which holds neither.
  [[noreturn]] void fail_for_nothing_kept() const {
    if (!dropped_.empty()) throw ConversionFailed{dropped_, dropped_line_};
    if (!declared_.empty()) fail_at("unused species", name_lines_[declared_.front()]);
    fail_at("empty model", model_line_);
  }

  std::string first_unused_species() const {
    for (int slot : declared_)
      if (!kept_[slot]) return at_line("unused species", name_lines_[slot]);
    return "";
  }

  Place place_ = Place::outside;
  // The line of the tag read last.
  int here_ = 1;
  // Elements open, and where the place's own element stands among them.
  int depth_ = 0;
  int model_depth_ = 0;
  int list_depth_ = 0;
  int item_depth_ = 0;
  // Annotations and notes open: what they hold is none of the document's own.
  int containers_ = 0;
  int model_line_ = 0;
  // What the model passes over of its own content.
  PassingOver model_content_;
  // The species read, and species elements open in it (another namespace's, in its annotation).
  int species_slot_ = 0;
  int nested_species_ = 0;
  // The reaction read: its line and its content so far.
  int reaction_line_ = 0;
  std::vector<ReactionItem> reaction_;
  std::uint64_t capacity_;
  std::string out_;
  std::vector<int> out_lines_;
  std::uint32_t reaction_statements_ = 0;
  std::uint32_t inhibition_statements_ = 0;
  // The first reaction that gave no statement ("line N: why"), and its line.
  std::string dropped_;
  int dropped_line_ = 0;
  std::string left_out_;
  std::vector<bool> used_ = std::vector<bool>(kIdSlots, false);
  std::vector<std::string> ids_ = std::vector<std::string>(kIdSlots);
  std::vector<std::string> names_ = std::vector<std::string>(kIdSlots);
  // The line of each species element, for a name that no statement can carry.
  std::vector<int> name_lines_ = std::vector<int>(kIdSlots, 0);
  std::vector<bool> species_ = std::vector<bool>(kIdSlots, false);
  SpeciesNames species_names_;
  // The refusal is of two species' names.
  bool names_merge_ = false;
  // The species in the order of the document, and those that a statement draws.
  std::vector<int> declared_;
  std::vector<bool> kept_ = std::vector<bool>(kIdSlots, false);
};

void SbmlConverter::start(const XmlStart &element) {
  ++depth_;
  here_ = element.line;
  // Model definitions hold what no statement can say, wherever they stand but in an annotation.
  if (containers_ == 0 && sbml_model_definition(element.name)) refuse("model definition", element.line);
  const bool container = sbml_container(element.name);
  containers_ += container;
  if (place_ == Place::outside) {
    if (containers_ > 0 || !sbml_element(element.name, "model")) return;
    check_sizes(element);
    place_ = Place::model;
    model_depth_ = depth_;
    model_line_ = element.line;
    return;
  }
  if (place_ == Place::after) return;
  if (containers_ - container == 0) check_sizes(element);
  switch (place_) {
    case Place::model:
      // The model's own lists only: an annotation's content, in whatever namespace, is never the
      // model's, nor is what notes hold.
      if (depth_ == model_depth_ + 1 && model_content_.outside()) {
        const Place list = sbml_element(element.name, "listOfCompartments") ? Place::compartments
                           : sbml_element(element.name, "listOfSpecies")    ? Place::species_list
                           : sbml_element(element.name, "listOfReactions")  ? Place::reactions
                                                                            : Place::model;
        if (list != Place::model) {
          model_content_.take();
          place_ = list;
          list_depth_ = depth_;
          return;
        }
      }
      model_content_.pass(element);
      return;
    case Place::compartments:
      list_child(element, "compartment");
      place_ = Place::compartment;
      item_depth_ = depth_;
      return;
    case Place::species_list:
      list_child(element, "species");
      read_species(element);
      place_ = Place::species;
      item_depth_ = depth_;
      return;
    case Place::species:
      if (sbml_element(element.name, "species"))
        ++nested_species_;
      else if (nested_species_ == 0 && plexa_element(element.name, "logic"))
        read_logic_role(element);
      return;
    case Place::reactions:
      list_child(element, "reaction");
      if (element.empty) {
        drop(element.line, "no reactants");
        return;
      }
      place_ = Place::reaction;
      item_depth_ = depth_;
      reaction_line_ = element.line;
      reaction_.clear();
      return;
    case Place::reaction:
      keep(ReactionItem::start, depth_ - item_depth_ - 1).element = element;
      return;
    default:
      return;
  }
}

void SbmlConverter::end(const XmlEnd &element) {
  const int depth = depth_--;
  here_ = element.line;
  containers_ -= sbml_container(element.name);
  switch (place_) {
    case Place::model:
      if (depth == model_depth_)
        place_ = Place::after;
      else
        model_content_.end(element);
      return;
    case Place::compartments:
    case Place::species_list:
    case Place::reactions:
      if (depth != list_depth_) return;
      model_content_.end(element);
      place_ = Place::model;
      return;
    case Place::compartment:
      if (depth == item_depth_) place_ = Place::compartments;
      return;
    case Place::species:
      if (depth == item_depth_)
        place_ = Place::species_list;
      else if (sbml_element(element.name, "species"))
        --nested_species_;
      return;
    case Place::reaction:
      if (depth == item_depth_) {
        read_reaction(true);
        place_ = Place::reactions;
        return;
      }
      keep(ReactionItem::end, depth - item_depth_ - 1).closing = element;
      return;
    default:
      return;
  }
}

void SbmlConverter::text(const XmlText &text) {
  switch (place_) {
    case Place::model:
      model_content_.text(text, "model");
      return;
    case Place::compartments:
    case Place::species_list:
    case Place::reactions:
      if (!text.blank()) fail_at("text in a list", text.line);
      return;
    case Place::reaction:
      keep(ReactionItem::text, depth_ - item_depth_).chars = text;
      return;
    default:
      return;
  }
}

std::size_t SbmlConverter::read_references(std::size_t at, std::vector<SpeciesReference> &refs,
                                           std::size_t most, const char *reference) {
  if (reaction_[at].element.empty) return at + 2;
  // What the list passes over is its own, and text in it is text in the list.
  PassingOver content;
  for (std::size_t i = at + 1; i < reaction_.size(); ++i) {
    const ReactionItem &item = reaction_[i];
    if (item.kind == ReactionItem::text) {
      content.text(item.chars, "a list");
    } else if (item.kind == ReactionItem::end) {
      if (item.depth == 0) return i + 1;
      content.end(item.closing);
    } else if (item.depth > 1 || !(sbml_element(item.element.name, "speciesReference") ||
                                   sbml_element(item.element.name, "modifierSpeciesReference"))) {
      content.pass(item.element);
    } else {
      // The attributes of one element make one reference, in whatever order they stand; what is wrong
      // with it is named at its start tag's line.
      content.take();
      const XmlStart &element = item.element;
      SpeciesReference ref;
      const std::string *species = nullptr;
      for (const XmlAttribute &a : element.attributes) {
        if (!a.name.uri.empty()) continue;
        if (a.name.local == "species") {
          species = &a.value;
        } else if (a.name.local == "mainsubstract" || a.name.local == "mainproduct") {
          ref.main = true;
        } else if (a.name.local == "sboTerm") {
          ref.catalyst = a.value == "SBO:0000460";
          ref.inhibitor = a.value == "SBO:0000020";
        }
      }
      if (!species) fail_at("no 'species'", element.line);
      ref.slot = sbml_id_lookup(*species);
      // A reference to a species that no species element declared has no name to write.
      if (ref.slot < 0 || !species_[ref.slot]) fail_at("unknown species", element.line);
      if (refs.size() >= most) fail_at(std::to_string(most + 1) + "th " + reference, element.line);
      refs.push_back(ref);
    }
  }
  return reaction_.size();
}

void SbmlConverter::read_reaction(bool ended) {
  const std::size_t end = reaction_.size();
  std::vector<SpeciesReference> reactants, products, modifiers;
  // The reactants' list, then the products' after it; what stands before each is passed over.
  std::size_t at = 0;
  const std::size_t reactant_list = find_list(at, "listOfReactants");
  if (reactant_list == end && !ended) return;
  if (reactant_list < end) at = read_references(reactant_list, reactants, kImportMaxReactants, "reactant");
  const std::size_t product_list = find_list(at, "listOfProducts");
  if (product_list == end && !ended) return;
  if (product_list < end) at = read_references(product_list, products, kImportMaxReactants, "product");
  // Where the modifier list, or the reaction's end, must stand.
  bool has_modifiers = false;
  for (; at < end; ++at) {
    const ReactionItem &item = reaction_[at];
    if (item.kind == ReactionItem::text) {
      if (!item.chars.blank()) fail_at("text in reaction", item.chars.line);
      continue;
    }
    if (item.kind != ReactionItem::start) continue;
    // A kinetic law, most often.
    if (!sbml_element(item.element.name, "listOfModifiers"))
      fail_at(element_words(item.element.name), item.element.line);
    has_modifiers = true;
    // After the modifier list the rest of the reaction is passed over.
    if (read_references(at, modifiers, kMaxReferences, "reference") >= end && !ended) return;
    break;
  }
  if (!ended) return;
  write_statements(reaction_line_, reactants, products, has_modifiers, modifiers);
}

void SbmlConverter::write_statements(int line, const std::vector<SpeciesReference> &reactants_read,
                                     const std::vector<SpeciesReference> &products_read, bool has_modifiers,
                                     const std::vector<SpeciesReference> &modifiers) {
  std::vector<SpeciesReference> reactants = reactants_read, products = products_read;
  put_main_first(reactants);
  put_main_first(products);
  // The language has no reaction without a substrate or without a product.
  if (reactants.empty() || products.empty()) {
    drop(line, reactants.empty() ? "no reactants" : "no products");
    return;
  }
  if (!has_modifiers) {
    write_reaction(quoted("no-enz"), reactants, products, line);
    return;
  }
  bool written = false;
  for (const SpeciesReference &m : modifiers) {
    if (!m.inhibitor) {
      write_reaction(kept_name(m.slot), reactants, products, line);
      written = true;
      continue;
    }
    for (const SpeciesReference &e : modifiers) {
      if (e.inhibitor) continue;
      // The import holds so many inhibitions.
      if (++inhibition_statements_ > kImportMaxInhibitions)
        fail_at(std::to_string(kImportMaxInhibitions + 1) + " inhibitions", line);
      emit(kept_name(e.slot) + " : " + kept_name(m.slot) + " ;\n", line);
    }
  }
  if (!written) drop(line, modifiers.empty() ? "empty modifiers" : "inhibitor only");
}

// The whole document; false with the refusal.
bool convert(SbmlConverter &converter, std::string_view sbml, std::string &refusal) {
  try {
    converter.convert(sbml);
    return true;
  } catch (const ConversionFailed &failed) {
    refusal = failed.why;
    return false;
  }
}

bool convert_into(std::string_view sbml, char *out, std::uint32_t out_size, std::string *refusal) {
  std::string why;
  if (!refusal) refusal = &why;
  refusal->clear();
  if (!out || out_size == 0) {
    *refusal = "model too large";
    return false;
  }
  SbmlConverter converter(out_size);
  if (!convert(converter, sbml, *refusal)) return false;
  const std::string &text = converter.output();
  if (text.size() + 1 > out_size) {
    *refusal = "model too large";
    return false;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace

bool sbml_to_reaction_text(char *out, std::uint32_t out_size, const char *sbml, std::string *refusal) {
  if (!sbml) {
    if (refusal) *refusal = "no document";
    return false;
  }
  return convert_into(sbml, out, out_size, refusal);
}

bool sbml_stream_to_reaction_text(std::FILE *file, char *out, std::uint32_t out_size, std::string *refusal) {
  if (!file) {
    if (refusal) *refusal = "no file";
    return false;
  }
  std::string text;
  char chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
  // Every byte of the file: a zero byte is refused where it stands, not taken for the end.
  return convert_into(text, out, out_size, refusal);
}

bool sbml_file_to_reaction_text(const char *path, char *out, std::uint32_t out_size, std::string *refusal) {
  std::FILE *file = path ? std::fopen(path, "rb") : nullptr;
  if (!file) {
    if (refusal) *refusal = "the file cannot be opened";
    return false;
  }
  bool ok = sbml_stream_to_reaction_text(file, out, out_size, refusal);
  std::fclose(file);
  return ok;
}

bool sbml_to_reaction_text(std::string_view sbml, ReactionModelText &out, std::string *refusal) {
  std::string why;
  if (!refusal) refusal = &why;
  refusal->clear();
  out = ReactionModelText();
  SbmlConverter converter(kNoLimit);
  if (!convert(converter, sbml, *refusal)) {
    out.names_merge = converter.names_merge();
    return false;
  }
  out = converter.take();
  return true;
}

bool sbml_to_reaction_text(const char *sbml, ReactionModelText &out, std::string *refusal) {
  if (!sbml) {
    if (refusal) *refusal = "no document";
    out = ReactionModelText();
    return false;
  }
  return sbml_to_reaction_text(std::string_view(sbml), out, refusal);
}
