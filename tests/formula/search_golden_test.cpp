// The implementations the search finds over the gate database of the generated hubs network of 30
// reactions, whose species nearly all meet through two shared metabolites (4448 gates, pass-through
// gates between most pairs of species): for each formula, how many there are and each one's reaction
// names, in order. The table holds what the search found when it still walked every chain of gates.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "formula/formula_builder.h"
#include "formula/implementation_set.h"
#include "formula_test_util.h"
#include "generated_database.h"

namespace {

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
  for (const auto &impl : set->implementations) {
    std::string names;
    for (const std::string &n : impl->reactionNames) names += (names.empty() ? "" : " ") + n;
    found.push_back(names);
  }
  freeImplementations(set);
  return found;
}

}  // namespace

TEST(SearchOnTheHubsNetwork, FindsWhatTheWholeSearchFound) {
  ScratchDir dir;
  const std::string base = generatedDatabase(dir, NetworkShape::Hubs, 30);
  const std::vector<Request> table = readTable(dataFile("hubs30_implementations.golden.txt"));
  ASSERT_GE(table.size(), 14u);
  for (const Request &r : table)
    EXPECT_EQ(implementationsOf(base, r), r.implementations) << r.output << " = " << r.formula;
}
