#include "formula/variants.h"

#include <cstdio>
#include <set>

#include "formula/form_creator.h"

namespace {

using Rule = void (*)(const Operator *, const Operator *, const VariantMap &, VariantMap &);

// Takes the waiting tree with the smallest text, rewrites it, and files it as finished until no tree
// waits.
void closure(std::unique_ptr<Operator> tree, VariantMap &out, const Rule *rules, std::size_t count,
             int nodeLimit) {
  tree->simplify();
  VariantMap work;
  std::string text = tree->canonicalText();
  work.emplace(std::move(text), std::move(tree));
  while (!work.empty()) {
    auto it = work.begin();
    const Operator *t = it->second.get();
    if (nodeLimit <= 0 || t->nodeCount() < nodeLimit)
      for (std::size_t r = 0; r < count; ++r) rules[r](t, t, out, work);
    auto entry = work.extract(it);
    out[entry.key()] = std::move(entry.mapped());
  }
}

void dropStartAndWide(const std::string &startText, VariantMap &out) {
  out.erase(startText);
  for (auto it = out.begin(); it != out.end();) {
    if (it->second->maxArity() >= 3)
      it = out.erase(it);
    else
      ++it;
  }
}

}  // namespace

void expandVariants(std::unique_ptr<Operator> tree, VariantMap &out) {
  static const Rule rules[] = {&Operator::distributeRule, &Operator::factorRule, &Operator::deMorganRule};
  closure(std::move(tree), out, rules, 3, 12);
}

void splitVariants(std::unique_ptr<Operator> tree, VariantMap &out) {
  static const Rule rules[] = {&Operator::splitRule};
  tree->simplify();
  const std::string start = tree->canonicalText();
  closure(std::move(tree), out, rules, 1, 0);
  dropStartAndWide(start, out);
}

void foldVariants(std::unique_ptr<Operator> tree, VariantMap &out) {
  static const Rule rules[] = {&Operator::foldNotRule};
  tree->simplify();
  // Folding never narrows a node, so a wide tree yields only wide folds, which are all dropped.
  if (tree->maxArity() >= 3) return;
  const std::string start = tree->canonicalText();
  closure(std::move(tree), out, rules, 1, 0);
  dropStartAndWide(start, out);
}

VariantMap formulaVariants(Operator &root) {
  root.simplify();
  operatorsCreated = 0;
  operatorsDestroyed = 0;

  VariantMap expanded;
  expandVariants(root.clone(), expanded);
  expanded[root.canonicalText()] = root.clone();

  // A split tree simplifies back into the wide tree it was split from, and folding never narrows a
  // node, so its folds would all be dropped: only the expansion trees are folded.
  VariantMap split;
  std::set<std::string> fromSplits;
  for (auto &e : expanded) {
    const bool wide = e.second->maxArity() > 2;
    std::unique_ptr<Operator> copy = wide ? e.second->clone() : nullptr;
    split[e.first] = std::move(e.second);
    fromSplits.erase(e.first);
    if (!wide) continue;
    VariantMap splits;
    splitVariants(std::move(copy), splits);
    for (auto &s : splits)
      if (split.emplace(s.first, std::move(s.second)).second) fromSplits.insert(s.first);
  }
  expanded.clear();

  VariantMap result;
  for (auto &e : split) {
    if (!fromSplits.count(e.first)) {
      VariantMap folds;
      foldVariants(e.second->clone(), folds);
      for (auto &f : folds) result.emplace(f.first, std::move(f.second));
    }
    result[e.first] = std::move(e.second);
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
