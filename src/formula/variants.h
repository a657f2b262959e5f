// The equivalent variants of a formula: closures of the rewrite rules and the final list that the
// implementation search walks.
#pragma once

#include <cstddef>
#include <memory>

#include "formula/operator.h"

// The most equivalent forms a formula may have, and the most forms any closure may hold while it is
// built. The forms grow factorially with the width of an AND or OR node, and the editor waits for the
// answer, so a formula past this is refused rather than worked out.
constexpr std::size_t kMaxEquivalentForms = 100000;
// What a refused formula reports.
extern const char *const kFormulaTooComplex;

// Each closure answers false, and leaves `out` empty, when it would hold more than `limit` forms.
// De Morgan, distribution and factoring, applied to trees of fewer than 12 nodes.
bool expandVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms);
// Two-operand splits of wide AND and OR nodes; only trees without wide nodes are kept.
bool splitVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms);
// Folds of a negated operand into ANDNOT and ORNOT; only trees without wide nodes are kept.
bool foldVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit = kMaxEquivalentForms);

// Every variant of the formula, in ascending canonical text. Simplifies `root` in place; the caller
// keeps `root` and owns the returned trees. A formula whose variants would pass `limit`, or one of
// whose closures would grow past that many forms, gets no variant and sets *tooComplex (when given);
// the closures that would be too large are recognised by their size before they are built. So does a
// formula deeper than kMaxFormulaDepth, before anything recurses into it.
VariantMap formulaVariants(Operator &root, bool *tooComplex = nullptr,
                           std::size_t limit = kMaxEquivalentForms);

void deleteVariants(VariantMap &map);

// Diagnostic run over a fixed formula, printed on standard output.
void formulaSelfTest();
