// What the fixed step makes of a species, judged by all the reactions that take it. A fraction of 1 is
// the whole count in one step, the language's immediate step: a relay of such steps brings the batches
// of a batch-immigration model as the analytic answer has them. Reactions that share a reactant split
// it as the exact reactions would, or the simulation says so, however small each one's part; and what
// is said counts every run it is true of and names every reaction that marked one.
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

std::string said_over(const std::string &reactions, unsigned runs, unsigned of) {
  return reactions + ": over 0.1 of a reactant reacted per 1/10000 s step in " + std::to_string(runs) +
         " of " + std::to_string(of) + " runs: inexact";
}
std::string said_took_all(const std::string &reactions, unsigned runs, unsigned of) {
  return reactions + ": took all of a reactant in one 1/10000 s step in " + std::to_string(runs) + " of " +
         std::to_string(of) + " runs: inexact";
}

// The same value n times, as an initial-value list.
std::string repeated(const std::string &value, int n) {
  std::string list;
  for (int i = 0; i < n; ++i) list += (i ? ", " : "") + value;
  return list;
}

// How far the curves at `point` stand from an even split of their sum: the largest relative distance.
double off_even_split(const Simulated &s, unsigned point) {
  double sum = 0;
  for (unsigned c = 0; c < s.results.curves; ++c) sum += static_cast<double>(s.at(c, point));
  const double even = sum / s.results.curves;
  double off = 0;
  for (unsigned c = 0; c < s.results.curves; ++c)
    off = std::max(off, std::fabs(static_cast<double>(s.at(c, point)) / even - 1));
  return off;
}

// Said, naming the first reaction, exactly as the case says; and said wherever the split of the
// reactant among the products at 1 s is off the even one by more than about 5%, within it where not.
void expect_said_where_the_split_is_off(const Simulated &s, bool said, const std::string &first) {
  const double off = off_even_split(s, 1);
  EXPECT_EQ(s.said, said ? std::vector<std::string>{said_over(first, 1, 1)} : std::vector<std::string>{})
      << off;
  if (off > 0.05) {
    EXPECT_TRUE(said) << off;
  }
  if (!said) {
    EXPECT_LT(off, 0.05);
  }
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
// that solution has 4.5). Every B is taken whole in its step, and that is said.
TEST(SpeciesJudgement, ARelayOfWholeCountsBringsTheAnalyticBatches) {
  const std::string relay =
      "R -> B | 1.660434e-13;\nB -> X + C | 1;\nC -> X + D | 1;\nD -> X + E | 1;\nE -> X + F | 1;\n"
      "F -> X + Waste | 1;\nX -> Waste | 0.00002;\n";
  const int runs = 400;
  const unsigned seconds = 20;
  const std::string model = relay + "[R] = " + repeated("1000 mM", 100) +
                            ";\n[Q] = " + repeated("0 mM", runs / 100) +
                            ";\ndisplay (X);\nduration = " + std::to_string(seconds) + ";\n";
  // Per second: R's molecules times its rate, and X's rate as the steps compound it.
  const double arrivals = 10000.0 * 602252000.0 * static_cast<double>(1.660434e-13f);
  const double death = -10000.0 * std::log1p(-static_cast<double>(0.00002f));
  ASSERT_NEAR(arrivals, 1.0, 1e-6);
  const double b = 5;  // X a batch
  const std::string said = said_over(
      "2: reaction \"B\" -> \"X\" + \"C\", 3: reaction \"C\" -> \"X\" + \"D\", 4: reaction \"D\" -> \"X\" + "
      "\"E\" "
      "and 2 more",
      runs, runs);

  const Simulated stochastic = simulate(model, true);
  ASSERT_EQ(stochastic.outcome, SimulationOutcome::simulated);
  EXPECT_EQ(stochastic.said, std::vector<std::string>{said});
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
  EXPECT_EQ(deterministic.said, std::vector<std::string>{said});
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

// N reactions that share A, each at a rate below a tenth, take it in shares that the exact reactions
// would make even; the step makes the first in the sweep take more. Wherever they take more than a
// tenth of A a step between them the simulation says so in both engines, naming the first of them, and
// so wherever the split at 1 s, when A is gone, is off the even one by more than about 5% (+29% for ten
// at 0.099, +105% for twenty; the sweeps' alternating order keeps two at 0.099 within 1%, said all the
// same, as A goes faster than the exact reactions take it). Below a tenth between them the split is
// within 5% and nothing is said; a single slow reaction says nothing.
TEST(SpeciesJudgement, ReactionsThatShareAReactantAreSaidWhenTheirSplitIsOff) {
  const struct {
    int n;
    const char *rate;
    bool said;
  } cases[] = {
      {20, "0.099", true},   // 1.98 of A a step between them
      {20, "0.002", false},  // 0.04
      {10, "0.099", true},  {10, "0.0101", true}, {10, "0.0099", false}, {10, "0.004", false},
      {2, "0.099", true},   {2, "0.02", false},   {1, "0.05", false},
  };
  for (const auto &c : cases) {
    std::string model, shown;
    for (int i = 0; i < c.n; ++i) {
      model += "A -> B" + std::to_string(i) + " | " + c.rate + ";\n";
      shown += (i ? ", B" : "B") + std::to_string(i);
    }
    model += "[A] = 1 mM;\ndisplay (" + shown + ");\nduration = 2;\n";
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(std::to_string(c.n) + " at " + c.rate + ", " + engine_name(stochastic));
      const Simulated s = simulate(model, stochastic);
      ASSERT_EQ(s.outcome, SimulationOutcome::simulated);
      ASSERT_TRUE(s.results.ok);
      expect_said_where_the_split_is_off(s, c.said, "1: reaction \"A\" -> \"B0\"");
      // All of A is gone into the products.
      double products = 0;
      for (int i = 0; i < c.n; ++i) products += static_cast<double>(s.at(i, 1));
      EXPECT_NEAR(products, 602252, c.n + 1);  // each product truncated, A held below one molecule
    }
  }
}

// N enzymes on one substrate (Ei : S -> Pi, each as much enzyme as S): each binds S at its rate times
// its free enzyme, a tenth of S a step at KM 0.1 mM, a thousandth at 10 mM. Wherever the enzymes bind
// more than a tenth of S a step between them it is said (the first enzyme named), and so wherever the
// split of S among the products is off the even one the exact reactions make by more than about 5%
// (+25% for ten); where they do not, it is within 5%. A single enzyme below a tenth says nothing.
TEST(SpeciesJudgement, EnzymesThatShareASubstrateAreSaidWhenTheirSplitIsOff) {
  const struct {
    int n;
    const char *km;
    bool said;
  } cases[] = {
      {20, "0.1 mM", true}, {20, "10 mM", false}, {10, "0.1 mM", true}, {10, "10 mM", false},
      {2, "0.1 mM", true},  {2, "10 mM", false},  {1, "0.1 mM", false},
  };
  for (const auto &c : cases) {
    std::string model, shown;
    for (int i = 0; i < c.n; ++i) {
      const std::string k = std::to_string(i);
      model += "E" + k + " : S -> P" + k + " | " + c.km + " - 90;\n[E" + k + "] = 1 mM;\n";
      shown += (i ? ", P" : "P") + k;
    }
    model += "[S] = 1 mM;\ndisplay (" + shown + ");\nduration = 2;\n";
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(std::to_string(c.n) + " at KM " + c.km + ", " + engine_name(stochastic));
      const Simulated s = simulate(model, stochastic);
      ASSERT_EQ(s.outcome, SimulationOutcome::simulated);
      ASSERT_TRUE(s.results.ok);
      expect_said_where_the_split_is_off(s, c.said, "1: reaction \"E0\" : \"S\" -> \"P0\"");
    }
  }
}

// What is said after the runs counts every run that something marked, whatever marked it, and names
// each reaction that marked one, in the order of the text: the first three, then how many more. A run
// marked by two reactions counts once.
TEST(SpeciesJudgement, WhatIsSaidCountsEveryRunMarked) {
  const std::string a_x = "1: reaction \"A\" -> \"B\", 2: reaction \"X\" -> \"Y\"";
  const std::string five =
      "1: reaction \"A1\" -> \"B\", 2: reaction \"A2\" -> \"B\", 3: reaction \"A3\" -> \"B\" and 2 more";
  const struct {
    std::string text;
    std::vector<std::string> said;
  } cases[] = {
      // Each run marked by a reaction of its own.
      {"A -> B | 0.5;\nX -> Y | 0.5;\n[A] = 1 mM, 0 mM;\n[X] = 0 mM, 1 mM;\nlinked (A, X);\nduration = 1;\n",
       {said_over(a_x, 2, 2)}},
      // One run marked by both, one by one, one by none.
      {"A -> B | 0.5;\nX -> Y | 0.5;\n[A] = 1 mM, 1 mM, 0 mM;\n[X] = 1 mM, 0 mM, 0 mM;\nlinked (A, X);\n"
       "duration = 1;\n",
       {said_over(a_x, 2, 3)}},
      // Bindings that take all, each in a run of its own.
      {"A + B -> C | 10;\nX + Y -> Z | 10;\n[A] = 1 mM, 0 mM;\n[X] = 0 mM, 1 mM;\nlinked (A, X);\n[B] = 1 "
       "mM;\n"
       "[Y] = 1 mM;\nduration = 1;\n",
       {said_took_all("1: reaction \"A\" + \"B\" -> \"C\", 2: reaction \"X\" + \"Y\" -> \"Z\"", 2, 2)}},
      // Five reactions, each in a run of its own.
      {"A1 -> B | 0.5;\nA2 -> B | 0.5;\nA3 -> B | 0.5;\nA4 -> B | 0.5;\nA5 -> B | 0.5;\n"
       "[A1] = 1 mM, 0 mM, 0 mM, 0 mM, 0 mM;\n[A2] = 0 mM, 1 mM, 0 mM, 0 mM, 0 mM;\n"
       "[A3] = 0 mM, 0 mM, 1 mM, 0 mM, 0 mM;\n[A4] = 0 mM, 0 mM, 0 mM, 1 mM, 0 mM;\n"
       "[A5] = 0 mM, 0 mM, 0 mM, 0 mM, 1 mM;\nlinked (A1, A2, A3, A4, A5);\nduration = 1;\n",
       {said_over(five, 5, 5)}},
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
