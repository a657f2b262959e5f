/*
 * Runs a formula request. buildImplementations loads the gate library into a new set and hands it
 * to computeImplementations, which parses the formula, builds its variants, searches networks with
 * a Growner and writes one SBML text per implementation. The set carries the library, the
 * implementations and the refusal text that the query calls read back; implementationSbml rewrites
 * one text with new thresholds.
 */
#include "formula/formula_builder.h"

#include "formula/form_creator.h"
#include "formula/growner.h"
#include "formula/implementation_set.h"
#include "formula/logic_sbml_writer.h"
#include "formula/variants.h"

ImplementationSet *buildImplementations(const char *basePath, const char *formula, const char *output,
                                        const SearchLimits &limits) {
  auto set = std::make_unique<ImplementationSet>();
  set->library = std::make_unique<Lib_v1>();
  const GiveUp giveUp{limits.cancel, limits.polled, limits.pollData};
  // The library polls this local only while loading. The pointer is cleared right after, so it
  // never outlives giveUp.
  set->library->giveUp = &giveUp;
  set->library->load(std::string(basePath ? basePath : "") + "_gates.csv");
  set->library->giveUp = nullptr;
  // A load given up is not searched: the set has no implementations, only the refusal.
  if (giveUp.up()) {
    set->refusal = kFormulaGivenUp;
    return set.release();
  }
  computeImplementations(set.get(), formula, output, false, limits);
  return set.release();
}

void computeImplementations(ImplementationSet *set, const char *formula, const char *output, bool writeFiles,
                            const SearchLimits &limits) {
  std::string out = output ? output : "";
  // Quote characters are dropped from the output name, so "'X'" becomes X.
  std::string cleaned;
  for (char ch : out)
    if (ch != '\'' && ch != '"') cleaned += ch;

  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse(formula ? formula : "");
  // Cleared first, so a reused set never mixes the results of two formulas.
  set->implementations.clear();
  set->refusal.clear();
  // A text without any name is no formula.
  if (tree->type == kGroup && tree->children.empty()) return;
  const char *refusal = nullptr;
  const GiveUp giveUp{limits.cancel, limits.polled, limits.pollData};
  VariantMap variants = formulaVariants(*tree, &refusal, kMaxEquivalentForms, kMaxVariantOperators, &giveUp);
  if (refusal) {
    set->refusal = refusal;
    return;
  }
  Growner growner;
  growner.inputs = creator.variables;
  growner.cancel = limits.cancel;
  // A limit of 0 keeps the Growner's own bound.
  if (limits.maxChoices) growner.maxChoices = limits.maxChoices;
  set->implementations = growner.search(*set->library, variants, cleaned);
  // A cancelled search keeps its implementations but writes no texts.
  if (growner.end() == Growner::End::Cancelled) {
    // Its caller discards what it found: no text is written.
    set->refusal = kFormulaGivenUp;
    return;
  }
  if (growner.end() == Growner::End::Stopped)
    set->refusal =
        "formula search stopped: more than " + std::to_string(growner.maxChoices) + " gate choices";
  // Each text is written with its index in the list.
  for (std::size_t i = 0; i < set->implementations.size(); ++i)
    logicSbmlWriter(*set->implementations[i], static_cast<int>(i), writeFiles);
}

int implementationCount(const ImplementationSet *set) {
  return set ? static_cast<int>(set->implementations.size()) : 0;
}

const char *implementationRefusal(const ImplementationSet *set) { return set ? set->refusal.c_str() : ""; }

const char *implementationSbml(ImplementationSet *set, int index, double s1, double s2) {
  // An index out of range gives an empty text instead of failing.
  if (!set || index < 0 || static_cast<std::size_t>(index) >= set->implementations.size()) return "";
  Implementation &impl = *set->implementations[static_cast<std::size_t>(index)];
  // Each call recomputes the thresholds and rewrites this implementation's text.
  impl.computeThresholds(s1, s2);
  logicSbmlWriter(impl, index, false);
  return impl.textPointer;
}

const char *implementationNetwork(ImplementationSet *set, int index) {
  return implementationSbml(set, index, 50.0, 500.0);
}

std::string implementationSbmlString(ImplementationSet *set, int index, double s1, double s2) {
  return implementationSbml(set, index, s1, s2);
}

void freeImplementations(ImplementationSet *set) { delete set; }
