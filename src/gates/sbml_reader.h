// The gate extraction tool's SBML model reader: a line scanner for the editor's SBML and for
// CellDesigner-annotated SBML.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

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

// Reads model.path; appends the reactions in file order and enters every substrate, product and
// inhibitor in elements, numbered in name order. Answers false when the file cannot be opened.
bool sbmlReader(SbmlModel &model, std::vector<Reaction> &reactions, std::map<std::string, int> &elements,
                std::ostream *log);

// The value of attribute in one line: after ` attribute="` up to the next quote or the line's end,
// with the entities an XML writer escapes (&amp; &lt; &gt; &quot; &apos;) decoded.
std::string xmlAttribute(const std::string &line, const std::string &attribute);

// Writes a CellDesigner SBML file from the stored texts.
void sbmlWriter(const SbmlModel &model, const std::vector<Reaction> &reactions);
