// The split closure rewrites the first wide node in preorder: each of its operands c in turn becomes
// the first operand of a two-operand node whose second operand, R, holds the others. The closure then
// goes on in preorder: c's own wide nodes first, then R, then what follows. Simplification leaves no
// two operands of one node with the same text, so every tree met on the way has a text of its own and
// the closure's size can be counted from the shape of the tree.
#include "formula/variant_count.h"

#include <algorithm>
#include <vector>

namespace {

// For one subtree: the trees its processing makes past its starting form, and its finished forms.
struct Counts {
  std::uint64_t made = 0;
  std::uint64_t done = 1;
};

class SplitCounter {
 public:
  explicit SplitCounter(std::uint64_t cap) : cap_(std::max<std::uint64_t>(cap, 1)) {}

  // Operands first, on a stack of our own: one frame per level would not fit a deep tree.
  Counts subtree(const Operator &x) {
    struct Pending {
      const Operator *node;
      std::vector<Counts> operands;
    };
    std::vector<Pending> pending;
    pending.push_back({&x, {}});
    Counts counts;
    while (!pending.empty()) {
      Pending &top = pending.back();
      if (top.operands.size() < top.node->children.size()) {
        const Operator *c = top.node->children[top.operands.size()].get();
        pending.push_back({c, {}});
        continue;
      }
      counts = top.operands.size() >= 3 ? wide(top.operands) : inOrder(top.operands, ~std::uint64_t{0});
      pending.pop_back();
      if (!pending.empty()) pending.back().operands.push_back(counts);
    }
    return counts;
  }

 private:
  std::uint64_t add(std::uint64_t a, std::uint64_t b) const { return std::min(cap_, a + b); }
  std::uint64_t mul(std::uint64_t a, std::uint64_t b) const {
    if (a == 0 || b == 0) return 0;
    return a > cap_ / b ? cap_ : std::min(cap_, a * b);
  }

  // Operands of a node that is not split, processed one after another.
  Counts inOrder(const std::vector<Counts> &operands, std::uint64_t mask) const {
    Counts n;
    for (std::size_t i = 0; i < operands.size(); ++i) {
      if (!((mask >> i) & 1u)) continue;
      n.made = add(n.made, mul(n.done, operands[i].made));
      n.done = mul(n.done, operands[i].done);
    }
    return n;
  }

  // A node of three or more operands. Its finished forms number at least k!/2, so a wide enough node
  // saturates without looking at its subsets.
  Counts wide(const std::vector<Counts> &operands) {
    const std::size_t k = operands.size();
    std::uint64_t chains = 1;
    for (std::size_t i = 3; i <= k && chains < cap_; ++i) chains = mul(chains, i);
    if (chains >= cap_ || k > 62) return {cap_, cap_};
    memo_.assign(std::size_t{1} << k, Counts{0, 0});
    known_.assign(std::size_t{1} << k, false);
    return remainder(operands, (std::uint64_t{1} << k) - 1);
  }

  // The node holding the operands of mask, in their order, when it is the R of a split (or the node
  // itself for the full mask).
  Counts remainder(const std::vector<Counts> &operands, std::uint64_t mask) {
    int size = 0;
    for (std::uint64_t m = mask; m; m &= m - 1) ++size;
    if (size < 3) return inOrder(operands, mask);
    if (known_[mask]) return memo_[mask];
    Counts n{0, 0};
    for (std::size_t i = 0; i < operands.size(); ++i) {
      if (!((mask >> i) & 1u)) continue;
      const Counts &c = operands[i];
      const Counts rest = remainder(operands, mask & ~(std::uint64_t{1} << i));
      // The split itself, then c's processing, then R's for every finished form of c.
      n.made = add(n.made, add(1, add(c.made, mul(c.done, rest.made))));
      n.done = add(n.done, mul(c.done, rest.done));
    }
    known_[mask] = true;
    memo_[mask] = n;
    return n;
  }

  std::uint64_t cap_;
  std::vector<Counts> memo_;
  std::vector<bool> known_;
};

int foldableNodes(const Operator &x) {
  int n = x.foldable() ? 1 : 0;
  for (const auto &c : x.children) n += foldableNodes(*c);
  return n;
}

}  // namespace

ClosureSize splitClosureSize(const Operator &tree, std::uint64_t cap) {
  SplitCounter counter(cap);
  const Counts n = counter.subtree(tree);
  ClosureSize size;
  size.forms = std::min(std::max<std::uint64_t>(cap, 1), n.made + 1);
  // Without a wide node the start is the only form, and it is not handed out.
  size.kept = n.made == 0 ? 0 : n.done;
  return size;
}

ClosureSize foldClosureSize(const Operator &tree, std::uint64_t cap) {
  ClosureSize size;
  // A wide tree's folds would all stay wide: its closure is never built.
  if (tree.hasWideNode()) return size;
  const int m = foldableNodes(tree);
  size.forms = m >= 63 ? cap : std::min(cap, std::uint64_t{1} << m);
  size.kept = size.forms - (size.forms < cap ? 1 : 0);
  return size;
}

bool holdsGroup(const Operator &tree) {
  if (tree.type == kGroup) return true;
  for (const auto &c : tree.children)
    if (holdsGroup(*c)) return true;
  return false;
}
