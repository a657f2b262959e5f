// The equivalent variants of a formula: closures of the rewrite rules and the final list that the
// implementation search walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "formula/give_up.h"
#include "formula/operator.h"

// The most equivalent forms a formula may have, and the most forms any closure may hold while it is
// built. The forms grow factorially with the width of an AND or OR node, and the editor waits for the
// answer, so a formula past this is refused rather than worked out.
constexpr std::size_t kMaxEquivalentForms = 100000;
// The most operators the variants may hold together. Every variant is a whole tree, built and then
// searched, so a long formula with a few foldable negations costs its length times its forms: this keeps
// the answer within a second or two and the variants within a few hundred megabytes.
constexpr std::uint64_t kMaxVariantOperators = 2000000;
// What a formula refused by these bounds reports.
extern const char *const kFormulaTooComplex;  // past kMaxEquivalentForms
extern const char *const kFormulaTooLarge;    // past kMaxVariantOperators
// What a build given up answers.
extern const char *const kFormulaGivenUp;

// Each closure answers false, and leaves `out` empty, when it would hold more than `limit` forms, or
// when given up (polled at every form it takes).
// De Morgan, distribution and factoring, applied to trees of fewer than 12 nodes.
bool expandVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms,
                    const GiveUp *giveUp = nullptr);
// Two-operand splits of wide AND and OR nodes; only trees without wide nodes are kept.
bool splitVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms,
                   const GiveUp *giveUp = nullptr);
// Folds of a negated operand into ANDNOT and ORNOT; only trees without wide nodes are kept.
bool foldVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms,
                  const GiveUp *giveUp = nullptr);

// Every variant of the formula, in ascending canonical text. Simplifies `root` in place; the caller
// keeps `root` and owns the returned trees. A refused formula gets no variant, and *refusal (when
// given) says why; otherwise it is set to null. Refused: a formula whose variants would pass `limit`,
// or one of whose closures would grow past that many forms (kFormulaTooComplex); one whose variants
// would hold more than `operatorLimit` operators together (kFormulaTooLarge); one deeper than
// kMaxFormulaDepth (kFormulaTooDeep), before anything recurses into it. Closures too large, and the
// variants' operators, are judged from the trees' shapes before they are built. A build given up stops
// at its next form and answers no variant (kFormulaGivenUp).
VariantMap formulaVariants(Operator &root, const char **refusal = nullptr,
                           std::size_t limit = kMaxEquivalentForms,
                           std::uint64_t operatorLimit = kMaxVariantOperators,
                           const GiveUp *giveUp = nullptr);

void deleteVariants(VariantMap &map);

// Diagnostic run over a fixed formula, printed on standard output.
void formulaSelfTest();
