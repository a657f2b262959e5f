// The equivalent variants of a formula: closures of the rewrite rules and the final list that the
// implementation search walks.
#pragma once

#include <memory>

#include "formula/operator.h"

// De Morgan, distribution and factoring, applied to trees of fewer than 12 nodes.
void expandVariants(std::unique_ptr<Operator> tree, VariantMap &out);
// Two-operand splits of wide AND and OR nodes; only trees without wide nodes are kept.
void splitVariants(std::unique_ptr<Operator> tree, VariantMap &out);
// Folds of a negated operand into ANDNOT and ORNOT; only trees without wide nodes are kept.
void foldVariants(std::unique_ptr<Operator> tree, VariantMap &out);

// Every variant of the formula, in ascending canonical text. Simplifies `root` in place; the caller
// keeps `root` and owns the returned trees.
VariantMap formulaVariants(Operator &root);

void deleteVariants(VariantMap &map);

// Diagnostic run over a fixed formula, printed on standard output.
void formulaSelfTest();
