#include "formula/growner.h"

#include <gtest/gtest.h>

#include <functional>

#include "formula/form_creator.h"
#include "formula/variants.h"
#include "formula_test_util.h"

namespace {

struct Search {
  Lib_v1 library;
  std::vector<std::unique_ptr<Implementation>> found;

  // The implementations as their reaction names, "|" between implementations.
  std::string names() const {
    std::string s;
    for (const auto &impl : found) {
      if (!s.empty()) s += " | ";
      std::string n;
      for (const auto &r : impl->reactionNames) n += (n.empty() ? "" : ",") + r;
      s += n;
    }
    return s;
  }
};

std::unique_ptr<Search> search(const std::string &database, const std::string &formula,
                               const std::string &output) {
  auto s = std::make_unique<Search>();
  testing::internal::CaptureStdout();
  s->library.load(database.empty() ? std::string() : dataFile(database));
  testing::internal::GetCapturedStdout();
  FormCreator creator;
  std::unique_ptr<Operator> tree = creator.parse(formula);
  VariantMap variants = formulaVariants(*tree);
  Growner growner;
  growner.inputs = creator.variables;
  s->found = growner.search(s->library, variants, output);
  for (const auto &v : variants) {
    std::function<void(const Operator &)> emptyStacks = [&](const Operator &op) {
      EXPECT_TRUE(op.gateStack.empty());
      for (const auto &c : op.children) emptyStacks(*c);
    };
    emptyStacks(*v.second);
  }
  EXPECT_TRUE(growner.chosen.empty());
  EXPECT_TRUE(growner.idle());
  return s;
}

}  // namespace

TEST(Growner, SearchTable) {
  struct Case {
    const char *database, *formula, *output, *found;
  };
  const Case cases[] = {
      // A single variable reaches another output only through pass-through gates; never itself, as no
      // gate producing a formula variable is chosen.
      {"search_pass_through.csv", "x", "y", "r1,r2"},
      {"search_pass_through.csv", "x", "x", ""},
      // A pass-through gate above an operator node: the AND gate produces the pass-through's input.
      {"search_pass_through.csv", "a.b", "p", "r4,r5"},
      {"search_pass_through.csv", "a.b", "", ""},
      // Two networks, in the order found.
      {"search_two_ands.csv", "a.b", "p", "r1 | r2"},
      {"search_two_ands.csv", "b.a", "p", "r1 | r2"},
      {"search_two_ands.csv", "a+b", "p", ""},
      // A three-input gate serves a three-operand node (through its six orderings, one network), and
      // never a two-operand node, whose third input nothing would feed.
      {"search_three_inputs.csv", "a.b.c", "p", "r1"},
      {"search_three_inputs.csv", "c.a.b", "p", "r1"},
      {"search_three_inputs.csv", "a.b", "p", ""},
      {"search_empty.csv", "a.b", "p", ""},
      // A pass-through gate from a species to itself is never chosen: it would ask for the same species
      // again without end.
      {"search_self_loop.csv", "a.b", "p", "r1"},
      {"search_self_loop.csv", "x", "m", "r2"},
      {"", "a.b", "p", ""},
  };
  for (const Case &c : cases) {
    auto s = search(c.database, c.formula, c.output);
    EXPECT_EQ(s->names(), c.found) << c.database << ": " << c.output << " = " << c.formula;
  }
}

TEST(Growner, KeepsTheLastOfEqualReactionSetsAndDropsSupersets) {
  auto s = search("search_same_reactions.csv", "a.b", "p");
  ASSERT_EQ(s->names(), "r1");
  const Implementation &impl = *s->found[0];
  // The second line's gate, found after the first one's.
  ASSERT_EQ(impl.gates.size(), 1u);
  EXPECT_NE(impl.gates[0]->line().find("ELNEC;1;n2;"), std::string::npos);
  EXPECT_EQ(impl.necessary, (std::set<std::string>{"n2"}));
  EXPECT_EQ(impl.inputs, (std::set<std::string>{"a", "b"}));
  EXPECT_EQ(impl.output, "p");
  EXPECT_EQ(impl.species, (std::set<std::string>{"E", "a", "b", "p"}));
}

TEST(Growner, OneReactionBlockPerReactionName) {
  auto s = search("search_shared_reaction.csv", "a", "p");
  ASSERT_EQ(s->names(), "r0,r1,r2");
  const Implementation &impl = *s->found[0];
  ASSERT_EQ(impl.gates.size(), 2u);
  EXPECT_LT(impl.gates[0]->serial, impl.gates[1]->serial);
  // The records follow the order the library made them: the first line's r1 and r0, then r2.
  std::string order;
  for (const Reaction *r : impl.reactions) order += r->name + " ";
  EXPECT_EQ(order, "r1 r0 r2 ");
  EXPECT_EQ(impl.species, (std::set<std::string>{"E0", "E1", "E2", "a", "p", "q", "u", "v"}));
}
