#include "formula/form_creator.h"

#include <gtest/gtest.h>

#include <random>

#include "tree_util.h"

using treeutil::dump;

namespace {

struct ParseCase {
  const char *text;
  const char *tree;       // in operand order; "" for the empty group
  const char *variables;  // the names collected, joined by "|"
};

std::string barJoined(const std::set<std::string> &names) {
  std::string s;
  for (const auto &n : names) s += (s.empty() ? "" : "|") + n;
  return s;
}

void expectParses(const ParseCase &c) {
  FormCreator creator;
  std::unique_ptr<Operator> t = creator.parse(c.text);
  ASSERT_TRUE(t) << c.text;
  if (*c.tree == '\0') {
    EXPECT_EQ(t->type, kGroup) << c.text;
    EXPECT_TRUE(t->children.empty()) << c.text;
  } else {
    EXPECT_EQ(dump(*t), c.tree) << c.text;
  }
  EXPECT_EQ(barJoined(creator.variables), c.variables) << c.text;
}

// Every node below a parsed root has its parent set, no group survives and no operator is left
// without operands; the one exception is the empty group of a text without names.
void expectWellFormed(const Operator &op, const Operator *parent, const std::string &text) {
  EXPECT_EQ(op.parent, parent) << text;
  EXPECT_NE(op.type, kGroup) << text;
  if (op.type != kVariable) {
    EXPECT_FALSE(op.children.empty()) << text;
  }
  if (op.type == kNot) {
    EXPECT_EQ(op.children.size(), 1u) << text;
  }
  for (const auto &c : op.children) expectWellFormed(*c, &op, text);
}

}  // namespace

TEST(FormCreator, ReadsLeftToRightWithoutPrecedence) {
  const ParseCase cases[] = {
      {"!a.b", "AND(NOT(a),b)", "a|b"},
      {"!(a+b)", "NOT(OR(a,b))", "a|b"},
      {"!!a", "NOT(NOT(a))", "a"},
      {"(a+b).c", "AND(OR(a,b),c)", "a|b|c"},
      {"a+(b.c)", "OR(a,AND(b,c))", "a|b|c"},
      {"a+b.c", "AND(OR(a,b),c)", "a|b|c"},
      {"a.b+c", "OR(AND(a,b),c)", "a|b|c"},
      {"a.b.c", "AND(a,b,c)", "a|b|c"},
      {"a+b+c", "OR(a,b,c)", "a|b|c"},
      {"a+b+c.d", "AND(OR(a,b,c),d)", "a|b|c|d"},
      {"a + b", "OR(a,b)", "a|b"},
      {" a\t+\tb ", "OR(a,b)", "a|b"},
      {"a+true", "OR(a,true)", "a|true"},
      {"a.a", "AND(a,a)", "a"},
      {"(a)", "a", "a"},
      {"((a))", "a", "a"},
      {"a b", "a", "a|b"},
      {"a.b c", "AND(a,b,c)", "a|b|c"},
      {"a*b-c", "a", "a|b|c"},
      {"Glc6P.ATP2", "AND(Glc6P,ATP2)", "ATP2|Glc6P"},
      {"!(a.b)+!c", "OR(NOT(AND(a,b)),NOT(c))", "a|b|c"},
  };
  for (const ParseCase &c : cases) expectParses(c);
}

TEST(FormCreator, QuotedNames) {
  const ParseCase cases[] = {
      {"'Glc-6P'+x", "OR(Glc-6P,x)", "Glc-6P|x"},
      {"\"Glc-6P\"+x", "OR(Glc-6P,x)", "Glc-6P|x"},
      {"'a b'.c", "AND(a b,c)", "a b|c"},
      {"'a\".b", "AND(a,b)", "a|b"},  // a quote of either kind ends the name
      {"' -x'", "x", "x"},            // the name starts at its first letter or digit
      {"'x.(y)'", "x.(y)", "x.(y)"},
  };
  for (const ParseCase &c : cases) expectParses(c);
}

TEST(FormCreator, MalformedTextsGiveADefinedTree) {
  const ParseCase cases[] = {
      // No name at all: the empty group.
      {"", "", ""},
      {"   ", "", ""},
      {"()", "", ""},
      {"(())", "", ""},
      {"!", "", ""},
      {"!()", "", ""},
      {"+", "", ""},
      {".+!", "", ""},
      {"''", "", ""},
      // An unclosed quote runs to the end of the text.
      {"'abc", "abc", "abc"},
      {"x+'ab c", "OR(x,ab c)", "ab c|x"},
      // Letters right after a closing quote start a name of their own.
      {"'abc'de", "abc", "abc|de"},
      {"'abc'de+x", "OR(abc,de,x)", "abc|de|x"},
      // A ")" without "(" is ignored.
      {")a", "a", "a"},
      {"a)+b", "OR(a,b)", "a|b"},
      {"a))).b", "AND(a,b)", "a|b"},
      // Open parentheses and negations are closed at the end.
      {"a.(b+c", "AND(a,OR(b,c))", "a|b|c"},
      {"a.((b", "AND(a,b)", "a|b"},
      {"!(a+b", "NOT(OR(a,b))", "a|b"},
      // A "!" or "()" without operand adds nothing; an operator with nothing before it only names
      // the node's operator.
      {"a.!", "AND(a)", "a"},
      {"a.()", "AND(a)", "a"},
      {"(!).a", "AND(a)", "a"},
      {"+a", "OR(a)", "a"},
      {".+a", "OR(a)", "a"},
      {"a+", "OR(a)", "a"},
      // Bytes from 0x80 up are no name characters outside quotes, and kept inside them.
      {"a\xe9z", "a", "a|z"},
      {"'a\xe9z'", "a\xe9z", "a\xe9z"},
  };
  for (const ParseCase &c : cases) expectParses(c);
}

TEST(FormCreator, VariablesAccumulateOverParses) {
  FormCreator creator;
  creator.parse("a.b");
  creator.parse("c");
  EXPECT_EQ(barJoined(creator.variables), "a|b|c");
}

TEST(FormCreator, RandomTextsGiveWellFormedTrees) {
  std::mt19937 rng(2024);
  const char alphabet[] = "ab1()+.!' \"\t*\xc3";
  for (int k = 0; k < 20000; ++k) {
    std::string text;
    const int len = static_cast<int>(rng() % 24);
    for (int i = 0; i < len; ++i) text += alphabet[rng() % (sizeof alphabet - 1)];
    FormCreator creator;
    std::unique_ptr<Operator> t = creator.parse(text);
    ASSERT_TRUE(t);
    if (t->type == kGroup) {
      EXPECT_TRUE(t->children.empty()) << text;
      continue;
    }
    expectWellFormed(*t, nullptr, text);
    std::set<std::string> used;
    treeutil::collectVariables(*t, used);
    for (const auto &n : used) EXPECT_TRUE(creator.variables.count(n)) << text;
  }
}
