// Sizes of the split and fold closures of a tree, worked out from its shape alone. The split closure
// grows factorially with the width of a node, so a formula is judged by these sizes before any of its
// closures is built.
#pragma once

#include <cstdint>

#include "formula/operator.h"

struct ClosureSize {
  // Every distinct tree the closure holds once it has run: the starting tree, the trees on the way and
  // the ones it hands out.
  std::uint64_t forms = 0;
  // The trees it hands out: those left without a node of three or more operands, the start excluded.
  std::uint64_t kept = 0;
};

// Both sizes are exact for a simplified tree and saturate at cap (a value of cap means cap or more).
ClosureSize splitClosureSize(const Operator &tree, std::uint64_t cap);
ClosureSize foldClosureSize(const Operator &tree, std::uint64_t cap);

// Whether the tree holds a group node anywhere. Groups are never flattened, so split trees of two
// different groups can share a text and only the sizes of one closure at a time are exact.
bool holdsGroup(const Operator &tree);
