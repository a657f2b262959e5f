#include "gates/sbml_reader.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "gates/text_utils.h"
#include "platform/platform.h"

namespace {

bool contains(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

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

}  // namespace

std::string xmlAttribute(const std::string &line, const std::string &attribute) {
  const std::string pattern = " " + attribute + "=\"";
  std::size_t at = line.find(pattern);
  if (at == std::string::npos) return std::string();
  std::size_t start = at + pattern.size();
  std::size_t end = line.find('"', start);
  if (end == std::string::npos) return unescaped(line.substr(start));
  return unescaped(line.substr(start, end - start));
}

bool sbmlReader(SbmlModel &model, std::vector<Reaction> &reactions, std::map<std::string, int> &elements,
                std::ostream *log) {
  std::ifstream in(model.path, std::ios::binary);
  long lineCount = 0;
  const bool opened = readableFile(model.path) && static_cast<bool>(in);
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
    std::unique_ptr<Reaction> current;
    std::string buffer;
    bool inElement = false;
    std::string key;
    std::map<std::string, std::string> displayNames;
    std::map<std::string, std::string> modificationTypes;
    std::vector<std::string> pending;
    auto displayName = [&displayNames](const std::string &id) {
      auto it = displayNames.find(id);
      return it == displayNames.end() ? std::string() : it->second;
    };
    // Ends of lists or modifiers outside any reaction have nothing to fill and are left alone.
    auto takePending = [&](std::vector<std::string> Reaction::*list) {
      if (pending.empty()) return;
      if (current) {
        for (const std::string &name : pending) {
          elements.emplace(name, 0);
          ((*current).*list).push_back(name);
        }
      }
      pending.clear();
    };
    std::string line;
    while (std::getline(in, line)) {
      if (contains(line, "<species ")) {
        std::string id = xmlAttribute(line, "id");
        std::string name = xmlAttribute(line, "name");
        if (log) *log << id << " " << name << "\n";
        std::string &shown = displayNames[id];
        shown = name.empty() ? id : name;
        key = shown;
        inElement = true;
      } else if (contains(line, "</species>")) {
        model.speciesTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      if (contains(line, "<reaction ")) {
        std::string r = xmlAttribute(line, "reversible");
        current = std::make_unique<Reaction>();
        current->name = xmlAttribute(line, "id");
        current->reversible = r.empty() || r == "true";
        modificationTypes.clear();
        key = current->name;
        inElement = true;
      } else if (contains(line, "</reaction")) {
        if (current) reactions.push_back(std::move(*current));
        current.reset();
        modificationTypes.clear();
        model.reactionTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      if (contains(line, "<listOfReactants>")) {
        pending.clear();
      } else if (contains(line, "</listOfReactants>")) {
        takePending(&Reaction::substrates);
      }
      if (contains(line, "<listOfProducts>")) {
        pending.clear();
      } else if (contains(line, "</listOfProducts>")) {
        takePending(&Reaction::products);
      }
      if (contains(line, "<celldesigner:modelDisplay")) {
        model.displayWidth = readInt(xmlAttribute(line, "sizeX"));
        model.displayHeight = readInt(xmlAttribute(line, "sizeY"));
      }
      if (contains(line, "<celldesigner:protein ")) {
        key = xmlAttribute(line, "name");
        model.proteinLines[key] = line;
        buffer.clear();
      }
      if (contains(line, "<compartment ")) {
        key = xmlAttribute(line, "name");
        model.compartmentLines[key] = line;
        buffer.clear();
      }
      if (contains(line, "<celldesigner:speciesAlias")) {
        key = xmlAttribute(line, "id");
        inElement = true;
      } else if (contains(line, "</celldesigner:speciesAlias>")) {
        model.speciesAliasTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      if (contains(line, "<celldesigner:compartmentAlias")) {
        key = xmlAttribute(line, "id");
        inElement = true;
      } else if (contains(line, "</celldesigner:compartmentAlias>")) {
        model.compartmentAliasTexts[key] = buffer;
        buffer.clear();
        inElement = false;
      }
      if (contains(line, "<speciesReference ")) {
        std::string s = displayName(xmlAttribute(line, "species"));
        if (current && contains(line, "sboTerm=")) {
          std::string term = xmlAttribute(line, "sboTerm");
          if (term == kCatalystTerm) {
            current->enzymes.push_back(s);
          } else if (term == kInhibitorTerm) {
            current->inhibitors.push_back(s);
            elements.emplace(s, 0);
          }
        }
        pending.push_back(s);
      }
      if (contains(line, "<modifierSpeciesReference") && current) {
        std::string id = xmlAttribute(line, "species");
        std::string s = displayName(id);
        auto type = modificationTypes.find(id);
        // A CellDesigner modification decides; without one, the editor's sboTerm does.
        std::string kind;
        if (type != modificationTypes.end()) {
          kind = type->second;
        } else {
          std::string term = xmlAttribute(line, "sboTerm");
          if (term == kCatalystTerm) kind = "CATALYSIS";
          if (term == kInhibitorTerm) kind = "INHIBITION";
        }
        if (kind == "CATALYSIS") {
          current->enzymes.push_back(s);
        } else if (kind == "INHIBITION") {
          current->inhibitors.push_back(s);
          elements.emplace(s, 0);
        }
      }
      if (contains(line, "<celldesigner:modification")) {
        modificationTypes[xmlAttribute(line, "modifiers")] = xmlAttribute(line, "type");
      }
      if (inElement) {
        buffer += line;
        buffer += '\n';
      }
      ++lineCount;
    }
  }
  if (log)
    *log << "\n"
         << "\n"
         << "Nb ligne du fichier : " << lineCount << "\n";
  int value = 0;
  for (auto &entry : elements) entry.second = value++;
  return opened;
}

void sbmlWriter(const SbmlModel &model, const std::vector<Reaction> &reactions) {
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
  line("<model metaid=\"" + model.path + "\" id=\"" + model.path + "\" name=\"" + model.path + "\">");
  line("<annotation>");
  line("<celldesigner:extension>");
  line("<celldesigner:modelVersion>4.0</celldesigner:modelVersion>");
  line("<celldesigner:modelDisplay sizeX=\"" + std::to_string(model.displayWidth) + "\" sizeY=\"" +
       std::to_string(model.displayHeight) + "\"/>");
  line("<celldesigner:listOfCompartmentAliases>");
  for (const auto &alias : model.compartmentAliasTexts) {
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
  for (const auto &compartment : model.compartmentLines) line(compartment.second);
  line("</listOfCompartments>");
  line("<listOfSpecies>");
  for (const auto &species : model.speciesTexts) {
    out.write(species.second);
    line("</species>");
  }
  line("</listOfSpecies>");
  line("<listOfReactions>");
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
