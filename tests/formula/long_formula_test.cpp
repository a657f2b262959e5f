// Long and deep formulas: the builder simplifies a deep tree as it does a shallow one, answers every
// formula up to the bound on depth, every walk of its tree within the stack (of a sanitizer build too),
// and refuses a deeper one with its message, never with a crash. How long they take is the benchmark's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formula/form_creator.h"
#include "formula/formula_builder.h"
#include "formula/operator.h"
#include "formula/variants.h"

namespace {

// a+(b.(a+(b.( ... inner)))), levels operators deep above inner.
std::string nested(int levels, const std::string &inner) {
  std::string f;
  for (int i = 0; i < levels; ++i) f += i % 2 ? "b.(" : "a+(";
  return f + inner + std::string(static_cast<std::size_t>(levels), ')');
}

std::string simplified(const std::string &formula, bool *changed = nullptr) {
  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse(formula);
  const bool c = tree->simplify();
  if (changed) *changed = c;
  return tree->canonicalText();
}

// What the builder says of the formula, with no gate database: "" when it searched.
std::string refusal(const std::string &formula, const std::string &base = "", int found = 0) {
  testing::internal::CaptureStdout();
  ImplementationSet *set = buildImplementations(base.c_str(), formula.c_str(), "p");
  testing::internal::GetCapturedStdout();
  const std::string said = implementationRefusal(set);
  EXPECT_EQ(implementationCount(set), found);
  freeImplementations(set);
  return said;
}

}  // namespace

TEST(LongFormulas, DeepTreesSimplifyAsShallowOnesDo) {
  // Nothing to simplify, however deep.
  bool changed = true;
  const std::string chain = nested(8000, "c");
  FormCreator creator;
  EXPECT_EQ(simplified(chain, &changed), creator.parse(chain)->canonicalText());
  EXPECT_FALSE(changed);
  // Absorption at the bottom reaches the top: a+(a.c) is a, then b.a under a+ is absorbed, and so on
  // up every level.
  EXPECT_EQ(simplified(nested(8000, "a+(a.c)")), "a");
  EXPECT_EQ(simplified(nested(7999, "a+(a.c)")), "a");
  // Negations cancel in pairs; a chain of one operator flattens into one node.
  EXPECT_EQ(simplified(std::string(8000, '!') + "a"), "a");
  EXPECT_EQ(simplified(std::string(8001, '!') + "a"), "!a");
  std::string ands;
  for (int i = 0; i < 8000; ++i) ands += "x.(";
  EXPECT_EQ(simplified(ands + "z" + std::string(8000, ')')), "( x . z )");
}

TEST(LongFormulas, TheBuilderAnswersUpToTheBoundOnDepthAndRefusesPastIt) {
  ASSERT_STREQ(kFormulaTooDeep, "formula too deep: more than 8192 nested operators");
  const int bound = kMaxFormulaDepth;
  // Operators nested one in another: the formula field's longest and/or terms are as deep as the bound.
  const struct {
    const char *shape;
    std::string at, past;
  } cases[] = {
      {"and/or terms", nested(bound, "c"), nested(bound + 1, "c")},
      {"negations of a product", std::string(static_cast<std::size_t>(bound - 1), '!') + "(a.b)",
       std::string(static_cast<std::size_t>(bound), '!') + "(a.b)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.shape);
    FormCreator creator;
    EXPECT_EQ(formulaDepth(*creator.parse(c.at)), bound);
    EXPECT_EQ(refusal(c.at), "");
    EXPECT_EQ(refusal(c.past), kFormulaTooDeep);
    // The variants refuse it too, for the library's callers that do not ask the builder.
    std::unique_ptr<Operator> tree = creator.parse(c.past);
    const char *why = nullptr;
    EXPECT_TRUE(formulaVariants(*tree, &why).empty());
    EXPECT_EQ(why, kFormulaTooDeep);
  }
  // Gates that feed each other in a cycle (p = a+Y, Y = b.X, X = a+Y, and c gives X and Y): the search
  // asks whether every level of the terms can be made, down to the bottom.
  const std::string cycle = std::string(TEST_DATA_DIR) + "/deep_cycle";
  EXPECT_EQ(refusal(nested(3, "c"), cycle, 1), "");
  EXPECT_EQ(refusal(nested(bound, "c"), cycle), "");
  // The formula field's longest nested and/or terms.
  const std::string longest = nested(8191, "c");
  ASSERT_LE(longest.size(), 32767u);
  EXPECT_EQ(refusal(longest), "");
  FormCreator creator;
  EXPECT_EQ(formulaDepth(*creator.parse("a")), 0);
  EXPECT_EQ(formulaDepth(*creator.parse("!a.b")), 2);
}

TEST(LongFormulas, SeventyThousandNestedNegationsAreRefusedNotACrash) {
  std::string negated_products, parenthesised;
  for (int i = 0; i < 35000; ++i) negated_products += "!(a.";
  negated_products += "b" + std::string(35000, ')');
  for (int i = 0; i < 70000; ++i) parenthesised += "!(";
  parenthesised += "a" + std::string(70000, ')');
  const std::string formulas[] = {std::string(70000, '!') + "a", std::string(70000, '!') + "a.b",
                                  parenthesised, negated_products};
  for (const std::string &formula : formulas) {
    SCOPED_TRACE(formula.substr(0, 12) + "... " + std::to_string(formula.size()) + " characters");
    EXPECT_EQ(refusal(formula), kFormulaTooDeep);
  }
}
