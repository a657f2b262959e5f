// Token simulation of a circuit: synchronous steps, intact catalysts, both counting modes, firing bound.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "circuit_test_util.h"

// A namespace of its own: other test files give their codes the same short names.
namespace circuit_simulation_test {
namespace {

// Enzyme codes come first, then species. Z is touched by no row, and kCodes is the code count.
enum Code { E1, E2, E3, A, B, C, P, Q, I, Z, kCodes };

using Rows = std::vector<const EquationRow *>;
using Counts = std::map<int, int>;

// Gives every code a count of 0 except those listed.
std::vector<int> start(const Counts &given) {
  std::vector<int> counts(kCodes, 0);
  for (const auto &c : given) counts[static_cast<std::size_t>(c.first)] = c.second;
  return counts;
}

struct SimCase {
  const char *name;
  std::function<Rows(RowBook &)> rows;
  Counts initial;
  bool sumMode;
  // Final counts are checked for every code, not only the listed ones.
  Counts expected;  // final counts of the listed codes; all others keep their initial value
};

TEST(TokenSimulation, FinalCounts) {
  const auto andRow = [](RowBook &b) { return Rows{b.reaction(E1, {A, B}, {P})}; };
  const auto fork = [](RowBook &b) { return Rows{b.reaction(E1, {A}, {P}), b.reaction(E2, {A}, {Q})}; };
  const auto join = [](RowBook &b) { return Rows{b.reaction(E1, {A}, {P}), b.reaction(E2, {B}, {P})}; };
  const auto loop = [](RowBook &b) { return Rows{b.reaction(E1, {A}, {B}), b.reaction(E2, {B}, {A})}; };
  const auto chain = [](RowBook &b) { return Rows{b.reaction(E1, {C}, {A}), b.reaction(E2, {A}, {P})}; };
  const auto inhibited = [](RowBook &b) { return Rows{b.reaction(E1, {A}, {P}), b.inhibition(E1, I, {Q})}; };
  // A catalyst coefficient of 2 enables a row only when its code holds exactly 2 tokens. That is
  // why 1, 3 and 1000000 leave P at 0.
  const std::vector<SimCase> cases = {
      {"worked example", andRow, {{A, 10}, {B, 10}, {E1, 2}}, false, {{A, 0}, {B, 0}, {P, 10}}},
      {"no substrate, nothing fires", andRow, {{A, 0}, {B, 10}, {E1, 2}}, false, {{B, 10}, {P, 0}}},
      {"catalyst at 1 token", andRow, {{A, 5}, {B, 5}, {E1, 1}}, false, {{P, 0}}},
      {"catalyst at 3 tokens", andRow, {{A, 5}, {B, 5}, {E1, 3}}, false, {{P, 0}}},
      {"catalyst held present", andRow, {{A, 5}, {B, 5}, {E1, 1000000}}, false, {{P, 0}, {E1, 1000000}}},
      {"catalyst is never consumed",
       andRow,
       {{A, 3}, {B, 5}, {E1, 2}},
       true,
       {{E1, 2}, {A, 0}, {B, 2}, {P, 3}}},
      {"a missing substrate waits for the row that makes it",
       chain,
       {{C, 1}, {E1, 2}, {E2, 2}},
       false,
       {{C, 0}, {A, 0}, {P, 1}}},
      {"plain mode: one token off a species however many rows use it",
       fork,
       {{A, 1}, {E1, 2}, {E2, 2}},
       false,
       {{A, 0}, {P, 1}, {Q, 1}}},
      {"sum mode: each row takes its own token",
       fork,
       {{A, 1}, {E1, 2}, {E2, 2}},
       true,
       {{A, -1}, {P, 1}, {Q, 1}}},
      {"sum mode, plenty", fork, {{A, 4}, {E1, 2}, {E2, 2}}, true, {{A, 0}, {P, 2}, {Q, 2}}},
      {"plain mode: one token onto a species however many rows make it",
       join,
       {{A, 1}, {B, 1}, {E1, 2}, {E2, 2}},
       false,
       {{A, 0}, {B, 0}, {P, 1}}},
      {"sum mode: each row adds its token",
       join,
       {{A, 1}, {B, 1}, {E1, 2}, {E2, 2}},
       true,
       {{A, 0}, {B, 0}, {P, 2}}},
      {"rows feeding each other stop at their firing bound",
       loop,
       {{A, 1}, {E1, 2}, {E2, 2}},
       false,
       {{A, 1}, {B, 0}}},
      {"the inhibition takes the enzyme below 2 for good",
       inhibited,
       {{A, 10}, {I, 10}, {E1, 2}},
       false,
       {{A, 9}, {I, 8}, {E1, 0}, {P, 1}, {Q, 2}}},
      {"untouched codes keep their count",
       andRow,
       {{A, 1}, {B, 1}, {E1, 2}, {Z, 7}, {E3, -4}},
       false,
       {{A, 0}, {B, 0}, {P, 1}, {Z, 7}, {E3, -4}}},
  };
  for (const SimCase &c : cases) {
    SCOPED_TRACE(c.name);
    RowBook book(kCodes);
    Circuit circuit(c.rows(book), *book.search);
    std::vector<int> expected = start(c.initial);
    // The expected vector is the initial counts with the listed finals written over them.
    for (const auto &e : c.expected) expected[static_cast<std::size_t>(e.first)] = e.second;
    EXPECT_EQ(circuit.simulate(start(c.initial), c.sumMode), expected);
  }
}

TEST(TokenSimulation, RowWithoutSubstrateFiresMaxFiringsTimes) {
  RowBook book(kCodes);
  // The row has no substrate, so it fires on every step until the bound of 1 + 20 = 21. P ends at
  // 4 + 21 = 25.
  Circuit circuit({book.row(E1, {{E1, 2}, {P, 1}, {Q, 1}})}, *book.search);
  ASSERT_EQ(circuit.maxFirings, 21);
  const std::vector<int> result = circuit.simulate(start({{E1, 2}, {P, 4}}), false);
  EXPECT_EQ(result[P], 25);
  EXPECT_EQ(result[Q], 21);
  EXPECT_EQ(circuit.firings, std::vector<int>{21});
}

TEST(TokenSimulation, FeedingRowsUseUpTheirFiringsAlternately) {
  RowBook book(kCodes);
  Circuit circuit({book.reaction(E1, {A}, {B}), book.reaction(E2, {B}, {A})}, *book.search);
  circuit.simulate(start({{A, 1}, {E1, 2}, {E2, 2}}), false);
  // A and B pass one token back and forth: E1 fires on odd steps, E2 on even ones, and each stops
  // at its bound of 22.
  EXPECT_EQ(circuit.firings, (std::vector<int>{22, 22}));
}

TEST(TokenSimulation, EmptyCircuitAndShortInputs) {
  RowBook book(kCodes);
  Circuit empty({}, *book.search);
  const std::vector<int> initial = start({{A, 3}, {Z, 1}});
  // With no rows nothing fires, and the counts come back unchanged.
  EXPECT_EQ(empty.simulate(initial, true), initial);
  // Fewer initial counts than codes: the missing ones count 0.
  Circuit circuit({book.reaction(E1, {A}, {P})}, *book.search);
  // Index 0 is E1 at 2 and index 3 is A at 5. The result is padded to kCodes, and all 5 tokens of
  // A end in P.
  const std::vector<int> result = circuit.simulate({2, 0, 0, 5}, false);
  ASSERT_EQ(result.size(), static_cast<std::size_t>(kCodes));
  EXPECT_EQ(result[P], 5);
  EXPECT_EQ(result[A], 0);
}

TEST(TokenSimulation, RepeatedRunsStartAfresh) {
  RowBook book(kCodes);
  Circuit circuit({book.reaction(E1, {A, B}, {P})}, *book.search);
  const std::vector<int> first = circuit.simulate(start({{A, 10}, {B, 10}, {E1, 2}}), false);
  circuit.simulate(start({{A, 3}, {B, 1}, {E1, 2}}), true);
  // A sum-mode run in between must not leave firing counts or token counts behind.
  EXPECT_EQ(circuit.simulate(start({{A, 10}, {B, 10}, {E1, 2}}), false), first);
}

TEST(TokenSimulation, AgreesWithStepByStepOnRandomCircuits) {
  std::mt19937 random(7);
  // Coefficients favour 0 and ±1. Amounts include a huge count and a negative one, to reach both
  // the enablement and the arithmetic edges.
  const int values[] = {0, 0, 0, -1, -1, 1, 1, 2, -2};
  const int amounts[] = {0, 0, 1, 2, 2, 3, 5, 10, 17, 1000000, -1};
  for (int trial = 0; trial < 3000; ++trial) {
    SCOPED_TRACE(trial);
    const int n = 3 + static_cast<int>(random() % 8);
    RowBook book(n);
    std::vector<const EquationRow *> rows;
    const int rowCount = 1 + static_cast<int>(random() % 6);
    for (int r = 0; r < rowCount; ++r) {
      std::vector<std::pair<int, int>> terms;
      for (int e = 0; e < n; ++e) terms.emplace_back(e, values[random() % 9]);
      // The row's enzyme code is drawn independently of its coefficients, so it need not carry a
      // 2.
      rows.push_back(book.row(static_cast<int>(random() % static_cast<unsigned>(n)), terms));
    }
    std::vector<int> initial(static_cast<std::size_t>(n));
    for (int &c : initial) c = amounts[random() % 11];
    const bool sumMode = random() % 2;
    Circuit circuit(rows, *book.search);
    std::vector<int> firings;
    // referenceRun steps whole rows one synchronous step at a time and is the oracle for both the
    // counts and the firings.
    const std::vector<int> expected = referenceRun(rows, initial, sumMode, firings);
    ASSERT_EQ(circuit.simulate(initial, sumMode), expected);
    ASSERT_EQ(circuit.firings, firings);

    // Watching a count that no row consumes only stops early: it reaches the level exactly when the
    // whole run would.
    for (int local = 0; local < circuit.localSize(); ++local) {
      // A count that no row consumes can only grow, so stopping once it reaches the level cannot
      // change whether it gets there. Consumed counts are skipped because this does not hold for
      // them.
      if (circuit.consumedByAnyRow(local)) continue;
      const int level = static_cast<int>(random() % 30);
      // simulateCounts works on circuit.counts directly, so they are refilled from the initial
      // counts through localCode before each watched run.
      for (int k = 0; k < circuit.localSize(); ++k)
        circuit.counts[static_cast<std::size_t>(k)] = initial[static_cast<std::size_t>(circuit.localCode(k))];
      circuit.simulateCounts(sumMode, local, level);
      EXPECT_EQ(circuit.counts[static_cast<std::size_t>(local)] >= level,
                expected[static_cast<std::size_t>(circuit.localCode(local))] >= level);
    }
  }
}

}  // namespace
}  // namespace circuit_simulation_test
