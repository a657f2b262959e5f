// The gate extraction tool's SBML model reader, for the editor's SBML and for CellDesigner-annotated
// SBML: a forgiving reader of the model's tags, which reads markup as XML does. The editor's gate
// session reads its models through the same tags.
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

// One tag of an SBML text as XML reads the text: a CR LF pair and a lone CR are one line feed before
// anything else; comments, processing instructions, CDATA sections and declarations hold no tag,
// whatever they hold.
struct SbmlTag {
  std::string name;        // as written, a prefix included
  bool end = false;        // an end tag
  bool empty = false;      // a start tag that ends its element ("/>")
  bool annotated = false;  // inside an annotation or notes: never the model's own species or lists
  std::size_t line = 0;    // the line where the tag begins, from 0
  // The attributes in double quotes, their values as XML reads them (references resolved, a blank
  // written as such a space); a value in single quotes is none.
  std::vector<std::pair<std::string, std::string>> attributes;

  bool starts(const char *element) const { return !end && name == element; }
  bool ends(const char *element) const { return (end || empty) && name == element; }
  // The value of the attribute, or the empty string.
  std::string attribute(const char *attribute) const;
};

// Calls visit for each tag of the text in document order (an empty element once, as a start tag that
// also ends it). lines, when given, receives the text's lines without their line feeds, as a stream's
// line reader gives them.
void sbmlTags(const std::string &text, const std::function<void(const SbmlTag &)> &visit,
              std::vector<std::string> *lines = nullptr);

// The display names of a model's species by id: a species' name, or its id when the name is empty or
// absent, marked apart from the names before it as the SBML converter marks them (SpeciesNames), so
// that every tool takes a model's species for the same ones.
class SbmlSpeciesNames {
 public:
  // Declares the species that the tag starts; answers its display name.
  const std::string &declare(const SbmlTag &species);
  // The display name of the id; the empty string for an id not declared before.
  std::string of(const std::string &id) const;

 private:
  SpeciesNames names_;
  std::map<std::string, std::string> by_id_;
};

// Reads model.path; appends the reactions in file order and enters every substrate, product and
// inhibitor in elements, numbered in name order. Answers false when the file cannot be opened.
bool sbmlReader(SbmlModel &model, std::vector<Reaction> &reactions, std::map<std::string, int> &elements,
                std::ostream *log);

// The value of attribute in one line: after ` attribute="` up to the next quote or the line's end,
// with the entities an XML writer escapes (&amp; &lt; &gt; &quot; &apos;) decoded.
std::string xmlAttribute(const std::string &line, const std::string &attribute);

// Writes a CellDesigner SBML file from the stored texts.
void sbmlWriter(const SbmlModel &model, const std::vector<Reaction> &reactions);
