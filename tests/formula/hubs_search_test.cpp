// The search over the gate database of the generated hubs network of 30 reactions, whose species
// nearly all meet through two shared metabolites (4448 gates, pass-through gates between most pairs of
// species): what it finds, formula by formula, and how it stops past its bound of gate choices (every
// gate it weighs, its look-ahead's included) or when given up from another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "formula/form_creator.h"
#include "formula/formula_builder.h"
#include "formula/growner.h"
#include "formula/implementation_set.h"
#include "formula/variants.h"
#include "formula_test_util.h"
#include "generated_database.h"

namespace {

// The implementation's reaction names in order, a blank between them.
std::string joinedNames(const Implementation &impl) {
  std::string names;
  for (const std::string &n : impl.reactionNames) names += (names.empty() ? "" : " ") + n;
  return names;
}

// One search of the formula into output, its library, variants and searcher kept for the test to read.
struct HubsSearch {
  HubsSearch(const std::string &base, const std::string &formula, const std::string &out) : output(out) {
    testing::internal::CaptureStdout();
    library.load(base + "_gates.csv");
    testing::internal::GetCapturedStdout();
    FormCreator creator;
    tree = creator.parse(formula);
    variants = formulaVariants(*tree);
    growner.inputs = creator.variables;
  }
  // Each implementation's reaction names, a blank between them.
  std::vector<std::string> run() {
    std::vector<std::string> names;
    for (const auto &impl : growner.search(library, variants, output)) names.push_back(joinedNames(*impl));
    EXPECT_TRUE(growner.idle()) << "the path is undone whatever ended the search";
    return names;
  }
  std::string output;
  Lib_v1 library;
  std::unique_ptr<Operator> tree;
  VariantMap variants;
  Growner growner;
};

struct Request {
  std::string output, formula;
  std::vector<std::string> implementations;  // each one's reaction names in order, a blank between
};

// Lines "OUTPUT = FORMULA: COUNT", each followed by COUNT lines of reaction names.
std::vector<Request> readTable(const std::string &path) {
  std::ifstream in(path);
  std::vector<Request> table;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find(" = "), colon = line.rfind(": ");
    if (equals == std::string::npos || colon == std::string::npos || colon < equals) {
      ADD_FAILURE() << "not a request: " << line;
      break;
    }
    Request r{line.substr(0, equals), line.substr(equals + 3, colon - equals - 3), {}};
    for (int n = std::stoi(line.substr(colon + 2)); n > 0 && std::getline(in, line); --n)
      r.implementations.push_back(line);
    table.push_back(r);
  }
  return table;
}

std::vector<std::string> implementationsOf(const std::string &base, const Request &r) {
  testing::internal::CaptureStdout();
  ImplementationSet *set = buildImplementations(base.c_str(), r.formula.c_str(), r.output.c_str());
  testing::internal::GetCapturedStdout();
  std::vector<std::string> found;
  for (const auto &impl : set->implementations) found.push_back(joinedNames(*impl));
  freeImplementations(set);
  return found;
}

}  // namespace

// The database, extracted once for the suite.
class SearchOnTheHubsNetwork : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir;
    base_ = new std::string(generatedDatabase(*dir_, NetworkShape::Hubs, 30));
  }
  static void TearDownTestSuite() {
    delete base_;
    delete dir_;
  }
  static const std::string &base() { return *base_; }

 private:
  static ScratchDir *dir_;
  static std::string *base_;
};
ScratchDir *SearchOnTheHubsNetwork::dir_ = nullptr;
std::string *SearchOnTheHubsNetwork::base_ = nullptr;

TEST_F(SearchOnTheHubsNetwork, FindsWhatTheWholeSearchFound) {
  const std::vector<Request> table = readTable(dataFile("hubs30_implementations.golden.txt"));
  ASSERT_GE(table.size(), 20u);
  for (const Request &r : table)
    EXPECT_EQ(implementationsOf(base(), r), r.implementations) << r.output << " = " << r.formula;
}

// A search that needs exactly its bound finishes with every implementation; under it, the search stops
// at the bound with what it had found by then, which grows with the bound. The bounds go up in small
// steps from nothing to what the search needs, and through the last few gates one at a time.
TEST_F(SearchOnTheHubsNetwork, StopsPastItsBoundOfGateChoices) {
  HubsSearch whole(base(), "ATP.NADH", "NAD");
  whole.growner.maxChoices = std::numeric_limits<std::uint64_t>::max();
  const std::vector<std::string> all = whole.run();
  ASSERT_EQ(whole.growner.end(), Growner::End::Finished);
  ASSERT_EQ(all.size(), 15u);
  const std::uint64_t needed = whole.growner.choices();
  // The look-ahead weighs hundreds of gates for each of the few it lets the search choose.
  ASSERT_GT(needed, 1000u);
  std::vector<std::uint64_t> bounds;
  for (std::uint64_t step = 0; step < 50; ++step) bounds.push_back(needed * step / 50);
  for (std::uint64_t bound = needed - 10; bound <= needed; ++bound) bounds.push_back(bound);
  std::size_t before = 0;
  bool part = false;  // a bound was met with some implementations found and others not yet
  for (const std::uint64_t bound : bounds) {
    SCOPED_TRACE(bound);
    HubsSearch bounded(base(), "ATP.NADH", "NAD");
    bounded.growner.maxChoices = bound;
    const std::vector<std::string> some = bounded.run();
    if (bound == needed) {
      EXPECT_EQ(bounded.growner.end(), Growner::End::Finished);
      EXPECT_EQ(some, all);
      break;
    }
    EXPECT_EQ(bounded.growner.end(), Growner::End::Stopped);
    // It weighed all it could: the next weight, at most a look-ahead's judgement, would have gone past it.
    EXPECT_LE(bounded.growner.choices(), bound);
    EXPECT_GT(bounded.growner.choices() + kOpenJudgementWeight, bound);
    EXPECT_GE(some.size(), before);
    before = some.size();
    part = part || (!some.empty() && some.size() < all.size());
    for (const std::string &names : some)
      EXPECT_NE(std::find(all.begin(), all.end(), names), all.end()) << names;
  }
  EXPECT_TRUE(part);
}

// As the editor asks: a species whose chains of pass-through gates into the output number in the
// millions, every one an implementation with the same reactions, is stopped at the builder's bound, or
// at a request's own, with the one implementation it found and the reason.
TEST_F(SearchOnTheHubsNetwork, ARunawayRequestIsStoppedWithWhatItFound) {
  struct Case {
    const char *formula, *output;
    std::uint64_t bound;
    const char *refusal;
  };
  const Case cases[] = {
      {"M000", "NAD", 0, "formula search stopped: more than 30000000 gate choices"},
      {"M000", "NAD", 20000, "formula search stopped: more than 20000 gate choices"},
      // Fewer chains than from M000 into NAD, still tens of millions of gates to weigh.
      {"M006", "ADP", 0, "formula search stopped: more than 30000000 gate choices"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.output) + " = " + c.formula);
    SearchLimits limits;
    limits.maxChoices = c.bound;
    ImplementationSet *set = buildImplementations(base().c_str(), c.formula, c.output, limits);
    EXPECT_STREQ(implementationRefusal(set), c.refusal);
    ASSERT_EQ(implementationCount(set), 1);
    EXPECT_NE(std::string(implementationNetwork(set, 0)).find("<listOfReactions>"), std::string::npos);
    freeImplementations(set);
  }
}

// Raised from another thread, the flag ends a search that would run for hours, and leaves the path undone.
TEST_F(SearchOnTheHubsNetwork, GivenUpFromAnotherThread) {
  HubsSearch runaway(base(), "M000", "NAD");
  runaway.growner.maxChoices = std::numeric_limits<std::uint64_t>::max();
  std::atomic<bool> cancel{false};
  runaway.growner.cancel = &cancel;
  std::atomic<bool> searching{false};
  std::thread worker([&] {
    searching = true;
    runaway.run();
  });
  while (!searching.load()) std::this_thread::yield();
  cancel = true;
  worker.join();
  EXPECT_EQ(runaway.growner.end(), Growner::End::Cancelled);
}
