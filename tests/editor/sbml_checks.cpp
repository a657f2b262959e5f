/*
 * Reduces SBML to plain, sorted text for comparing with the expected model, and collects libSBML's
 * consistency errors for a file. The summary reads species first, building an id-to-name map that
 * the reaction lines then use, so each side of a reaction is printed in names rather than ids.
 */
#include "sbml_checks.h"

#include <sbml/SBMLTypes.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace {

// Takes the names by value so it can sort its own copy. An empty vector gives "", and {"b", "a"}
// gives "a b".
std::string joined(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  std::string out;
  for (const std::string &name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

}  // namespace

std::string sbml_summary(const std::string &text) {
  std::unique_ptr<SBMLDocument> document(readSBMLFromString(text.c_str()));
  // A document with no model, or one with any fatal error, gives the same single word.
  const Model *model = document ? document->getModel() : nullptr;
  if (!model || document->getNumErrors(LIBSBML_SEV_FATAL) > 0) return "unreadable";
  std::map<std::string, std::string> name_of;
  std::set<std::string> names;
  for (unsigned i = 0; i < model->getNumSpecies(); ++i) {
    const Species *s = model->getSpecies(i);
    // A species whose name is unset or empty is listed by its id.
    const std::string name = s->isSetName() && !s->getName().empty() ? s->getName() : s->getId();
    name_of[s->getId()] = name;
    names.insert(name);
  }
  // The set has already sorted and deduplicated the names. Two species both named "A" therefore
  // give one "A" on this line.
  std::string out = "species: " + joined({names.begin(), names.end()}) + "\n";
  std::vector<std::string> reactions;
  for (unsigned i = 0; i < model->getNumReactions(); ++i) {
    const ::Reaction *r = model->getReaction(i);
    std::vector<std::string> reactants, products, modifiers;
    for (unsigned k = 0; k < r->getNumReactants(); ++k)
      reactants.push_back(name_of[r->getReactant(k)->getSpecies()]);
    for (unsigned k = 0; k < r->getNumProducts(); ++k)
      products.push_back(name_of[r->getProduct(k)->getSpecies()]);
    for (unsigned k = 0; k < r->getNumModifiers(); ++k)
      modifiers.push_back(name_of[r->getModifier(k)->getSpecies()]);
    // Reactants B and A, product C and no modifiers give "A B > C | ", because each list is sorted
    // and an empty list leaves nothing after its separator.
    reactions.push_back(joined(reactants) + " > " + joined(products) + " | " + joined(modifiers));
  }
  // Sorting makes the output independent of the order the reactions appear in the file.
  std::sort(reactions.begin(), reactions.end());
  for (const std::string &r : reactions) out += r + "\n";
  return out;
}

std::vector<std::string> sbml_errors(const std::string &path) {
  std::vector<std::string> errors;
  std::unique_ptr<SBMLDocument> doc(readSBMLFromFile(path.c_str()));
  if (!doc) return {"unreadable"};
  // Runs libSBML's consistency checks, which add their findings to the same error log read below.
  doc->checkConsistency();
  for (unsigned i = 0; i < doc->getNumErrors(); ++i) {
    const SBMLError *e = doc->getError(i);
    // Severities below error, such as warnings, are dropped.
    if (e->getSeverity() < LIBSBML_SEV_ERROR) continue;
    const std::string message = e->getMessage();
    if (message.find("mainsubstract") != std::string::npos ||
        message.find("mainproduct") != std::string::npos)
      continue;
    errors.push_back(std::to_string(e->getErrorId()) + ": " + message);
  }
  return errors;
}
