/*
 * Checks formulaVariants and its rewrite rules on small formulas: the exact variant texts in map
 * order, the operand roles a fold keeps, the size below which a tree is not expanded, and each
 * rule applied once at one node. Random formulas parsed by FormCreator are then compared against
 * the truth tables of tree_util, so every variant, split and fold has to compute the same function
 * as the formula. The folds must also be exactly the trees reached by applying foldNotRule again
 * and again until nothing new appears. Every VariantMap is keyed by canonical text, and
 * expectConsistent ties each key to the tree stored under it.
 */
#include "formula/variants.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "formula/form_creator.h"
#include "tree_util.h"

using treeutil::And;
using treeutil::dump;
using treeutil::Not;
using treeutil::Or;
using treeutil::truthTable;
using treeutil::V;

namespace {

// The texts come out in the map's own iteration order, which is the order the expected lists below
// are written in.
std::vector<std::string> keys(const VariantMap &m) {
  std::vector<std::string> k;
  for (const auto &e : m) k.push_back(e.first);
  return k;
}

VariantMap variantsOf(const std::string &formula) {
  FormCreator creator;
  std::unique_ptr<Operator> t = creator.parse(formula);
  return formulaVariants(*t);
}

// Every stored tree still has the text it is filed under, and its nodes know their parents.
void expectConsistent(const VariantMap &m) {
  // Walks down from a root: every child must name the node that holds it as its parent.
  std::function<void(const Operator &)> parents = [&](const Operator &op) {
    for (const auto &c : op.children) {
      EXPECT_EQ(c->parent, &op);
      parents(*c);
    }
  };
  for (const auto &e : m) {
    EXPECT_EQ(e.second->canonicalText(), e.first);
    // A stored variant is a root of its own, so its parent is null.
    EXPECT_EQ(e.second->parent, nullptr);
    parents(*e.second);
  }
}

}  // namespace

// The lists follow key order, so the texts starting with "!" come before those starting with "(".
// For a.b.c that gives 17 texts: De Morgan forms, three two-operand splits, folds and their
// combinations, and the wide form itself.
TEST(FormulaVariants, ExactListsInSearchOrder) {
  struct Case {
    const char *formula;
    std::vector<std::string> variants;
  };
  const Case cases[] = {
      {"a.b", {"!( !a + !b )", "( a . b )"}},
      {"a.!b", {"!( !a + b )", "!( a !+! b )", "( !b . a )", "( a !.! b )"}},
      {"a", {"a"}},
      {"!a", {"!a"}},
      {"a+!b", {"!( !a . b )", "!( a !.! b )", "( !b + a )", "( a !+! b )"}},
      {"a.b.c",
       {"!( !( a . b ) + !c )", "!( !( a . c ) + !b )", "!( !( b . c ) + !a )", "!( !a + !b + !c )",
        "!( !a + ( !b + !c ) )", "!( !b + ( !a + !c ) )", "!( !c + ( !a + !b ) )", "( !( !a + !b ) . c )",
        "( !( !a + !c ) . b )", "( !( !b + !c ) . a )", "( ( !a + !b ) !.! c )", "( ( !a + !c ) !.! b )",
        "( ( !b + !c ) !.! a )", "( ( a . b ) . c )", "( ( a . c ) . b )", "( ( b . c ) . a )",
        "( a . b . c )"}},
  };
  for (const Case &c : cases) {
    VariantMap m = variantsOf(c.formula);
    EXPECT_EQ(keys(m), c.variants) << c.formula;
    expectConsistent(m);
  }
}

// In a folded node operand order carries the meaning: a.!b folds to ANDNOT(a,b), which is a and
// not b, and !a+b folds to ORNOT(b,a), which is b or not a.
TEST(FormulaVariants, FoldsKeepTheOperandRoles) {
  VariantMap m = variantsOf("a.!b");
  EXPECT_EQ(dump(*m.at("( a !.! b )")), "ANDNOT(a,b)");
  EXPECT_EQ(dump(*m.at("!( a !+! b )")), "NOT(ORNOT(b,a))");
  VariantMap o = variantsOf("!a+b");
  EXPECT_EQ(dump(*o.at("( a !+! b )")), "ORNOT(b,a)");
}

TEST(FormulaVariants, TreesOfTwelveNodesAreNotExpanded) {
  // OR(AND(a, !b), AND(!c, OR(d, !e))): twelve nodes, two-operand nodes only.
  VariantMap m = variantsOf("(a.!b)+(!c.(d+!e))");
  // The tree and its seven folds.
  EXPECT_EQ(m.size(), 8u);
  // No De Morgan variant: every text starts with the OR.
  for (const auto &e : m) EXPECT_EQ(e.first.rfind("( ", 0), 0u) << e.first;
  // The three foldable nodes, d+!e, the AND with !c and a.!b, give 2^3 = 8 forms: the tree and
  // seven folds. This text is the one with all three folded.
  EXPECT_TRUE(m.count("( ( ( d !+! e ) !.! c ) + ( a !.! b ) )"));

  // A wide tree of twelve nodes keeps its splits but is not expanded either.
  VariantMap w = variantsOf("(a.!b)+(c.!d)+(e.f)");
  // No fold appears because the tree holds a wide OR, on which foldVariants makes nothing; only
  // the wide form and its three two-operand splits remain.
  EXPECT_EQ(keys(w), (std::vector<std::string>{
                         "( ( !b . a ) + ( !d . c ) + ( e . f ) )",
                         "( ( !b . a ) + ( ( !d . c ) + ( e . f ) ) )",
                         "( ( !d . c ) + ( ( !b . a ) + ( e . f ) ) )",
                         "( ( ( !b . a ) + ( !d . c ) ) + ( e . f ) )",
                     }));
}

// operatorsCreated is set high first, so a lower value afterwards shows that formulaVariants reset
// it. The caller's tree is simplified in place, from !!a+a.a to a.
TEST(FormulaVariants, ResetsTheInstanceCountersAndSimplifiesTheRoot) {
  FormCreator creator;
  std::unique_ptr<Operator> t = creator.parse("!!a+a.a");
  operatorsCreated = 1000;
  VariantMap m = formulaVariants(*t);
  EXPECT_LT(operatorsCreated, 1000);
  EXPECT_EQ(t->canonicalText(), "a");
  EXPECT_EQ(keys(m), std::vector<std::string>{"a"});
}

TEST(RewriteRules, EachRuleAtOneNode) {
  VariantMap none;
  {
    std::unique_ptr<Operator> t = And(V("a"), V("b"));
    VariantMap work;
    // Each rule takes the node to rewrite, the root holding it (here the same), the map of
    // finished texts and the work map, which receives the new trees.
    Operator::deMorganRule(t.get(), t.get(), none, work);
    EXPECT_EQ(keys(work), std::vector<std::string>{"!( !a + !b )"});
    EXPECT_EQ(dump(*t), "AND(a,b)");  // the given tree is never changed
  }
  {
    std::unique_ptr<Operator> t = And(Or(V("a"), V("b")), V("c"));
    VariantMap work;
    Operator::distributeRule(t.get(), t.get(), none, work);
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(dump(*work.begin()->second), "OR(AND(a,c),AND(b,c))");
  }
  {
    std::unique_ptr<Operator> t = Or(And(V("a"), V("b")), And(V("a"), V("c")));
    VariantMap work;
    Operator::factorRule(t.get(), t.get(), none, work);
    // a.b + a.c factors to the OR of the remaining operands ANDed with the common one: (b+c).a.
    EXPECT_EQ(keys(work), std::vector<std::string>{"( ( b + c ) . a )"});
  }
  {
    // An AND holding only the factor leaves an empty AND among the alternatives: a + a.b is a.
    std::unique_ptr<Operator> t = Or(And(V("a"), V("b")), And(V("a")));
    VariantMap work;
    Operator::factorRule(t.get(), t.get(), none, work);
    EXPECT_EQ(keys(work), std::vector<std::string>{"a"});
  }
  {
    std::unique_ptr<Operator> t = And(V("a"), Not(V("b")));
    VariantMap work;
    Operator::foldNotRule(t.get(), t.get(), none, work);
    ASSERT_EQ(work.size(), 1u);
    EXPECT_EQ(dump(*work.begin()->second), "ANDNOT(a,b)");
  }
  {
    // A text already finished is not made again.
    std::unique_ptr<Operator> t = And(V("a"), V("b"));
    VariantMap out;
    // Only the key is looked up, so the tree stored under it can be anything.
    out["!( !a + !b )"] = V("x");
    VariantMap work;
    Operator::deMorganRule(t.get(), t.get(), out, work);
    EXPECT_TRUE(work.empty());
  }
}

TEST(RewriteRules, SplitsAndFoldsKeepNoWideNode) {
  VariantMap three;
  splitVariants(And(V("a"), V("b"), V("c")), three);
  EXPECT_EQ(keys(three),
            (std::vector<std::string>{"( ( a . b ) . c )", "( ( a . c ) . b )", "( ( b . c ) . a )"}));
  // The canonical text sorts operands, but the tree itself puts the remaining name first and the
  // nested pair second.
  EXPECT_EQ(dump(*three.at("( ( b . c ) . a )")), "AND(a,AND(b,c))");

  VariantMap four;
  splitVariants(Or(V("a"), V("b"), V("c"), V("d")), four);
  EXPECT_EQ(four.size(), 12u);  // 4!/2 chains
  for (const auto &e : four) EXPECT_LE(e.second->maxArity(), 2) << e.first;

  // Two wide nodes: every combination of their chains.
  VariantMap two;
  // The inner OR of three gives 3 chains and the outer AND of three gives 3 more, so there are 3 ×
  // 3 = 9 combinations.
  splitVariants(And(Or(V("a"), V("b"), V("c")), V("d"), V("e")), two);
  EXPECT_EQ(two.size(), 9u);
  for (const auto &e : two) EXPECT_LE(e.second->maxArity(), 2) << e.first;

  // The starting tree is never among the results.
  VariantMap narrow;
  splitVariants(And(V("a"), V("b")), narrow);
  EXPECT_TRUE(narrow.empty());
  VariantMap folds;
  // Two foldable nodes give 2^2 = 4 subsets; the empty subset is the starting tree, which is left
  // out, so three results remain.
  foldVariants(Or(And(V("a"), Not(V("b"))), Not(V("c"))), folds);
  EXPECT_EQ(keys(folds), (std::vector<std::string>{"( !c + ( a !.! b ) )", "( ( !b . a ) !+! c )",
                                                   "( ( a !.! b ) !+! c )"}));
  VariantMap wideFolds;
  // A wide node blocks folding: an AND of three names with a negated operand yields nothing.
  foldVariants(And(V("a"), Not(V("b")), V("c")), wideFolds);
  EXPECT_TRUE(wideFolds.empty());
}

// A random formula text over up to five variables, with nested and negated groups.
std::string randomFormula(std::mt19937 &rng, int leaves) {
  static const char *names[] = {"a", "b", "c", "d", "e"};
  if (leaves <= 1) return std::string(rng() % 3 == 0 ? "!" : "") + names[rng() % 5];
  // With more than one leaf, the leaves are split at a random point, and the right side is
  // sometimes put in a group, negated one time in three.
  const int left = 1 + static_cast<int>(rng() % static_cast<unsigned>(leaves - 1));
  std::string l = randomFormula(rng, left), r = randomFormula(rng, leaves - left);
  if (rng() % 2) r = (rng() % 3 == 0 ? "!(" : "(") + r + ")";
  return l + (rng() % 2 ? "+" : ".") + r;
}

// Random formulas over up to five variables: every variant computes the formula, every split or
// fold result is binary, and no two variants share a text.
TEST(FormulaVariants, RandomFormulasKeepTheirTruthTable) {
  std::mt19937 rng(99);
  int checked = 0;
  for (int k = 0; k < 300; ++k) {
    const std::string text = randomFormula(rng, 1 + static_cast<int>(rng() % 7));
    FormCreator creator;
    std::unique_ptr<Operator> t = creator.parse(text);
    // creator.variables fixes which bit stands for which name; with at most five names the table
    // has at most 32 rows.
    std::vector<std::string> vars(creator.variables.begin(), creator.variables.end());
    const std::vector<bool> expected = truthTable(*t, vars);

    VariantMap m = formulaVariants(*t);
    ASSERT_FALSE(m.empty()) << text;
    // formulaVariants simplifies the given tree in place, so the tree must still compute the same
    // function afterwards.
    EXPECT_EQ(truthTable(*t, vars), expected) << text;
    std::set<std::string> texts;
    for (const auto &e : m) {
      EXPECT_EQ(truthTable(*e.second, vars), expected) << text << " variant " << e.first;
      EXPECT_TRUE(texts.insert(e.second->canonicalText()).second) << text << " " << e.first;
      ++checked;
    }

    VariantMap splits, folds;
    splitVariants(t->clone(), splits);
    foldVariants(t->clone(), folds);
    for (const VariantMap *binary : {&splits, &folds})
      for (const auto &e : *binary) {
        EXPECT_LE(e.second->maxArity(), 2) << text << " " << e.first;
        EXPECT_EQ(truthTable(*e.second, vars), expected) << text << " " << e.first;
        // A split or fold of a tree with no wide node must be among the variants; a tree with a
        // wide node may give splits that are not listed there.
        EXPECT_TRUE(m.count(e.first) || t->maxArity() > 2) << text << " " << e.first;
      }
  }
  // The total over all variants must pass 2000, so the random formulas cannot be nearly all
  // trivial.
  EXPECT_GT(checked, 2000);
}

// The folds are made subset by subset of the foldable nodes: they are the very trees, operands in the
// same order, that the fold rule reaches one fold at a time.
TEST(FormulaVariants, FoldsAreTheTreesTheFoldRuleReaches) {
  std::mt19937 rng(51);
  int checked = 0;
  for (int k = 0; k < 1000; ++k) {
    const std::string text = randomFormula(rng, 2 + static_cast<int>(rng() % 9));
    FormCreator creator;
    std::unique_ptr<Operator> t = creator.parse(text);
    t->simplify();
    // foldVariants gives nothing for a tree with a wide node, so only trees without one are
    // compared.
    if (t->hasWideNode()) continue;
    const std::string start = t->canonicalText();
    VariantMap reached, work;
    work.emplace(start, t->clone());
    // The loop is a worklist closure: take the first pending tree, let foldNotRule add every tree
    // one fold away that is neither reached nor pending, then move the tree to reached. It ends
    // once no new text appears.
    while (!work.empty()) {
      auto it = work.begin();
      Operator::foldNotRule(it->second.get(), it->second.get(), reached, work);
      reached.insert(work.extract(it));
    }
    // foldVariants leaves out the starting tree, so it is removed here as well.
    reached.erase(start);

    VariantMap folds;
    ASSERT_TRUE(foldVariants(t->clone(), folds)) << text;
    ASSERT_EQ(keys(folds), keys(reached)) << text;
    // Equal keys are not enough here: dump shows operand order, which the canonical text sorts
    // away.
    for (const auto &f : folds) EXPECT_EQ(dump(*f.second), dump(*reached.at(f.first))) << text;
    checked += !folds.empty();
  }
  EXPECT_GT(checked, 200);
}

TEST(FormulaVariants, SelfTestPrintsItsSteps) {
  testing::internal::CaptureStdout();
  formulaSelfTest();
  const std::string out = testing::internal::GetCapturedStdout();
  // Only the presence of these lines is checked, not their order or the rest of the output.
  EXPECT_NE(out.find("Lu : ( ( !d . c ) + ( a . b ) )\n"), std::string::npos) << out;
  EXPECT_NE(out.find("fi : ( ( !d . c ) + ( a . b ) )\n"), std::string::npos) << out;
  EXPECT_NE(out.find("M Restant : "), std::string::npos) << out;
}
