// The five rewrite rules. Every rewrite works on a copy of the whole tree, so the tree a rule is given
// never changes and every copy is a complete variant of its own.
#include <map>
#include <set>
#include <vector>

#include "formula/operator.h"

namespace {

// Adds an unsimplified copy. A text already finished or waiting stands for the same tree (these rules
// rewrite deterministically), so it is not queued again: that would only redo finished work.
void addUnsimplified(std::unique_ptr<Operator> copy, const VariantMap &out, VariantMap &work) {
  std::string text = copy->canonicalText();
  const auto at = work.lower_bound(text);
  if ((at != work.end() && at->first == text) || out.count(text)) return;
  work.emplace_hint(at, std::move(text), std::move(copy));
}

// Adds a simplified copy to the work map when neither map knows its text yet.
void addIfNew(std::unique_ptr<Operator> copy, const VariantMap &out, VariantMap &work) {
  copy->simplify();
  addUnsimplified(std::move(copy), out, work);
}

std::unique_ptr<Operator> notOf(std::unique_ptr<Operator> x) {
  auto n = std::make_unique<Operator>(Operator::NotTag{});
  n->addChild(std::move(x));
  return n;
}

std::unique_ptr<Operator> copyTree(const Operator *node, const Operator *root, Operator **nodeCopy) {
  *nodeCopy = nullptr;
  return root->clone(node, nodeCopy);
}

void deMorganAt(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work) {
  const std::size_t n = node->children.size();
  if (n < 2) return;
  std::vector<std::string> texts;
  for (const auto &c : node->children) texts.push_back(c->canonicalText());
  std::set<std::string> taken;
  for (std::size_t i = 0; i < n; ++i) {
    taken.insert(texts[i]);
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || taken.count(texts[j])) continue;
      Operator *nc = nullptr;
      std::unique_ptr<Operator> copy = copyTree(node, root, &nc);
      // Take out the higher position first so the lower one stays where it was.
      std::unique_ptr<Operator> gi, gj;
      if (i > j) {
        gi = nc->takeChild(i);
        gj = nc->takeChild(j);
      } else {
        gj = nc->takeChild(j);
        gi = nc->takeChild(i);
      }
      const std::int32_t dualType = node->type == kOr ? kAnd : node->type == kAnd ? kOr : kGroup;
      auto dual = std::make_unique<Operator>(dualType);
      dual->addChild(notOf(std::move(gj)));
      dual->addChild(notOf(std::move(gi)));
      nc->addChild(notOf(std::move(dual)));
      addIfNew(std::move(copy), out, work);
    }
  }
}

void distributeAt(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work) {
  if (node->type != kAnd) return;
  std::vector<const Operator *> others;
  bool wide = false;
  for (const auto &c : node->children) {
    if (c->type == kAnd) continue;
    others.push_back(c.get());
    if (c->children.size() >= 2) wide = true;
  }
  if (others.size() < 2 || !wide) return;
  for (const Operator *p : others) {
    if (p->type != kOr) continue;
    Operator *nc = nullptr;
    std::unique_ptr<Operator> copy = copyTree(node, root, &nc);
    nc->deleteChildren();
    nc->type = kOr;
    for (const auto &g : p->children) {
      auto term = std::make_unique<Operator>(kAnd);
      term->addChild(g->clone());
      for (const Operator *q : others)
        if (q != p) term->addChild(q->clone());
      nc->addChild(std::move(term));
    }
    addIfNew(std::move(copy), out, work);
  }
}

// The first operand of an AND member with the given text, or null.
const Operator *operandWithText(const Operator *member, const std::string &t) {
  for (const auto &g : member->children)
    if (g->canonicalText() == t) return g.get();
  return nullptr;
}

void factorAt(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work) {
  if (node->type != kOr) return;
  std::vector<const Operator *> members;
  bool wide = false;
  for (const auto &c : node->children) {
    if (c->type == kOr) continue;
    members.push_back(c.get());
    if (c->children.size() >= 2) wide = true;
  }
  if (members.size() < 2 || !wide) return;
  std::map<std::string, int> counts;
  for (const Operator *m : members)
    if (m->type == kAnd)
      for (const auto &g : m->children) ++counts[g->canonicalText()];
  for (const auto &entry : counts) {
    if (entry.second < 2) continue;
    const std::string &t = entry.first;
    Operator *nc = nullptr;
    std::unique_ptr<Operator> copy = copyTree(node, root, &nc);
    nc->deleteChildren();
    auto alternatives = std::make_unique<Operator>(kOr);
    const Operator *factor = nullptr;
    for (const Operator *m : members) {
      const Operator *f = m->type == kAnd ? operandWithText(m, t) : nullptr;
      if (!f) {
        nc->addChild(m->clone());
        continue;
      }
      if (!factor) factor = f;
      auto rest = std::make_unique<Operator>(kAnd);
      for (const auto &g : m->children)
        if (g.get() != f) rest->addChild(g->clone());
      alternatives->addChild(std::move(rest));
    }
    auto product = std::make_unique<Operator>(kAnd);
    product->addChild(factor->clone());
    product->addChild(std::move(alternatives));
    nc->addChild(std::move(product));
    addIfNew(std::move(copy), out, work);
  }
}

void foldNotAt(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work) {
  if (!node->foldable()) return;
  Operator *nc = nullptr;
  std::unique_ptr<Operator> copy = copyTree(node, root, &nc);
  nc->foldNot();
  addUnsimplified(std::move(copy), out, work);
}

// One copy per operand c of the wide node: c, then a node of the same type holding the others. A
// remainder that is still wide is split when the closure takes that copy, so every chain is made once.
void splitAt(const Operator *node, const Operator *root, const VariantMap &out, VariantMap &work) {
  const std::size_t n = node->children.size();
  for (std::size_t i = 0; i < n; ++i) {
    Operator *nc = nullptr;
    std::unique_ptr<Operator> copy = copyTree(node, root, &nc);
    std::unique_ptr<Operator> c = nc->takeChild(i);
    auto rest = std::make_unique<Operator>(nc->type);
    for (auto &g : nc->children) {
      g->parent = rest.get();
      rest->children.push_back(std::move(g));
    }
    nc->children.clear();
    nc->addChild(std::move(c));
    nc->addChild(std::move(rest));
    addUnsimplified(std::move(copy), out, work);
  }
}

}  // namespace

namespace {

// Calls at for every node of the tree in preorder, on a stack of our own: one frame per level would not
// fit a deep tree.
template <typename At>
void preorder(const Operator *root, At at) {
  std::vector<const Operator *> pending{root};
  while (!pending.empty()) {
    const Operator *node = pending.back();
    pending.pop_back();
    at(node);
    for (std::size_t i = node->children.size(); i-- > 0;) pending.push_back(node->children[i].get());
  }
}

}  // namespace

void Operator::deMorganRule(const Operator *node, const Operator *root, const VariantMap &out,
                            VariantMap &work) {
  preorder(node, [&](const Operator *at) { deMorganAt(at, root, out, work); });
}

void Operator::distributeRule(const Operator *node, const Operator *root, const VariantMap &out,
                              VariantMap &work) {
  preorder(node, [&](const Operator *at) { distributeAt(at, root, out, work); });
}

void Operator::factorRule(const Operator *node, const Operator *root, const VariantMap &out,
                          VariantMap &work) {
  preorder(node, [&](const Operator *at) { factorAt(at, root, out, work); });
}

bool Operator::foldable() const {
  if (children.size() != 2 || (type != kAnd && type != kOr)) return false;
  const bool firstNot = children[0]->type == kNot, secondNot = children[1]->type == kNot;
  return firstNot != secondNot && children[firstNot ? 0 : 1]->children.size() == 1;
}

void Operator::foldNot() {
  std::unique_ptr<Operator> neg = takeChild(children[0]->type == kNot ? 0 : 1);
  addChild(neg->takeChild(0));
  type = type == kAnd ? kAndNot : kOrNot;
}

void Operator::foldNotRule(const Operator *node, const Operator *root, const VariantMap &out,
                           VariantMap &work) {
  preorder(node, [&](const Operator *at) { foldNotAt(at, root, out, work); });
}

void Operator::splitRule(const Operator *node, const Operator *root, const VariantMap &out,
                         VariantMap &work) {
  // Down to the first wide node in preorder.
  while (node && node->children.size() < 3) {
    const Operator *next = nullptr;
    for (const auto &c : node->children)
      if (c->hasWideNode()) {
        next = c.get();
        break;
      }
    node = next;
  }
  if (node) splitAt(node, root, out, work);
}
