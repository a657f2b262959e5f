/*
 * Builds an SBML Level 2 Version 4 document for an implementation in memory, stores it in the
 * implementation and, on request, saves it to a file. The head writes five unit definitions, one
 * compartment named "default" and opens the species list. Each species then gets a generated id,
 * "s1", "s2" and so on, in the order of implementation.species. Reactions come last and look those
 * ids up, so every species a reaction names must already be in the map, or ids.at throws. Roles,
 * thresholds, kinetic types and coefficients go into annotations under the editor's namespace
 * prefix.
 */
#include "formula/logic_sbml_writer.h"

#include <locale>
#include <map>
#include <sstream>

#include "platform/platform.h"
#include "platform/xml_text.h"


namespace {

void writeHead(std::ostream &out) {
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<sbml xmlns=\"http://www.sbml.org/sbml/level2/version4\" xmlns:plexa=\"" << kPlexaNamespace
      << "\" level=\"2\" version=\"4\">\n"
      << "<model id=\"untitled\">\n"
      << "<listOfUnitDefinitions>\n";
  static const char *const units[][2] = {{"substance", "<unit kind=\"mole\"/>"},
                                         {"volume", "<unit kind=\"litre\"/>"},
                                         {"area", "<unit kind=\"metre\" exponent=\"2\"/>"},
                                         {"length", "<unit kind=\"metre\"/>"},
                                         {"time", "<unit kind=\"second\"/>"}};
  for (const auto &u : units)
    out << "<unitDefinition id=\"" << u[0] << "\" name=\"" << u[0] << "\">\n<listOfUnits>\n"
        << u[1] << "\n</listOfUnits>\n</unitDefinition>\n";
  out << "</listOfUnitDefinitions>\n"
      << "<listOfCompartments>\n<compartment id=\"default\" size=\"1\" units=\"volume\"/>\n"
      << "</listOfCompartments>\n"
      << "<listOfSpecies>\n";
}

// A species' roles share one annotation under one element of the editor's namespace, as SBML allows
// one annotation per element and one top-level element per namespace in it.
void writeSpecies(std::ostream &out, const Implementation &impl, const std::string &name, int k) {
  out << "<species id=\"s" << k << "\" name=\"" << xml_escape(name)
      << "\" compartment=\"default\" initialAmount=\"0\">\n";
  // Four checks can each add at most one role, so four slots always suffice. Roles are listed as
  // INPUT, OUTPUT, EXCESS, FORBIDDEN.
  const char *roles[4];
  int count = 0;
  if (impl.inputs.count(name)) roles[count++] = "INPUT";
  if (name == impl.output) roles[count++] = "OUTPUT";
  if (impl.necessary.count(name)) roles[count++] = "EXCESS";
  if (impl.absent.count(name)) roles[count++] = "FORBIDDEN";
  if (count > 0) {
    // A species that has roles but no thresholds entry writes a default-constructed Thresholds.
    // Every role repeats the same pair, so two roles write the thresholds twice.
    Thresholds t;
    auto it = impl.thresholds.find(name);
    if (it != impl.thresholds.end()) t = it->second;
    out << "<annotation>\n<plexa:roles>\n";
    for (int i = 0; i < count; ++i)
      out << "<plexa:logic type=\"" << roles[i] << "\" />\n"
          << "<plexa:thresholds s1=\"" << t.s1 << "\" s2=\"" << t.s2 << "\" />\n";
    out << "</plexa:roles>\n</annotation>\n";
  }
  out << "</species>\n";
}

void writeReferences(std::ostream &out, const Reaction &r, const std::vector<std::string> &names,
                     const char *mainAttribute, const std::map<std::string, std::string> &ids) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    out << "<speciesReference species=\"" << ids.at(names[i]) << "\" ";
    // Only the first name in the list is marked. For example, substrates {A, B} mark A alone as
    // mainsubstract.
    if (i == 0) out << mainAttribute << "=\"true\" ";
    auto c = r.coefficients.find(names[i]);
    // A species with no coefficient in the reaction gets an empty cc attribute rather than none.
    out << ">\n<annotation>\n<plexa:kinetics cc=\""
        << xml_escape(c == r.coefficients.end() ? std::string() : c->second) << "\" />\n</annotation>\n"
        << "</speciesReference>\n";
  }
}

void writeReaction(std::ostream &out, const Reaction &r, const std::map<std::string, std::string> &ids) {
  out << "<reaction id=\"" << xml_escape(r.name) << "\" reversible=\"" << (r.reversible ? "true" : "false")
      << "\">\n"
      << "<annotation>\n<plexa:reactionkinetics type=\"" << xml_escape(r.kineticType)
      << "\" />\n</annotation>\n";
  out << "<listOfReactants>\n";
  writeReferences(out, r, r.substrates, "mainsubstract", ids);
  out << "</listOfReactants>\n<listOfProducts>\n";
  writeReferences(out, r, r.products, "mainproduct", ids);
  out << "</listOfProducts>\n<listOfModifiers>\n";
  for (const std::string &e : r.enzymes)
    out << "<modifierSpeciesReference species=\"" << ids.at(e) << "\" sboTerm=\"SBO:0000460\" />\n";
  for (const std::string &i : r.inhibitors)
    out << "<modifierSpeciesReference species=\"" << ids.at(i) << "\" sboTerm=\"SBO:0000020\" />\n";
  out << "</listOfModifiers>\n</reaction>\n";
}

}  // namespace

void logicSbmlWriter(Implementation &implementation, int index, bool writeFile) {
  std::ostringstream out;
  // The classic locale keeps threshold numbers free of grouping separators and local decimal
  // marks, whatever the global locale is.
  out.imbue(std::locale::classic());
  writeHead(out);
  std::map<std::string, std::string> ids;
  int k = 0;
  for (const std::string &name : implementation.species) {
    // The counter is incremented before use, so ids start at s1. The same k goes to writeSpecies,
    // so the written id matches the map. A duplicate name is written twice but keeps only its last
    // id.
    ids[name] = "s" + std::to_string(++k);
    writeSpecies(out, implementation, name, k);
  }
  out << "</listOfSpecies>\n<listOfReactions>\n";
  for (const Reaction *r : implementation.reactions) writeReaction(out, *r, ids);
  out << "</listOfReactions>\n</model>\n</sbml>\n";
  implementation.storeText(out.str());
  if (writeFile) {
    platform::SafeFile file("reseau_" + std::to_string(index) + ".xml");
    // The file is committed only when it opened and the whole text was written. The stored text is
    // kept either way.
    if (file.ok() && file.write(implementation.text)) file.commit();
  }
}
