/*
 * Reads an SBML model into Reaction records, an element table and the raw texts of its elements,
 * which sbmlWriter later writes back as a CellDesigner file. sbmlTags parses the whole text and
 * hands each tag to a visitor, marking whether the tag belongs to the model itself or lies inside
 * an annotation or notes. sbmlReader's visitor tracks the reaction being read, the species of the
 * reactant or product list that is open, and the element whose lines it buffers. Names that the
 * ';'-separated tables cannot hold make a visit throw SbmlRefused. sbmlTags turns that into a
 * refusal string, and sbmlReader then discards everything it read from that model.
 */
#include "gates/sbml_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/message_names.h"
#include "common/sbml_element.h"
#include "common/status_line.h"
#include "common/xml_parser.h"
#include "gates/text_utils.h"
#include "platform/platform.h"
#include "platform/xml_text.h"

namespace {

// These are the sboTerm values that mark a referenced species as an enzyme (catalyst) or as an
// inhibitor.
const char kCatalystTerm[] = "SBO:0000460";
const char kInhibitorTerm[] = "SBO:0000020";

// The editor's SBML writer escapes attribute values; names must come back as the user wrote them, or
// they match neither the kinetics file nor the species the formula dialog offers.
std::string unescaped(const std::string &value) {
  static const std::pair<const char *, char> entities[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size();) {
    bool decoded = false;
    if (value[i] == '&') {
      for (const auto &entity : entities) {
        // A '&' that starts none of the five entities is copied as it is. Decoding makes a single
        // pass, so "&amp;lt;" gives "&lt;", not "<".
        if (value.compare(i, std::strlen(entity.first), entity.first) == 0) {
          out += entity.second;
          i += std::strlen(entity.first);
          decoded = true;
          break;
        }
      }
    }
    if (!decoded) out += value[i++];
  }
  return out;
}

// A name as the tag reads it.
std::string tagName(const XmlName &name) {
  // SBML elements keep their bare local name whatever SBML namespace they use. CellDesigner and
  // program elements get fixed prefixes whatever prefix the document writes, so visitors can
  // compare against names such as "celldesigner:protein".
  if (sbml_namespace(name.uri)) return name.local;
  if (name.uri == kCellDesignerNamespace) return "celldesigner:" + name.local;
  if (name.uri == kPlexaNamespace) return "plexa:" + name.local;
  // Any other namespace is spelled out in braces, so the name never equals the plain or prefixed
  // names the visitors test.
  return "{" + name.uri + "}" + name.local;
}

std::string atLine(std::size_t line, const std::string &what) {
  return "line " + std::to_string(line + 1) + ": " + what;
}

// The tags of a document, in document order, with what annotations and notes hold told apart.
class SbmlTagReader : public XmlHandler {
 public:
  explicit SbmlTagReader(const std::function<void(const SbmlTag &)> &visit) : visit_(visit) {}

  void start(const XmlStart &element) override {
    SbmlTag tag;
    tag.name = tagName(element.name);
    tag.empty = element.empty;
    // The parser counts lines from 1. Tags keep them from 0 so that they index the lines vector
    // that sbmlTags fills.
    tag.line = static_cast<std::size_t>(element.line - 1);
    for (const XmlAttribute &a : element.attributes)
      tag.attributes.emplace_back(a.name.uri.empty() ? a.name.local : tagName(a.name), a.value);
    // annotated is set before this tag adds to the depth, so an annotation or notes start tag
    // counts as the model's own and only what it encloses is annotated.
    tag.annotated = containers_ > 0;
    // What model definitions hold is no reaction of the document's model.
    if (!tag.annotated && sbml_model_definition(element.name))
      throw SbmlRefused{atLine(tag.line, "model definition")};
    // An empty container such as "<annotation/>" encloses nothing, so it does not raise the depth.
    // Its end is never visited separately, so it never lowers the depth either.
    containers_ += sbml_container(element.name) && !element.empty;
    visit_(tag);
  }

  void end(const XmlEnd &element) override {
    // An empty element was visited with its start tag.
    if (element.empty) return;
    const bool container = sbml_container(element.name);
    // The depth is lowered before annotated is set, matching start: a container's own end tag
    // reads as not annotated.
    containers_ -= container;
    SbmlTag tag;
    tag.name = tagName(element.name);
    tag.end = true;
    tag.line = static_cast<std::size_t>(element.line - 1);
    tag.annotated = containers_ > 0;
    visit_(tag);
  }

 private:
  // This holds a reference, so the function passed in must outlive the reader. In sbmlTags both
  // live for the one read.
  const std::function<void(const SbmlTag &)> &visit_;
  int containers_ = 0;
};

// A name the tables cannot hold, refused as the kind of element it names.
void refuseTableName(const char *kind, const std::string &name, const SbmlTag &tag) {
  const std::string fault = tableNameFault(name);
  if (!fault.empty())
    throw SbmlRefused{atLine(tag.line, std::string(kind) + " '" + message_name(name) + "': " + fault)};
}

}  // namespace

std::string xmlAttribute(const std::string &line, const std::string &attribute) {
  // The leading blank keeps a search for "id" from matching inside "metaid=\"". The value ends at
  // the next quote, or at the line's end when no quote follows.
  const std::string pattern = " " + attribute + "=\"";
  std::size_t at = line.find(pattern);
  if (at == std::string::npos) return std::string();
  std::size_t start = at + pattern.size();
  std::size_t end = line.find('"', start);
  if (end == std::string::npos) return unescaped(line.substr(start));
  return unescaped(line.substr(start, end - start));
}

std::string SbmlTag::attribute(const char *attribute) const {
  // The first attribute with that name wins. An absent attribute and an empty value both answer
  // the empty string.
  for (const auto &a : attributes)
    if (a.first == attribute) return a.second;
  return std::string();
}

std::string sbmlTags(const std::string &text, const std::function<void(const SbmlTag &)> &visit,
                     std::vector<std::string> *lines) {
  XmlDocument document(text, sbml_bindings());
  if (lines) {
    // The lines as the file holds them, its line ends read, and nothing the reading declares added.
    std::string read = document.text();
    read.erase(document.declared_at(), document.declared_size());
    lines->clear();
    for (std::size_t from = 0; from < read.size();) {
      // A last line with no line feed is still taken, because npos is clamped to the size. A text
      // ending in '\n' gets no empty last line, because the loop stops at the size: "a\nb" gives
      // "a" and "b", and "a\n" gives only "a".
      const std::size_t feed = std::min(read.find('\n', from), read.size());
      lines->emplace_back(read, from, feed - from);
      from = feed + 1;
    }
  }
  SbmlTagReader reader(visit);
  try {
    // A parse failure is reported at the parser's own line number, shifted to count from 0 and
    // back again by atLine. A visit's SbmlRefused is caught here, so callers see one string in
    // either case.
    if (!document.read(reader))
      return atLine(static_cast<std::size_t>(document.error().line - 1), document.error().words);
  } catch (const SbmlRefused &refused) {
    return refused.why;
  }
  return std::string();
}

std::string tableNameFault(const std::string &name) {
  // Checks run in this order and the first match is answered, so "a;\n" reports "';' in name".
  if (name.find(';') != std::string::npos) return "';' in name";
  if (name.find_first_of("\n\r") != std::string::npos) return "line end in name";
  // std::string can hold an embedded NUL, so find can meet one.
  if (name.find('\0') != std::string::npos) return "NUL in name";
  return std::string();
}

std::string sbmlReactionId(const SbmlTag &reaction) {
  const std::string id = reaction.attribute("id");
  // A refusal throws out of the visit, so a reaction with such an id is never appended.
  refuseTableName("reaction", id, reaction);
  return id;
}

const std::string &SbmlSpeciesNames::declare(const SbmlTag &species) {
  const std::string id = species.attribute("id"), name = species.attribute("name");
  // The display name comes from names_, given the id and the name, or the id again when the name
  // is empty. by_id_ keeps it so that later references by id find the same name, and a repeated id
  // overwrites its entry. The returned reference points into by_id_, and std::map entries stay in
  // place while the map grows.
  const std::string &declared = by_id_[id] = names_.name(id, name.empty() ? id : name);
  refuseTableName("species", declared, species);
  return declared;
}

std::string SbmlSpeciesNames::of(const std::string &id) const {
  const auto it = by_id_.find(id);
  // A reference to an id not declared before yields the empty string, and callers push that empty
  // name as it is.
  return it == by_id_.end() ? std::string() : it->second;
}

bool sbmlReader(SbmlModel &model, std::vector<Reaction> &reactions, std::map<std::string, int> &elements,
                std::ostream *log) {
  std::ifstream in(model.path, std::ios::binary);
  long lineCount = 0;
  // Both the readableFile check and the stream must succeed.
  const bool opened = readableFile(model.path) && static_cast<bool>(in);
  std::string refusal;
  // Remembered so that a refusal removes only the reactions this call appended.
  const std::size_t reactionsBefore = reactions.size();
  if (!opened) {
    std::printf("sbmlReader: Impossible d'ouvrir le fichier en lecture.\n");
  } else {
    if (log) {
      *log << "\n"
           << "Parsage fichier : " << model.path << "\n";
      *log << "\n"
           << "Liste \xe9l\xe9ments r\xe9pertori\xe9s (Code/Nom) "
           << "\n";
    }
    std::ostringstream whole;
    // The parser takes the whole text at once, so the file is read into memory first.
    whole << in.rdbuf();
    // Null outside a reaction element; list ends and modifier references found then add nothing to
    // any reaction.
    std::unique_ptr<Reaction> current;
    std::string buffer;
    // True while the lines of a species, a reaction or an alias are being buffered.
    bool inElement = false;
    // The name under which the buffer is stored. The last element start that names one sets it.
    std::string key;
    SbmlSpeciesNames displayNames;
    // CellDesigner modification types, keyed by the modifier's species id. The map is cleared at
    // each reaction start and end, so an entry applies only to modifier references read after it
    // within the same reaction.
    std::map<std::string, std::string> modificationTypes;
    // The species of the reactant or product list currently open, handed to the reaction when that
    // list ends.
    std::vector<std::string> pending;
    // Ends of lists or modifiers outside any reaction have nothing to fill and are left alone.
    auto takePending = [&](std::vector<std::string> Reaction::*list) {
      if (pending.empty()) return;
      if (current) {
        for (const std::string &name : pending) {
          // emplace keeps an existing entry; numbers are given only after the whole read.
          elements.emplace(name, 0);
          ((*current).*list).push_back(name);
        }
      }
      pending.clear();
    };
    // The raw texts are the lines of their elements: each line is added once its tags are read. The
    // lines of proteins and compartments are taken once the text is read, however many tags a line
    // holds.
    std::vector<std::string> lines;
    std::map<std::string, std::size_t> proteinLines, compartmentLines;
    auto addLines = [&](std::size_t upTo) {
      for (; static_cast<std::size_t>(lineCount) < upTo && static_cast<std::size_t>(lineCount) < lines.size();
           ++lineCount) {
        if (inElement) {
          buffer += lines[static_cast<std::size_t>(lineCount)];
          buffer += '\n';
        }
      }
    };
    auto visit = [&](const SbmlTag &tag) {
      // Lines are added before the tag is handled, so an element's text runs from its start tag's
      // line up to, but not including, the line of its end tag. sbmlWriter writes that end tag
      // itself.
      addLines(tag.line);
      // The model's own elements; CellDesigner's extension stands in annotations.
      const bool own = !tag.annotated;
      if (own && tag.starts("species")) {
        if (log) *log << tag.attribute("id") << " " << tag.attribute("name") << "\n";
        key = displayNames.declare(tag);
        inElement = true;
      }
      if (own && tag.ends("species")) {
        // key is the species' display name from declare.
        model.speciesTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      if (own && tag.starts("reaction")) {
        const std::string r = tag.attribute("reversible");
        current = std::make_unique<Reaction>();
        current->name = sbmlReactionId(tag);
        // A reaction with no reversible attribute counts as reversible. Otherwise only "true"
        // does, so "false" and "1" both read as irreversible.
        current->reversible = r.empty() || r == "true";
        modificationTypes.clear();
        key = current->name;
        inElement = true;
      }
      if (own && tag.ends("reaction")) {
        // A reaction is appended only when its end tag is read, carrying everything its lists and
        // references added.
        if (current) reactions.push_back(std::move(*current));
        current.reset();
        modificationTypes.clear();
        model.reactionTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      // Clearing pending at each list start keeps one list's species out of the next.
      if (own && (tag.starts("listOfReactants") || tag.starts("listOfProducts"))) pending.clear();
      if (own && tag.ends("listOfReactants")) takePending(&Reaction::substrates);
      if (own && tag.ends("listOfProducts")) takePending(&Reaction::products);
      // CellDesigner tags always sit inside annotations, so this check and the ones like it below
      // do not test own.
      if (tag.starts("celldesigner:modelDisplay")) {
        model.displayWidth = readInt(tag.attribute("sizeX"));
        model.displayHeight = readInt(tag.attribute("sizeY"));
      }
      if (tag.starts("celldesigner:protein")) {
        // A later protein or compartment with the same name replaces the earlier line.
        key = tag.attribute("name");
        proteinLines[key] = tag.line;
        buffer.clear();
      }
      if (own && tag.starts("compartment")) {
        key = tag.attribute("name");
        compartmentLines[key] = tag.line;
        buffer.clear();
      }
      // Both alias kinds share the same start and end handling, and each stores its text by alias
      // id in its own map.
      for (const auto &[element, texts] : {std::pair<const char *, std::map<std::string, std::string> *>{
                                               "celldesigner:speciesAlias", &model.speciesAliasTexts},
                                           {"celldesigner:compartmentAlias", &model.compartmentAliasTexts}}) {
        if (tag.starts(element)) {
          key = tag.attribute("id");
          inElement = true;
        }
        if (tag.ends(element)) {
          (*texts)[key] = buffer;
          buffer.clear();
          inElement = false;
        }
      }
      if (own && tag.starts("speciesReference")) {
        const std::string s = displayNames.of(tag.attribute("species"));
        const std::string term = tag.attribute("sboTerm");
        // A reactant or product carrying a catalyst or inhibitor term also becomes an enzyme or
        // inhibitor. It still goes to pending, so it also lands in the list whose end follows.
        if (current && term == kCatalystTerm) {
          current->enzymes.push_back(s);
        } else if (current && term == kInhibitorTerm) {
          current->inhibitors.push_back(s);
          // Inhibitors enter elements here; enzymes are never entered.
          elements.emplace(s, 0);
        }
        pending.push_back(s);
      }
      if (own && tag.starts("modifierSpeciesReference") && current) {
        const std::string id = tag.attribute("species");
        const std::string s = displayNames.of(id);
        // Looked up by species id, the same key the modifiers attribute fills.
        auto type = modificationTypes.find(id);
        // A CellDesigner modification decides; without one, the editor's sboTerm does.
        std::string kind;
        if (type != modificationTypes.end()) {
          kind = type->second;
        } else {
          const std::string term = tag.attribute("sboTerm");
          if (term == kCatalystTerm) kind = "CATALYSIS";
          if (term == kInhibitorTerm) kind = "INHIBITION";
        }
        // Any other kind, or none at all, leaves the modifier out of the reaction.
        if (kind == "CATALYSIS") {
          current->enzymes.push_back(s);
        } else if (kind == "INHIBITION") {
          current->inhibitors.push_back(s);
          elements.emplace(s, 0);
        }
      }
      if (tag.starts("celldesigner:modification"))
        modificationTypes[tag.attribute("modifiers")] = tag.attribute("type");
    };
    // The refusal string, empty when the model is accepted. Visits made before a refusal have
    // already filled the containers.
    refusal = sbmlTags(whole.str(), visit, &lines);
    // Lines after the last tag are counted too, so lineCount ends at the file's line count.
    addLines(lines.size());
    // Proteins and compartments keep only the line their start tag is on.
    for (const auto &[name, line] : proteinLines) model.proteinLines[name] = lines[line];
    for (const auto &[name, line] : compartmentLines) model.compartmentLines[name] = lines[line];
  }
  // A file that could not be opened leaves model, reactions and elements as they were, except that
  // elements is renumbered.
  if (!refusal.empty()) {
    // Nothing of a refused model reaches the tables.
    const std::string path = model.path;
    // The model is emptied but keeps its path.
    model = SbmlModel();
    model.path = path;
    reactions.erase(reactions.begin() + static_cast<std::ptrdiff_t>(reactionsBefore), reactions.end());
    // elements is cleared completely, including entries the caller held before this call, while
    // reactions loses only this call's additions.
    elements.clear();
    status_message("'%s': %s", message_name(path).c_str(), refusal.c_str());
    if (log) *log << "\n" << plain_message(refusal) << "\n";
  }
  if (log)
    *log << "\n"
         << "\n"
         << "Nb ligne du fichier : " << lineCount << "\n";
  int value = 0;
  // Codes follow the map's name order from 0, and entries held before the call are renumbered as
  // well. For example, "ATP", "ADP" and "Glc" become ADP 0, ATP 1 and Glc 2.
  for (auto &entry : elements) entry.second = value++;
  return opened && refusal.empty();
}

void sbmlWriter(const SbmlModel &model, const std::vector<Reaction> &reactions) {
  // The file is written through SafeFile and committed at the end; a failed commit prints the same
  // message as a failed open.
  platform::SafeFile out(model.path);
  if (!out.ok()) {
    std::printf("sbmlWriter: Impossible d'ouvrir le fichier.\n");
    return;
  }
  auto line = [&out](const std::string &text) {
    out.write(text);
    out.write("\n", 1);
  };
  line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  line(
      "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" "
      "xmlns:celldesigner=\"http://www.sbml.org/2001/ns/celldesigner\" level=\"2\" version=\"4\">");
  // The path is written as the metaid, the id and the name, without escaping.
  line("<model metaid=\"" + model.path + "\" id=\"" + model.path + "\" name=\"" + model.path + "\">");
  line("<annotation>");
  line("<celldesigner:extension>");
  line("<celldesigner:modelVersion>4.0</celldesigner:modelVersion>");
  line("<celldesigner:modelDisplay sizeX=\"" + std::to_string(model.displayWidth) + "\" sizeY=\"" +
       std::to_string(model.displayHeight) + "\"/>");
  line("<celldesigner:listOfCompartmentAliases>");
  for (const auto &alias : model.compartmentAliasTexts) {
    // Stored alias, species and reaction texts stop before their end-tag line, so each one is
    // closed here.
    out.write(alias.second);
    line("</celldesigner:compartmentAlias>");
  }
  line("</celldesigner:listOfCompartmentAliases>");
  line("<celldesigner:listOfComplexSpeciesAliases/>");
  line("<celldesigner:listOfSpeciesAliases>");
  for (const auto &alias : model.speciesAliasTexts) {
    out.write(alias.second);
    line("</celldesigner:speciesAlias>");
  }
  line("</celldesigner:listOfSpeciesAliases>");
  line("<celldesigner:listOfGroups/>");
  line("<celldesigner:listOfProteins>");
  for (const auto &protein : model.proteinLines) {
    line(protein.second);
    // Proteins kept only their start-tag line. A line containing "/>" is written as it is; any
    // other is closed directly after it, so no child lines are written.
    if (protein.second.find("/>") == std::string::npos) line("</celldesigner:protein>");
  }
  line("</celldesigner:listOfProteins>");
  line("<celldesigner:listOfGenes/>");
  line("<celldesigner:listOfRNAs/>");
  line("<celldesigner:listOfAntisenseRNAs/>");
  line("<celldesigner:listOfLayers/>");
  line("<celldesigner:listOfBlockDiagrams/>");
  line("</celldesigner:extension>");
  line("</annotation>");
  line("<listOfUnitDefinitions>");
  struct Unit {
    const char *id, *kind, *extra;
  };
  const Unit units[] = {{"substance", "mole", ""},
                        {"volume", "litre", ""},
                        {"area", "metre", " exponent=\"2\""},
                        {"length", "metre", ""},
                        {"time", "second", ""}};
  // The five units get metaids CDMT00010 to CDMT00014.
  int metaid = 10;
  for (const Unit &unit : units) {
    line(std::string("<unitDefinition metaid=\"") + unit.id + "\" id=\"" + unit.id + "\" name=\"" + unit.id +
         "\">");
    line("<listOfUnits>");
    line("<unit metaid=\"CDMT000" + std::to_string(metaid++) + "\" kind=\"" + unit.kind + "\"" + unit.extra +
         "/>");
    line("</listOfUnits>");
    line("</unitDefinition>");
  }
  line("</listOfUnitDefinitions>");
  line("<listOfCompartments>");
  for (const auto &compartment : model.compartmentLines) {
    line(compartment.second);
    if (compartment.second.find("/>") == std::string::npos) line("</compartment>");
  }
  line("</listOfCompartments>");
  line("<listOfSpecies>");
  // Like every map-held text, species come out in key order, not file order.
  for (const auto &species : model.speciesTexts) {
    out.write(species.second);
    line("</species>");
  }
  line("</listOfSpecies>");
  line("<listOfReactions>");
  // Reactions follow the vector's order. Each is written with the text stored under its name, and
  // the end tag is written even when no text is stored.
  for (const Reaction &reaction : reactions) {
    auto text = model.reactionTexts.find(reaction.name);
    if (text != model.reactionTexts.end()) out.write(text->second);
    line("</reaction>");
  }
  line("</listOfReactions>");
  line("</model>");
  line("</sbml>");
  if (!out.commit()) std::printf("sbmlWriter: Impossible d'ouvrir le fichier.\n");
}
