/*
 * Tests the Implementation record: how computeThresholds spreads a threshold pair backwards from
 * the output over producing reactions, how storeText keeps handed-out C strings alive, and what
 * logicSbmlWriter writes into text and, on request, into a file. Each test builds its reactions
 * through Network, which keeps the Reaction objects alive while the Implementation points at them.
 * The writer tests compare against a golden file and an SBML checker, and compute thresholds
 * before writing when the text must show them.
 */
#include "formula/implementation.h"

#include <gtest/gtest.h>

#include <memory>

#include "formula/logic_sbml_writer.h"
#include "formula_test_util.h"

namespace {

// Reaction records and an implementation over them, as the search would assemble them.
struct Network {
  // unique_ptr keeps each Reaction at a fixed address while records grows, so the raw pointers in
  // impl.reactions stay valid.
  std::vector<std::unique_ptr<Reaction>> records;
  Implementation impl;

  // Appends a record and registers it with the implementation: its pointer, its name, and its
  // substrates and products as species. Enzymes and inhibitors are not added here.
  Reaction &add(const std::string &name, std::vector<std::string> substrates,
                std::vector<std::string> products) {
    auto r = std::make_unique<Reaction>();
    r->name = name;
    r->substrates = std::move(substrates);
    r->products = std::move(products);
    records.push_back(std::move(r));
    impl.reactions.push_back(records.back().get());
    impl.reactionNames.insert(name);
    for (const auto &s : records.back()->substrates) impl.species.insert(s);
    for (const auto &s : records.back()->products) impl.species.insert(s);
    return *records.back();
  }
};

std::string pairs(const Implementation &impl) {
  std::ostringstream s;
  // Writes each entry as name=s1/s2 followed by a space, in the container's iteration order.
  for (const auto &t : impl.thresholds) s << t.first << "=" << t.second.s1 << "/" << t.second.s2 << " ";
  return s.str();
}

}  // namespace

TEST(Thresholds, WorkBackwardsFromTheOutput) {
  struct Case {
    const char *what;
    std::vector<std::vector<std::vector<std::string>>> reactions;  // substrates, products
    const char *expected;
  };
  const Case cases[] = {
      {"one producer with two substrates", {{{"a", "b"}, {"c"}}}, "a=50/500 b=50/500 c=50/500 "},
      {"two producers share the first threshold",
       {{{"a"}, {"c"}}, {{"b"}, {"c"}}},
       "a=25/500 b=25/500 c=50/500 "},
      {"a chain",
       {{{"b"}, {"c"}}, {{"a1"}, {"b"}}, {{"a2"}, {"b"}}},
       "a1=25/500 a2=25/500 b=50/500 c=50/500 "},
      // r1 is used at c's level and is no producer of x later; b keeps 50 rather than x's 25.
      {"each reaction once",
       {{{"b"}, {"c", "x"}}, {{"x"}, {"b"}}, {{"y"}, {"b"}}},
       "b=50/500 c=50/500 x=25/500 y=25/500 "},
      // a gets 50 at the first level and 25 at the second: the later level wins.
      {"a later level overwrites",
       {{{"a", "b"}, {"c"}}, {{"a"}, {"b"}}, {{"z"}, {"b"}}},
       "a=25/500 b=50/500 c=50/500 z=25/500 "},
      // The output's pair is read before its producers overwrite it: b gets 50/2, not 25/2.
      {"a producer consuming its product",
       {{{"a", "c"}, {"c"}}, {{"b"}, {"c"}}},
       "a=25/500 b=25/500 c=25/500 "},
      {"no producer of the output", {{{"c"}, {"d"}}}, "c=50/500 "},
      {"no reactions", {}, "c=50/500 "},
      {"a third of the threshold",
       {{{"a"}, {"c"}}, {{"b"}, {"c"}}, {{"d"}, {"c"}}},
       "a=16.6667/500 b=16.6667/500 c=50/500 d=16.6667/500 "},
  };
  for (const Case &c : cases) {
    Network n;
    n.impl.output = "c";
    int k = 0;
    // Reactions are named r1, r2, ... in table order; the first list holds the substrates, the
    // second the products.
    for (const auto &r : c.reactions) n.add("r" + std::to_string(++k), r[0], r[1]);
    // Running it a second time must give the same pairs, so computeThresholds recomputes from
    // scratch rather than dividing values already stored. With three producers of c, each
    // substrate gets 50/3, shown as 16.6667.
    n.impl.computeThresholds(50.0, 500.0);
    EXPECT_EQ(pairs(n.impl), c.expected) << c.what;
    n.impl.computeThresholds(50.0, 500.0);
    EXPECT_EQ(pairs(n.impl), c.expected) << c.what << " (twice)";
  }
  Network n;
  n.impl.output = "c";
  n.add("r1", {"a"}, {"c"});
  n.impl.computeThresholds(50.0, 500.0);
  // A second call with other values replaces every pair, and leaves no trace of 50/500.
  n.impl.computeThresholds(10.0, 20.0);
  EXPECT_EQ(pairs(n.impl), "a=10/20 c=10/20 ");
}

TEST(ImplementationText, TextsHandedOutStayValid) {
  Implementation impl;
  // A pointer handed out by storeText must keep reading its text after later stores. Storing a
  // text equal to an earlier one gives back the earlier pointer, while text follows the latest
  // store.
  impl.storeText("first");
  const char *first = impl.textPointer;
  impl.storeText("second");
  EXPECT_STREQ(first, "first");
  EXPECT_STREQ(impl.textPointer, "second");
  impl.storeText(std::string("first"));
  EXPECT_EQ(impl.textPointer, first);
  EXPECT_EQ(impl.text, "first");
}

namespace {

// Species a, B, A and an enzyme and an inhibitor whose names need escaping, with every role.
void fillRolesNetwork(Network &n) {
  Reaction &r1 = n.add("r1", {"A", "B"}, {"a"});
  r1.kineticType = "RANDOM_SEQ";
  r1.coefficients = {{"A", "1 mM"}, {"B", "2 mM"}, {"a", "3"}};
  r1.enzymes = {"E"};
  r1.inhibitors = {"I"};
  Reaction &r2 = n.add("r2", {"a"}, {"B", "C"});
  r2.reversible = true;
  r2.enzymes = {"K<2>&\"x\""};
  // The enzymes and inhibitors are added to the species by hand, since add() inserts only
  // substrates and products. The second enzyme's name holds <, &, and " so the writer must escape
  // it.
  for (const Reaction *r : {&r1, &r2})
    for (const auto *names : {&r->enzymes, &r->inhibitors})
      n.impl.species.insert(names->begin(), names->end());
  n.impl.inputs = {"A", "I"};
  n.impl.output = "a";
  n.impl.necessary = {"A", "C"};
  n.impl.absent = {"B"};
}

}  // namespace

TEST(ImplementationSbml, GoldenTextWithRolesAndThresholds) {
  Network n;
  fillRolesNetwork(n);
  // Rendering into impl.text without writing a file; logicSbmlWriter is called again after
  // computeThresholds, because the text only reflects the state at the time of the call.
  logicSbmlWriter(n.impl, 0, false);
  // Before any thresholds are computed the pairs read 0 and 0.
  EXPECT_NE(n.impl.text.find("<plexa:thresholds s1=\"0\" s2=\"0\" />"), std::string::npos);
  n.impl.computeThresholds(50.0, 500.0);
  logicSbmlWriter(n.impl, 0, false);
  EXPECT_EQ(n.impl.text, readFile(dataFile("roles.golden.xml")));
  // textPointer must point at the stored text itself.
  EXPECT_STREQ(n.impl.textPointer, n.impl.text.c_str());
  EXPECT_EQ(sbmlProblems(n.impl.text), "");
}

TEST(ImplementationSbml, ReactionWithoutModifiersKeepsItsEmptyList) {
  Network n;
  n.add("r1", {"a"}, {"b"});
  n.impl.output = "b";
  logicSbmlWriter(n.impl, 0, false);
  // A reaction with neither enzymes nor inhibitors still writes an empty listOfModifiers element.
  EXPECT_NE(n.impl.text.find("<listOfModifiers>\n</listOfModifiers>\n</reaction>\n"), std::string::npos);
  // The coefficient of a species without one is empty.
  EXPECT_NE(n.impl.text.find("<plexa:kinetics cc=\"\" />"), std::string::npos);
}

TEST(ImplementationSbml, WritesTheFileOnRequest) {
  ScratchDir dir;
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The file is written into the current directory, so the test moves into the scratch directory
  // and back before comparing.
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  Network n;
  fillRolesNetwork(n);
  // With the file flag set, the number 7 names the file reseau_7.xml, and the file holds exactly
  // the text left in impl.text.
  logicSbmlWriter(n.impl, 7, true);
  const std::string written = readFile(dir.file("reseau_7.xml"));
  ASSERT_EQ(chdir(cwd), 0);
  EXPECT_EQ(written, n.impl.text);
}
