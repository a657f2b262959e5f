// What the fixed step makes of a model whose reactions take their species whole or in shares. A
// fraction of 1 is the whole count in one step, the language's immediate step: a relay of such steps
// brings the batches of a batch-immigration model as the analytic answer has them, and nothing is said
// of it. What is said after the runs counts every run it is true of and names the reactions named for
// them. (How far off a result must be to be said: StepJudgement.)
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim_test_util.h"
#include "simulate_in_process.h"
#include "simulation/simulator.h"

namespace species_judgement_test {

using in_process::engine_name;
using in_process::simulate;
using in_process::Simulated;

std::string said_off(const std::string &reactions, unsigned runs, unsigned of) {
  return reactions + ": results over 5% off at the 1/10000 s step in " + std::to_string(runs) + " of " +
         std::to_string(of) + " runs: inexact";
}

}  // namespace species_judgement_test

using namespace species_judgement_test;

// Batch immigration and death (the stochastic test suite's case of X arriving five at a time at 1/s,
// each X leaving at 0.2/s): R makes B once a second on average, and a relay of steps of rate 1 turns
// each B into five X within the step, since a rate of 1 takes the whole count. A rate just past 1 is
// refused with its line. The stochastic mean of X over 400 runs is the analytic 25 (1 - e^-0.2t), within
// five standard errors of the analytic variance at every second, and the spread is that of batches of
// five, three times that of single arrivals. The deterministic engine lets no reaction take from an
// amount below one molecule: B gathers a whole molecule in 10001 steps and then brings five X at once,
// so X follows the sum of those batches, not the smooth solution of the rate equations (0 at 1 s, where
// that solution has 4.5), 18% of its largest value off it, and that is said, naming the relay's first
// step. The stochastic engine's means follow the smooth solution, and nothing is said of them.
TEST(SpeciesJudgement, ARelayOfWholeCountsBringsTheAnalyticBatches) {
  const std::string relay =
      "R -> B | 1.660434e-13;\nB -> X + C | 1;\nC -> X + D | 1;\nD -> X + E | 1;\nE -> X + F | 1;\n"
      "F -> X + Waste | 1;\nX -> Waste | 0.00002;\n";
  const int runs = 400;
  const unsigned seconds = 20;
  const std::string model = relay + "[R] = " + repeated_values("1000 mM", 100) +
                            ";\n[Q] = " + repeated_values("0 mM", runs / 100) +
                            ";\ndisplay (X);\nduration = " + std::to_string(seconds) + ";\n";
  // Per second: R's molecules times its rate, and X's rate as the steps compound it.
  const double arrivals = 10000.0 * 602252000.0 * static_cast<double>(1.660434e-13f);
  const double death = -10000.0 * std::log1p(-static_cast<double>(0.00002f));
  ASSERT_NEAR(arrivals, 1.0, 1e-6);
  const double b = 5;  // X a batch

  const Simulated stochastic = simulate(model, true);
  ASSERT_EQ(stochastic.outcome, SimulationOutcome::simulated);
  EXPECT_EQ(stochastic.said, std::vector<std::string>{});
  ASSERT_TRUE(stochastic.results.ok);
  ASSERT_EQ(stochastic.results.runs, static_cast<unsigned>(runs));
  for (unsigned p = 1; p < seconds; ++p) {
    double sum = 0, squares = 0;
    for (int r = 0; r < runs; ++r) {
      const double x = static_cast<double>(stochastic.at(0, p, r));
      sum += x;
      squares += x * x;
    }
    const double mean = sum / runs, variance = squares / runs - mean * mean;
    const double expected = b * arrivals / death * (1 - std::exp(-death * p));
    const double expected_variance = arrivals * (b * (1 - std::exp(-death * p)) / death +
                                                 b * (b - 1) * (1 - std::exp(-2 * death * p)) / (2 * death));
    EXPECT_NEAR(mean, expected, 5 * std::sqrt(expected_variance / runs)) << p << " s";
    if (p == seconds - 1) {
      // Single arrivals of the same mean would spread as a Poisson law, its variance its mean.
      EXPECT_NEAR(variance, expected_variance, 0.4 * expected_variance);
      EXPECT_GT(variance, 2 * expected);
    }
  }

  const Simulated deterministic = simulate(model, false);
  ASSERT_EQ(deterministic.outcome, SimulationOutcome::simulated);
  EXPECT_EQ(deterministic.said,
            std::vector<std::string>{
                "2: reaction \"B\" -> \"X\" + \"C\": results over 5% off at the 1/10000 s step "
                "in 400 of 400 runs: inexact"});
  ASSERT_TRUE(deterministic.results.ok);
  const double every = std::ceil(10000.0 / arrivals);  // steps for B to gather one molecule
  ASSERT_EQ(every, 10001);
  for (unsigned p = 0; p < seconds; ++p) {
    double batches = 0;
    for (double k = 1; k * every <= 10000.0 * p; ++k)
      batches += b * std::exp(-death * (p - k * every / 10000));
    EXPECT_NEAR(static_cast<double>(deterministic.at(0, p)), batches, 1.0) << p << " s";
  }
  EXPECT_EQ(deterministic.at(0, 1), 0u);

  // Past the whole count the step cannot go.
  for (bool engine : {true, false}) {
    SCOPED_TRACE(engine_name(engine));
    std::string over = relay;
    over.replace(over.find("C -> X + D | 1;"), 15, "C -> X + D | 1.0000002;");
    const Simulated refused = simulate(over + "[R] = 1000 mM;\nduration = 2;\n", engine);
    EXPECT_EQ(refused.outcome, SimulationOutcome::refused);
    EXPECT_EQ(refused.said,
              std::vector<std::string>{"3: reaction \"C\" -> \"X\" + \"D\": rate 1.0000002 too large "
                                       "for the 1/10000 s step (max = 1)"});
  }
}

// What is said after the runs counts every run the step put off, whatever put it off, and names the
// reaction named for each of them, in the order of the text: the first three, then how many more. A
// run whose species are off alike names one reaction, the first. Births feeding deaths put X 63% below
// the continuous model in one second. Both engines judge every run and say the same.
TEST(SpeciesJudgement, WhatIsSaidCountsEveryRunMarked) {
  auto births = [](const std::string &x, const std::string &dead) {
    return x + " -> " + x + " + " + x + " | 0.01;\n" + x + " -> " + dead + " | 0.0099;\n";
  };
  const std::string a_x = "1: reaction \"A\" -> \"A\" + \"A\", 3: reaction \"X\" -> \"X\" + \"X\"";
  const std::string five =
      "1: reaction \"A1\" -> \"A1\" + \"A1\", 3: reaction \"A2\" -> \"A2\" + \"A2\", 5: reaction "
      "\"A3\" -> \"A3\" + \"A3\" and 2 more";
  const struct {
    std::string text;
    std::vector<std::string> said;
  } cases[] = {
      // Each run put off by reactions of its own.
      {births("A", "W") + births("X", "V") +
           "[A] = 1 mM, 0 mM;\n[X] = 0 mM, 1 mM;\nlinked (A, X);\ndisplay (A, X);\nduration = 2;\n",
       {said_off(a_x, 2, 2)}},
      // One run where both are off, one where A is, one where neither is.
      {births("A", "W") + births("X", "V") +
           "[A] = 1 mM, 1 mM, 0 mM;\n[X] = 1 mM, 0 mM, 0 mM;\nlinked (A, X);\ndisplay (A, X);\nduration = "
           "2;\n",
       {said_off("1: reaction \"A\" -> \"A\" + \"A\"", 2, 3)}},
      // Bindings that share A take all of it where they are fast, each in a run of its own; the slow
      // runs split it as the continuous model does.
      {"A + B -> C | 10;\nA + D -> E | 10;\nA + F -> G | 0.01;\nA + H -> I | 0.01;\n[A] = 0.5 mM;\n"
       "[B] = 1 mM, 0 mM, 0 mM;\n[D] = 1 mM, 0 mM, 1 mM;\n[F] = 0 mM, 1 mM, 0 mM;\n[H] = 0 mM, 1 mM, 0 mM;\n"
       "linked (B, D, F, H);\ndisplay (C, E, G, I);\nduration = 2;\n",
       {said_off("1: reaction \"A\" + \"B\" -> \"C\"", 1, 3)}},
      // Five species, each put off in a run of its own.
      {births("A1", "W") + births("A2", "W") + births("A3", "W") + births("A4", "W") + births("A5", "W") +
           "[A1] = 1 mM, 0 mM, 0 mM, 0 mM, 0 mM;\n[A2] = 0 mM, 1 mM, 0 mM, 0 mM, 0 mM;\n"
           "[A3] = 0 mM, 0 mM, 1 mM, 0 mM, 0 mM;\n[A4] = 0 mM, 0 mM, 0 mM, 1 mM, 0 mM;\n"
           "[A5] = 0 mM, 0 mM, 0 mM, 0 mM, 1 mM;\nlinked (A1, A2, A3, A4, A5);\ndisplay (A1, A2, A3, A4, "
           "A5);\n"
           "duration = 2;\n",
       {said_off(five, 5, 5)}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(engine_name(stochastic));
      const Simulated s = simulate(c.text, stochastic);
      EXPECT_EQ(s.outcome, SimulationOutcome::simulated);
      EXPECT_EQ(s.said, c.said);
    }
  }
}
