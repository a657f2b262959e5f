#include "formula/variants.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "formula/form_creator.h"
#include "formula/variant_count.h"

namespace {

using Rule = void (*)(const Operator *, const Operator *, const VariantMap &, VariantMap &);

// What a closure hands out: every tree, or only the trees without a wide node (the start is dropped
// afterwards in that case too).
enum class Keep { All, Narrow };

// Takes the waiting tree with the smallest text, rewrites it, and files it as finished until no tree
// waits. A finished tree that will not be handed out keeps only its text, which is all the rules ask
// of it. Answers false, with `out` emptied, as soon as the closure holds more than `limit` forms.
bool closure(std::unique_ptr<Operator> tree, VariantMap &out, const Rule *rules, std::size_t count,
             int nodeLimit, Keep keep, std::size_t limit, const GiveUp *giveUp) {
  tree->simplify();
  VariantMap work;
  std::string text = tree->canonicalText();
  work.emplace(std::move(text), std::move(tree));
  while (!work.empty()) {
    if (giveUp && giveUp->raised(GiveUp::Stage::Variants)) {
      out.clear();
      return false;
    }
    auto it = work.begin();
    const Operator *t = it->second.get();
    if (nodeLimit <= 0 || t->nodeCount() < nodeLimit)
      for (std::size_t r = 0; r < count; ++r) rules[r](t, t, out, work);
    if (work.size() + out.size() > limit) {
      out.clear();
      return false;
    }
    auto entry = work.extract(it);
    if (keep == Keep::Narrow && entry.mapped()->hasWideNode()) entry.mapped().reset();
    const auto placed = out.insert(std::move(entry));
    if (!placed.inserted) placed.position->second = std::move(placed.node.mapped());
  }
  return true;
}

// The closure has already released the wide trees, keeping only their texts.
void dropStartAndWide(const std::string &startText, VariantMap &out) {
  out.erase(startText);
  for (auto it = out.begin(); it != out.end();) {
    if (!it->second)
      it = out.erase(it);
    else
      ++it;
  }
}

// The foldable nodes of the tree in preorder, walked on a stack of our own (a tree may be deep).
void collectFoldable(Operator &tree, std::vector<Operator *> &at) {
  std::vector<Operator *> pending{&tree};
  while (!pending.empty()) {
    Operator *node = pending.back();
    pending.pop_back();
    if (node->foldable()) at.push_back(node);
    for (std::size_t i = node->children.size(); i-- > 0;) pending.push_back(node->children[i].get());
  }
}

// Operators in the tree once its wide nodes are split into chains of two-operand nodes.
std::uint64_t narrowOperators(const Operator &t) {
  std::uint64_t n = 1;
  if (t.children.size() > 2) n += t.children.size() - 2;
  for (const auto &c : t.children) n += narrowOperators(*c);
  return n;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b, std::uint64_t cap) {
  return a >= cap || b >= cap - a ? cap : a + b;
}

// What the closures of the expansion trees would make, judged from the trees' shapes before any of
// them is built.
struct Outlook {
  bool formsFit = true;  // every closure, and the split trees together, within the limit on forms
  // The operators of every tree handed out, which are built and searched side by side; an upper
  // bound, which stops at operatorCap.
  std::uint64_t operators = 0;
};

Outlook closuresOutlook(const VariantMap &expanded, std::size_t limit, std::uint64_t operatorCap) {
  const std::uint64_t cap = static_cast<std::uint64_t>(limit) + 1;
  Outlook outlook;
  // Split trees, once flattened, give back the tree they were split from, so the splits of two
  // expansion trees never share a text and their numbers add up; groups are never flattened.
  std::uint64_t splitTrees = expanded.size();
  bool groups = false;
  for (const auto &e : expanded) {
    const Operator &t = *e.second;
    groups = groups || holdsGroup(t);
    const bool wide = t.hasWideNode();
    const ClosureSize size = wide ? splitClosureSize(t, cap) : foldClosureSize(t, cap);
    if (size.forms > limit) {
      outlook.formsFit = false;
      return outlook;
    }
    if (wide) splitTrees += size.kept;
    // The tree itself and what its closure hands out; each fold or split is at most as large as the
    // tree split into two-operand nodes.
    const std::uint64_t trees = 1 + size.kept, each = narrowOperators(t);
    outlook.operators = saturatingAdd(outlook.operators,
                                      each > operatorCap / trees ? operatorCap : trees * each, operatorCap);
  }
  outlook.formsFit = groups || splitTrees <= limit;
  return outlook;
}

}  // namespace

const char *const kFormulaTooComplex = "formula too complex: more than 100000 equivalent forms";
const char *const kFormulaTooLarge =
    "formula too complex: its equivalent forms would hold more than 2000000 operators";
const char *const kFormulaGivenUp = "formula search given up";

bool expandVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit,
                    const GiveUp *giveUp) {
  static const Rule rules[] = {&Operator::distributeRule, &Operator::factorRule, &Operator::deMorganRule};
  return closure(std::move(tree), out, rules, 3, 12, Keep::All, limit, giveUp);
}

bool splitVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit, const GiveUp *giveUp) {
  static const Rule rules[] = {&Operator::splitRule};
  tree->simplify();
  const std::string start = tree->canonicalText();
  if (!closure(std::move(tree), out, rules, 1, 0, Keep::Narrow, limit, giveUp)) return false;
  dropStartAndWide(start, out);
  return true;
}

bool foldVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit, const GiveUp *giveUp) {
  tree->simplify();
  // Folding never narrows a node, so a wide tree yields only wide folds, which are all dropped.
  if (tree->hasWideNode()) return true;
  // The closure of the fold rule holds one tree per subset of the foldable nodes, the tree itself
  // included. Folds at different nodes are independent, so each subset's tree is made directly, once,
  // rather than reached again from every tree one fold short of it.
  std::vector<Operator *> at;
  collectFoldable(*tree, at);
  const std::size_t foldable = at.size();
  if (foldable >= 63 || (std::uint64_t{1} << foldable) > limit) {
    out.clear();
    return false;
  }
  for (std::uint64_t subset = 1; subset < (std::uint64_t{1} << foldable); ++subset) {
    if (giveUp && giveUp->raised(GiveUp::Stage::Variants)) {
      out.clear();
      return false;
    }
    std::unique_ptr<Operator> copy = tree->clone();
    at.clear();
    collectFoldable(*copy, at);
    for (std::size_t i = 0; i < at.size(); ++i)
      if (subset >> i & 1) at[i]->foldNot();
    std::string text = copy->canonicalText();
    out.emplace(std::move(text), std::move(copy));
  }
  return true;
}

VariantMap formulaVariants(Operator &root, const char **refusal, std::size_t limit,
                           std::uint64_t operatorLimit, const GiveUp *giveUp) {
  if (refusal) *refusal = nullptr;
  // A closure that answers false was given up or grew too large.
  auto refuse = [refusal, giveUp](const char *why) {
    if (refusal) *refusal = giveUp && giveUp->up() ? kFormulaGivenUp : why;
    return VariantMap();
  };
  // The walks below recurse once per level.
  if (formulaDepth(root) > kMaxFormulaDepth) return refuse(kFormulaTooDeep);
  root.simplify();
  operatorsCreated = 0;
  operatorsDestroyed = 0;

  VariantMap expanded;
  if (!expandVariants(root.clone(), expanded, limit, giveUp)) return refuse(kFormulaTooComplex);
  expanded[root.canonicalText()] = root.clone();
  if (expanded.size() > limit) return refuse(kFormulaTooComplex);
  const Outlook outlook = closuresOutlook(expanded, limit, std::max(operatorLimit, operatorLimit + 1));
  if (!outlook.formsFit) return refuse(kFormulaTooComplex);
  if (outlook.operators > operatorLimit) return refuse(kFormulaTooLarge);

  // A split tree simplifies back into the wide tree it was split from, and folding never narrows a
  // node, so its folds would all be dropped: only the expansion trees are folded, and they are the ones
  // marked, a few where their splits are tens of thousands.
  std::set<std::string> expansions;
  VariantMap split;
  for (auto &e : expanded) {
    if (giveUp && giveUp->raised(GiveUp::Stage::Variants)) return refuse(kFormulaGivenUp);
    const bool wide = e.second->hasWideNode();
    std::unique_ptr<Operator> copy = wide ? e.second->clone() : nullptr;
    expansions.insert(e.first);
    split[e.first] = std::move(e.second);
    if (!wide) continue;
    VariantMap splits;
    if (!splitVariants(std::move(copy), splits, limit, giveUp)) return refuse(kFormulaTooComplex);
    // The trees move from map to map whole, text and all; a text already there keeps its tree.
    split.merge(splits);
    if (split.size() > limit) return refuse(kFormulaTooComplex);
  }
  expanded.clear();

  VariantMap result;
  while (!split.empty()) {
    if (giveUp && giveUp->raised(GiveUp::Stage::Variants)) return refuse(kFormulaGivenUp);
    auto e = split.extract(split.begin());
    if (expansions.count(e.key())) {
      VariantMap folds;
      if (!foldVariants(e.mapped()->clone(), folds, limit, giveUp)) return refuse(kFormulaTooComplex);
      result.merge(folds);
    }
    // The split trees come in ascending order: most go at the end. A text there already takes the tree
    // (a node not inserted stays with e).
    const auto placed = result.insert(result.end(), std::move(e));
    if (!e.empty()) placed->second = std::move(e.mapped());
    if (result.size() > limit) return refuse(kFormulaTooComplex);
  }
  return result;
}

void deleteVariants(VariantMap &map) { map.clear(); }

void formulaSelfTest() {
  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse("( a . b ) + ( c . ! d )");
  std::printf("Ec : %s\n", "( a . b ) + ( c . ! d )");
  std::printf("Nb Created   : %d\n", operatorsCreated);
  std::printf("Lu : %s\n", tree->canonicalText().c_str());
  tree->simplify();
  std::printf("fi : %s\n", tree->canonicalText().c_str());
  VariantMap folds;
  foldVariants(tree->clone(), folds);
  deleteVariants(folds);
  printOperatorCounters();
}
