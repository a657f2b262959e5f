#include "formula/variants.h"

#include <cstdio>
#include <set>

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
             int nodeLimit, Keep keep, std::size_t limit) {
  tree->simplify();
  VariantMap work;
  std::string text = tree->canonicalText();
  work.emplace(std::move(text), std::move(tree));
  while (!work.empty()) {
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
    out[entry.key()] = std::move(entry.mapped());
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

// Whether the closures of the expansion trees would stay within the limit, judged from the trees'
// shapes before any of them is built.
bool closuresFit(const VariantMap &expanded, std::size_t limit) {
  const std::uint64_t cap = static_cast<std::uint64_t>(limit) + 1;
  // Split trees, once flattened, give back the tree they were split from, so the splits of two
  // expansion trees never share a text and their numbers add up; groups are never flattened.
  std::uint64_t splitTrees = expanded.size();
  bool groups = false;
  for (const auto &e : expanded) {
    const Operator &t = *e.second;
    groups = groups || holdsGroup(t);
    const bool wide = t.hasWideNode();
    const ClosureSize size = wide ? splitClosureSize(t, cap) : foldClosureSize(t, cap);
    if (size.forms > limit) return false;
    if (wide) splitTrees += size.kept;
  }
  return groups || splitTrees <= limit;
}

}  // namespace

const char *const kFormulaTooComplex = "formula too complex: more than 100000 equivalent forms";

bool expandVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit) {
  static const Rule rules[] = {&Operator::distributeRule, &Operator::factorRule, &Operator::deMorganRule};
  return closure(std::move(tree), out, rules, 3, 12, Keep::All, limit);
}

bool splitVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit) {
  static const Rule rules[] = {&Operator::splitRule};
  tree->simplify();
  const std::string start = tree->canonicalText();
  if (!closure(std::move(tree), out, rules, 1, 0, Keep::Narrow, limit)) return false;
  dropStartAndWide(start, out);
  return true;
}

bool foldVariants(std::unique_ptr<Operator> tree, VariantMap &out, std::size_t limit) {
  static const Rule rules[] = {&Operator::foldNotRule};
  tree->simplify();
  // Folding never narrows a node, so a wide tree yields only wide folds, which are all dropped.
  if (tree->hasWideNode()) return true;
  const std::string start = tree->canonicalText();
  if (!closure(std::move(tree), out, rules, 1, 0, Keep::Narrow, limit)) return false;
  dropStartAndWide(start, out);
  return true;
}

VariantMap formulaVariants(Operator &root, bool *tooComplex, std::size_t limit) {
  if (tooComplex) *tooComplex = false;
  auto refuse = [tooComplex]() {
    if (tooComplex) *tooComplex = true;
    return VariantMap();
  };
  // The walks below recurse once per level.
  if (formulaDepth(root) > kMaxFormulaDepth) return refuse();
  root.simplify();
  operatorsCreated = 0;
  operatorsDestroyed = 0;

  VariantMap expanded;
  if (!expandVariants(root.clone(), expanded, limit)) return refuse();
  expanded[root.canonicalText()] = root.clone();
  if (expanded.size() > limit || !closuresFit(expanded, limit)) return refuse();

  // A split tree simplifies back into the wide tree it was split from, and folding never narrows a
  // node, so its folds would all be dropped: only the expansion trees are folded.
  VariantMap split;
  std::set<std::string> fromSplits;
  for (auto &e : expanded) {
    const bool wide = e.second->hasWideNode();
    std::unique_ptr<Operator> copy = wide ? e.second->clone() : nullptr;
    split[e.first] = std::move(e.second);
    fromSplits.erase(e.first);
    if (!wide) continue;
    VariantMap splits;
    if (!splitVariants(std::move(copy), splits, limit)) return refuse();
    for (auto &s : splits)
      if (split.emplace(s.first, std::move(s.second)).second) fromSplits.insert(s.first);
    if (split.size() > limit) return refuse();
  }
  expanded.clear();

  VariantMap result;
  for (auto &e : split) {
    if (!fromSplits.count(e.first)) {
      VariantMap folds;
      if (!foldVariants(e.second->clone(), folds, limit)) return refuse();
      for (auto &f : folds) result.emplace(f.first, std::move(f.second));
    }
    result[e.first] = std::move(e.second);
    if (result.size() > limit) return refuse();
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
