/*
 * Tests Operator, the formula tree: its canonical text, its simplification, cloning, counting and
 * removing nodes, conversion to a sum of products, and the gate type names. Trees come either from
 * FormCreator's parser or from the treeutil builders. dump shows their raw child order, and
 * truthTable over a, b, c, d checks that a rewrite keeps the formula's meaning.
 */
#include "formula/operator.h"

#include <gtest/gtest.h>

#include <functional>

#include "formula/form_creator.h"
#include "tree_util.h"

using treeutil::And;
using treeutil::dump;
using treeutil::N;
using treeutil::Not;
using treeutil::Or;
using treeutil::truthTable;
using treeutil::V;

namespace {

std::unique_ptr<Operator> parsed(const std::string &text) {
  FormCreator creator;
  return creator.parse(text);
}

}  // namespace

// Canonical text sorts operands by their own texts, so the operand order in the tree does not
// show. kAndNot, kNotAnd and kOrNot, kNotOr share one spelling, and a YES joins its operands with
// no separator.
TEST(OperatorText, CanonicalTextTable) {
  struct Case {
    std::unique_ptr<Operator> tree;
    const char *text;
  };
  Case cases[] = {
      {parsed("a.b+c"), "( ( a . b ) + c )"},
      {Not(Or(V("b"), V("a"))), "!( a + b )"},
      {N(kGroup, V("a"), V("b")), "?( a ? b )"},
      {N(kAndNot, V("b"), V("a")), "( a !.! b )"},
      {N(kAndNot, V("a"), V("b")), "( a !.! b )"},
      {N(kNotAnd, V("a"), V("b")), "( a !.! b )"},
      {N(kOrNot, V("b"), V("a")), "( a !+! b )"},
      {N(kNotOr, V("a"), V("b")), "( a !+! b )"},
      {N(kOr3, V("c"), V("a"), V("b")), "( a 3+3 b 3+3 c )"},
      {N(kAnd3, V("c"), V("a"), V("b")), "( a 3.3 b 3.3 c )"},
      {N(kYes, V("b"), V("a")), "( ab )"},
      {N(kAnd), "(  )"},
      {Not(Not(V("a"))), "!!a"},
      {V("true"), "true"},
      {parsed("a+a"), "( a + a )"},
      // "!" sorts before "(", which sorts before letters and digits; a prefix sorts first.
      {Or(V("b"), And(V("y"), V("x")), Not(V("z")), V("ab"), V("a")), "( !z + ( x . y ) + a + ab + b )"},
      // Byte order: upper-case letters before lower-case ones.
      {Or(V("a"), V("B")), "( B + a )"},
      // A NOT writes "!" before each of its operand texts.
      {N(kNot, V("b"), V("a")), "!a!b"},
  };
  // dump prints the tree's actual child order next to the failure, which canonicalText hides.
  for (const Case &c : cases) EXPECT_EQ(c.tree->canonicalText(), c.text) << dump(*c.tree);
}

TEST(OperatorSimplify, SimplificationTable) {
  struct Case {
    const char *formula;
    const char *text;
  };
  const Case cases[] = {
      {"a+b.a", "a"},
      {"a.(b+a)", "a"},
      {"a+!a+b", "true"},
      {"a.!a", "false"},
      {"!!a", "a"},
      {"!(true)", "false"},
      {"!false", "true"},
      {"a+false", "a"},
      {"a.true", "a"},
      {"a+a", "a"},
      {"a+true", "true"},
      {"a.false", "false"},
      {"(a+b).!(a+b)", "false"},
      {"(a+b).(a+b+c)", "( a + b )"},
      {"a.b+a.b.c", "( a . b . c )"},  // read left to right: (a.b+a).b.c
      // Flattening reaches every level before absorption compares operands.
      {"c+(x+(c+d))", "( c + d + x )"},
      {"c.(x.(c.d))", "( c . d . x )"},
      {"!!!a", "!a"},
      {"(a.b).(c.d)", "( a . b . c . d )"},
  };
  // Each formula is parsed fresh, simplified once, and compared on canonical text, so the results
  // do not depend on the order of operands in the tree.
  for (const Case &c : cases) {
    std::unique_ptr<Operator> t = parsed(c.formula);
    t->simplify();
    EXPECT_EQ(t->canonicalText(), c.text) << c.formula;
  }
}

TEST(OperatorSimplify, FlattenedOperandsMoveToTheEnd) {
  std::unique_ptr<Operator> t = And(And(V("a"), V("b")), V("c"));
  EXPECT_TRUE(t->simplify());
  // The inner AND's operands move to the end after the operands that stay, and each is re-parented
  // to the outer node.
  EXPECT_EQ(dump(*t), "AND(c,a,b)");
  EXPECT_EQ(t->canonicalText(), "( a . b . c )");
  for (const auto &c : t->children) EXPECT_EQ(c->parent, t.get());
  // A second pass finds nothing left to do and reports false, so simplify's result tells whether
  // the tree changed.
  EXPECT_FALSE(t->simplify());
}

TEST(OperatorSimplify, SingleOperandNodeTakesTheOperandsPlace) {
  std::unique_ptr<Operator> t = And(Or(V("x"), Not(V("y"))));
  Operator *root = t.get();
  EXPECT_TRUE(t->simplify());
  // The root object stays the same: the lone operand's contents move into it rather than replacing
  // the pointer, and its children are re-parented to the root.
  EXPECT_EQ(t.get(), root);
  EXPECT_EQ(dump(*t), "OR(x,NOT(y))");
  EXPECT_EQ(t->children[1]->parent, root);

  std::unique_ptr<Operator> v = Or(V("x"));
  v->simplify();
  // A node left with only a variable becomes that variable, with no children.
  EXPECT_EQ(v->type, kVariable);
  EXPECT_EQ(v->name, "x");
  EXPECT_TRUE(v->children.empty());
}

TEST(OperatorSimplify, OfTwoEqualOperandsTheLaterIsKept) {
  std::unique_ptr<Operator> t = Or(V("a"), V("a"), V("b"));
  Operator *second = t->children[1].get();
  t->simplify();
  ASSERT_EQ(t->children.size(), 2u);
  // After removing the duplicate, the first child is the object that was second, so the earlier
  // copy is dropped.
  EXPECT_EQ(t->children[0].get(), second);
}

TEST(OperatorSimplify, LeftoverConstantsAndEmptyNodesEndThePasses) {
  // A constant under a node other than AND, OR and NOT stays where it is.
  std::unique_ptr<Operator> g = N(kGroup, V("true"), V("a"));
  // false: nothing under the group changes, so simplify reports no change.
  EXPECT_FALSE(g->simplify());
  EXPECT_EQ(g->canonicalText(), "?( a ? true )");
  // An AND of constants "true" is left without operands.
  std::unique_ptr<Operator> t = And(V("true"), V("true"));
  EXPECT_TRUE(t->simplify());
  EXPECT_EQ(t->canonicalText(), "(  )");
  // A NOT with no operand is left alone and reports no change.
  std::unique_ptr<Operator> n = N(kNot);
  EXPECT_FALSE(n->simplify());
}

TEST(OperatorSimplify, KeepsTheTruthTable) {
  const std::vector<std::string> vars = {"a", "b", "c", "d"};
  for (const char *f : {"a.b+!a.c", "(a+b).(!a+c).(b+!c)", "!(a.!b)+!(c+!d).a", "a.!b+!a.b+a.b",
                        "!(!(a+b).!(c.d))", "(a+!a).b", "a.b.c+a.b+a"}) {
    std::unique_ptr<Operator> t = parsed(f);
    const std::vector<bool> before = truthTable(*t, vars);
    t->simplify();
    EXPECT_EQ(truthTable(*t, vars), before) << f;
  }
}

TEST(OperatorCopy, CloneFindsTheCopyOfTheChosenNode) {
  std::unique_ptr<Operator> t = Or(V("a"), And(V("b"), Not(V("c"))));
  t->children[1]->index = 3;
  t->children[1]->removed = 1;
  const Operator *chosen = t->children[1]->children[1].get();
  Operator *out = nullptr;
  // clone writes into out the copy of chosen, found by position: the NOT under the AND.
  std::unique_ptr<Operator> copy = t->clone(chosen, &out);
  EXPECT_EQ(dump(*copy), dump(*t));
  ASSERT_NE(out, nullptr);
  EXPECT_NE(out, chosen);
  EXPECT_EQ(out, copy->children[1]->children[1].get());
  EXPECT_EQ(out->parent, copy->children[1].get());
  // The copy does not carry index and removed; they return to -1 and 0.
  EXPECT_EQ(copy->children[1]->index, -1);
  EXPECT_EQ(copy->children[1]->removed, 0);

  Operator *untouched = reinterpret_cast<Operator *>(0x1);
  // With no chosen node, out is never written, so the sentinel is only compared, never read
  // through.
  std::unique_ptr<Operator> plain = t->clone(nullptr, &untouched);
  EXPECT_EQ(untouched, reinterpret_cast<Operator *>(0x1));
}

TEST(OperatorCopy, CountsAndDeletion) {
  std::unique_ptr<Operator> v = V("x");
  EXPECT_EQ(v->nodeCount(), 1);
  EXPECT_EQ(v->maxArity(), 0);
  std::unique_ptr<Operator> t = Or(V("a"), And(V("b"), V("c"), Not(V("d"))));
  // Every node counts, variables included: OR, a, AND, b, c, NOT, d make 7. maxArity is the AND's
  // 3.
  EXPECT_EQ(t->nodeCount(), 7);
  EXPECT_EQ(t->maxArity(), 3);

  const int destroyed = operatorsDestroyed;
  const int created = operatorsCreated;
  std::unique_ptr<Operator> copy = t->clone();
  // operatorsCreated and operatorsDestroyed are global counters, read as differences so that
  // earlier tests do not matter.
  EXPECT_EQ(operatorsCreated - created, 7);
  copy->deleteChildren();
  EXPECT_TRUE(copy->children.empty());
  copy.reset();
  // deleteChildren destroys the 6 nodes below the root and reset destroys the root, 7 in all.
  EXPECT_EQ(operatorsDestroyed - destroyed, 7);
}

TEST(OperatorCopy, RemoveChildDetachesEveryOccurrence) {
  std::unique_ptr<Operator> t = And(V("a"), V("b"));
  Operator *b = t->children[1].get();
  std::unique_ptr<Operator> taken = t->removeChild(b);
  // removeChild hands back ownership of the detached node and clears its parent, leaving the other
  // operand in place.
  EXPECT_EQ(taken.get(), b);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(dump(*t), "AND(a)");
}

TEST(OperatorSumOfProducts, GivesAnOrOfAndsWithTheSameTruthTable) {
  const std::vector<std::string> vars = {"a", "b", "c", "d"};
  for (const char *f : {"(a+b).(c+d)", "!(a.b)+c", "!(a+!b).(c+!d)", "(a+b).!(c.!d)"}) {
    std::unique_ptr<Operator> t = parsed(f);
    const std::vector<bool> before = truthTable(*t, vars);
    t->toSumOfProducts();
    EXPECT_EQ(truthTable(*t, vars), before) << f;
    // Negations reach the variables and no OR stands below an AND.
    std::function<void(const Operator &, bool)> check = [&](const Operator &op, bool underAnd) {
      if (op.type == kNot) {
        EXPECT_EQ(op.children.at(0)->type, kVariable) << f;
      }
      if (underAnd) {
        EXPECT_NE(op.type, kOr) << f;
      }
      // Once any AND has been passed on the way down, no OR may appear anywhere below it.
      for (const auto &c : op.children) check(*c, underAnd || op.type == kAnd);
    };
    check(*t, false);
  }
}

TEST(OperatorNames, GateTypeNamesByTypeCode) {
  const char *expected[] = {"UNKNOW", "AND",   "OR",  "NOT",  "ANDNOT", "NOTAND",
                            "ORNOT",  "NOTOR", "OR3", "AND3", "YES"};
  // gateTypeNames is indexed by type code 0 to 10.
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(gateTypeNames[i], expected[i]);
}
