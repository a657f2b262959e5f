// The gate extraction tool's SBML model reader, for the editor's SBML and for CellDesigner-annotated
// SBML: the model's tags as the XML parser reads them. The editor's gate session reads its models
// through the same tags.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/label_characters.h"
#include "gates/reaction.h"

struct SbmlModel {
  std::map<std::string, std::string> reactionTexts;
  std::map<std::string, std::string> speciesTexts;
  std::map<std::string, std::string> speciesAliasTexts;
  std::map<std::string, std::string> proteinLines;
  std::map<std::string, std::string> compartmentLines;
  std::map<std::string, std::string> compartmentAliasTexts;
  std::int32_t displayWidth = 0;
  std::int32_t displayHeight = 0;
  std::string path;
};

// One tag of an SBML text as the XML parser reads it (xml_parser.h): SBML's elements named by their
// local name in whichever of SBML's namespaces they stand, CellDesigner's "celldesigner:" and the
// program's "plexa:" before theirs whatever prefix they are written with, any other "{namespace}"
// before it; line ends are line feeds, and comments, processing instructions, CDATA sections and
// declarations hold no tag.
struct SbmlTag {
  std::string name;
  bool end = false;        // an end tag
  bool empty = false;      // a start tag that ends its element ("/>")
  bool annotated = false;  // inside an annotation or notes: never the model's own species or lists
  std::size_t line = 0;    // the line where the tag begins, from 0
  // The attributes, their values as XML reads them (references resolved, a blank written as such a
  // space), those of no namespace by their name.
  std::vector<std::pair<std::string, std::string>> attributes;

  bool starts(const char *element) const { return !end && name == element; }
  bool ends(const char *element) const { return (end || empty) && name == element; }
  // The value of the attribute, or the empty string.
  std::string attribute(const char *attribute) const;
};

// A reader's refusal of the model: "line N: " and what it cannot take.
struct SbmlRefused {
  std::string why;
};

// Calls visit for each tag of the text in document order (an empty element once, as a start tag that
// also ends it). lines, when given, receives the text's lines without their line feeds, as a stream's
// line reader gives them. Answers the refusal of a text that is not well-formed, at the parser's line
// in its words, of a model definition of the package for composed models outside annotations, which
// holds no reaction of the model ("model definition", as the converter refuses it), and the one a
// visit throws (SbmlRefused); the empty string for none. The visits before the refusal have been made.
std::string sbmlTags(const std::string &text, const std::function<void(const SbmlTag &)> &visit,
                     std::vector<std::string> *lines = nullptr);

// Why a table of the extraction cannot hold a name (its fields are ';'-separated, one record a line):
// "';' in name", "line end in name", "NUL in name"; empty when it can.
std::string tableNameFault(const std::string &name);

// The display names of a model's species by id: a species' name, or its id when the name is empty or
// absent, marked apart from the names before it as the SBML converter marks them (SpeciesNames), so
// that every tool takes a model's species for the same ones.
class SbmlSpeciesNames {
 public:
  // Declares the species that the tag starts; answers its display name. A display name the tables
  // cannot hold is refused (SbmlRefused), naming the species and its line.
  const std::string &declare(const SbmlTag &species);
  // The display name of the id; the empty string for an id not declared before.
  std::string of(const std::string &id) const;

 private:
  SpeciesNames names_;
  std::map<std::string, std::string> by_id_;
};

// The id of the reaction that the tag starts, refused (SbmlRefused) when the tables cannot hold it.
std::string sbmlReactionId(const SbmlTag &reaction);

// Reads model.path; appends the reactions in file order and enters every substrate, product and
// inhibitor in elements, numbered in name order. Answers false when the file cannot be opened, and
// when its model is refused (sbmlTags, SbmlSpeciesNames): the refusal goes to the status line and the
// log, and nothing of the model is kept.
bool sbmlReader(SbmlModel &model, std::vector<Reaction> &reactions, std::map<std::string, int> &elements,
                std::ostream *log);

// The value of attribute in one line: after ` attribute="` up to the next quote or the line's end,
// with the entities an XML writer escapes (&amp; &lt; &gt; &quot; &apos;) decoded.
std::string xmlAttribute(const std::string &line, const std::string &attribute);

// Writes a CellDesigner SBML file from the stored texts.
void sbmlWriter(const SbmlModel &model, const std::vector<Reaction> &reactions);
