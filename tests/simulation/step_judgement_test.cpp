// What the fixed step of 1/10000 s does to a result, judged against the continuous model solved by an
// ODE solver: every case a modeller would check, in both engines, against the continuous-time model of
// the same elementary reactions solved here at a tight tolerance by a solver of the tests' own
// (continuous_model.h), itself checked against the analytic answers where there are some. A result
// more than 5% of a displayed species' largest value off it, at some recorded point, is said after the
// runs; one within 1% never is, whatever takes its species.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/message_names.h"
#include "common/status_line.h"
#include "continuous_model.h"
#include "sim_test_util.h"
#include "simulate_in_process.h"
#include "simulation/sim_model.h"
#include "simulation/simulator.h"

namespace step_judgement_test {

using in_process::engine_name;
using in_process::simulate;
using in_process::Simulated;

constexpr double kMolecules = 602252;  // 1 mM

std::string inexact(const std::string &named, unsigned runs) {
  return named + ": results over 5% off at the 1/10000 s step in " + std::to_string(runs) + " of " +
         std::to_string(runs) + " runs: inexact";
}

// The notes of results not judged at their longest: ten digits a count, the last second there is, the
// longest reason the solver gives.
std::vector<std::string> unjudged_notes(const std::string &n) {
  return {
      "Results not judged in " + n + " of " + n + " runs: the continuous model passes 4294967295 molecules",
      "Results not judged in " + n + " of " + n + " runs: the continuous model is unsolved past 429495 s (" +
          std::string(24, 'r') + ")"};
}

// How far a case's results are from the continuous-time model.
enum class Off {
  over,     // more than 5% of a displayed species' largest value, at some point: said
  within,   // within 1% at every point: never said
  between,  // from 1% to 5%: either
};

struct Case {
  std::string what, model;
  Off off;
  std::string named;  // the statement said, where it is
};

// The continuous-time amounts of the displayed species, curve by curve as the results file has them.
struct Exact {
  std::vector<std::vector<double>> curves;
  explicit Exact(const std::string &text) {
    SimModel m;
    EXPECT_TRUE(sim_parse_text(text, m));
    const std::uint32_t points = m.steps / kSimStepsPerSecond;
    const std::vector<double> all = continuous_model::amounts(m, points);
    for (std::uint32_t i = 0; i < m.sink(); ++i)
      if (m.species[i].display) curves.emplace_back(all.begin() + i * points, all.begin() + (i + 1) * points);
  }
};

// The largest distance of curve c of run `run` (or of the runs' mean) from the exact curve, as a fraction
// of the larger of the two curves' largest values.
double off_exact(const std::vector<double> &result, const std::vector<double> &exact) {
  double largest = 0, off = 0;
  for (std::size_t p = 0; p < exact.size(); ++p) largest = std::max({largest, result[p], exact[p]});
  for (std::size_t p = 0; p < exact.size(); ++p) off = std::max(off, std::fabs(result[p] - exact[p]));
  return largest > 0 ? off / largest : 0;
}

std::vector<double> curve_of(const Simulated &s, unsigned c, unsigned run) {
  std::vector<double> v;
  for (unsigned p = 0; p < s.results.points; ++p) v.push_back(static_cast<double>(s.at(c, p, run)));
  return v;
}

// The cases of the table, the longest chain of reactions that share a species first.
std::vector<Case> cases() {
  std::vector<Case> all;
  // Births feeding deaths: each step multiplies X by (1 + b)(1 - d), whose product b d swamps the net
  // b - d. X(1) = 602,252 e in the continuous model; the step leaves it at 608,303, and at 0.05 / 0.0499
  // lets it die out. Births equal to deaths keep X where it starts, where the step takes b^2 of it each
  // time: 39% off in 2 s at 0.005, all of it gone from 0.075 up; at 0.1 / 0.0999 X dies out where it
  // should grow e-fold a second.
  std::vector<std::pair<std::string, std::string>> rates = {
      {"0.01", "0.0099"}, {"0.005", "0.00499"}, {"0.05", "0.0499"}, {"0.1", "0.0999"}};
  for (const char *b : {"0.005", "0.01", "0.02", "0.05", "0.075", "0.08", "0.09", "0.1", "0.2", "0.3", "0.5"})
    rates.emplace_back(b, b);
  for (const auto &[birth, death] : rates) {
    all.push_back(
        {"births " + birth + ", deaths " + death,
         "X -> X + X | " + birth + ";\nX -> W | " + death + ";\n[X] = 1 mM;\ndisplay (X);\nduration = 3;\n",
         Off::over, "1: reaction \"X\" -> \"X\" + \"X\""});
  }
  // A binding whose first step takes all of S2, where the continuous model keeps 119,371 of it: 82% off.
  all.push_back({"a binding clamped to all of a species in a step",
                 "S0 + S2 -> S1 + S0 | 0.455;\nS1 + S0 -> S0 | 0.0004272;\nS1 -> S0 + S1 | 0.03311;\n"
                 "S0 -> S2 | 0.04126;\nS1 + S2 -> S1 + S1 | 0.009701;\n[S0] = 0.554 mM;\n[S2] = 0.2404 mM;\n"
                 "display (S2);\nduration = 3;\n",
                 Off::over, "1: reaction \"S0\" + \"S2\" -> \"S1\" + \"S0\""});
  // A <-> B alternating its sweeps settles within 0.52% of its equilibrium (A 342,799 for 344,144).
  all.push_back({"A <-> B at 0.15 / 0.2",
                 "A -> B | 0.15;\nB -> A | 0.2;\n[A] = 1 mM;\nduration = 3;\ndisplay (A, B);\n", Off::within,
                 ""});
  // Reversible chains settle where the sweeps balance, not where the reactions do: B 8% low in three
  // steps at 0.09 / 0.009, A1 15% in ten at 0.07 / 0.029.
  all.push_back({"three reversible steps",
                 "A -> B | 0.09;\nB -> A | 0.009;\nB -> C | 0.09;\nC -> B | 0.009;\nC -> D | 0.09;\nD -> C | "
                 "0.009;\n[A] = 1 mM;\ndisplay (A, B, C, D);\nduration = 3;\n",
                 Off::over, "1: reaction \"A\" -> \"B\""});
  std::string chain, shown;
  for (int i = 0; i < 9; ++i) {
    const std::string a = "A" + std::to_string(i), b = "A" + std::to_string(i + 1);
    chain += a + " -> " + b + " | 0.07;\n" + b + " -> " + a + " | 0.029;\n";
    shown += a + ", ";
  }
  all.push_back({"ten species in a reversible chain",
                 chain + "[A0] = 1 mM;\ndisplay (" + shown + "A9);\nduration = 3;\n", Off::over,
                 "1: reaction \"A0\" -> \"A1\""});
  // A settles 5% below its equilibrium of 5,963, which is 0.05% of its largest value, the 1 mM it
  // starts with: within.
  all.push_back({"A <-> B at 0.1 / 0.001",
                 "A -> B | 0.1;\nB -> A | 0.001;\n[A] = 1 mM;\ndisplay (A, B);\nduration = 3;\n", Off::within,
                 ""});
  // Two ways out of A: C gets 570 where it should get 602.25.
  all.push_back({"A -> B at 0.0999 beside A -> C at 0.0001",
                 "A -> B | 0.0999;\nA -> C | 0.0001;\n[A] = 1 mM;\ndisplay (B, C);\nduration = 2;\n",
                 Off::over, "1: reaction \"A\" -> \"B\""});
  // A binding that takes 11% of both reactants in its first step follows A0 / (1 + k A0 t) within 0.01%
  // from the first second on.
  all.push_back({"A + E -> C at 0.25",
                 "A + E -> C | 0.25;\n[A] = 1 mM;\n[E] = 1 mM;\ndisplay (A, C);\nduration = 3;\n",
                 Off::within, ""});
  // N reactions that share A, each below a tenth: the first of each sweep takes more than its share.
  const struct {
    int n;
    const char *rate;
    Off off;
  } splits[] = {{20, "0.099", Off::over},    {20, "0.002", Off::within},  {10, "0.099", Off::over},
                {10, "0.0101", Off::within}, {10, "0.0099", Off::within}, {10, "0.004", Off::within},
                {2, "0.099", Off::within},   {2, "0.02", Off::within},    {1, "0.05", Off::within}};
  for (const auto &c : splits) {
    std::string model, products;
    for (int i = 0; i < c.n; ++i) {
      model += "A -> B" + std::to_string(i) + " | " + c.rate + ";\n";
      products += (i ? ", B" : "B") + std::to_string(i);
    }
    all.push_back({std::to_string(c.n) + " reactions A -> Bi at " + c.rate,
                   model + "[A] = 1 mM;\ndisplay (" + products + ");\nduration = 2;\n", c.off,
                   c.off == Off::over ? "1: reaction \"A\" -> \"B0\"" : ""});
  }
  // N enzymes on one substrate: each binds a tenth of it a step at KM 0.1 mM, a thousandth at 10 mM.
  const struct {
    int n;
    const char *km;
    Off off;
  } enzymes[] = {{20, "0.1 mM", Off::over},  {20, "10 mM", Off::within}, {10, "0.1 mM", Off::over},
                 {10, "10 mM", Off::within}, {2, "0.1 mM", Off::within}, {2, "10 mM", Off::within},
                 {1, "0.1 mM", Off::within}};
  for (const auto &c : enzymes) {
    std::string model, products;
    for (int i = 0; i < c.n; ++i) {
      const std::string k = std::to_string(i);
      model += "E" + k + " : S -> P" + k + " | " + c.km + " - 90;\n[E" + k + "] = 1 mM;\n";
      products += (i ? ", P" : "P") + k;
    }
    all.push_back({std::to_string(c.n) + " enzymes on S at KM " + c.km,
                   model + "[S] = 1 mM;\ndisplay (" + products + ");\nduration = 2;\n", c.off,
                   c.off == Off::over ? "1: reaction \"E0\" : \"S\" -> \"P0\"" : ""});
  }
  // Two ways out of A at the same rate: at 1 the first in the sweep takes the whole count, at 0.5 60%;
  // two bindings that share A at a rate of 10: the first takes all of it.
  for (const char *rate : {"1", "0.5", "0.002"}) {
    const bool fast = std::string(rate) != "0.002";
    all.push_back({std::string("A -> B and A -> C at ") + rate,
                   std::string("A -> B | ") + rate + ";\nA -> C | " + rate +
                       ";\n[A] = 1 mM;\ndisplay (B, C);\nduration = 2;\n",
                   fast ? Off::over : Off::within, fast ? "1: reaction \"A\" -> \"B\"" : ""});
  }
  for (const char *rate : {"10", "0.01"}) {
    const bool fast = std::string(rate) == "10";
    all.push_back({std::string("A + B -> C and A + D -> E at ") + rate,
                   std::string("A + B -> C | ") + rate + ";\nA + D -> E | " + rate +
                       ";\n[A] = 0.5 mM;\n[B] = 1 mM;\n[D] = 1 mM;\ndisplay (C, E);\nduration = 2;\n",
                   fast ? Off::over : Off::within, fast ? "1: reaction \"A\" + \"B\" -> \"C\"" : ""});
  }
  // A <-> B four times as fast forward: 7% off at 0.5 / 0.125, 0.02% at 0.002 / 0.0005.
  all.push_back({"A <-> B at 0.5 / 0.125",
                 "A -> B | 0.5;\nB -> A | 0.125;\n[A] = 1 mM;\ndisplay (A, B);\nduration = 3;\n", Off::over,
                 "1: reaction \"A\" -> \"B\""});
  all.push_back({"A <-> B at 0.002 / 0.0005",
                 "A -> B | 0.002;\nB -> A | 0.0005;\n[A] = 1 mM;\ndisplay (A, B);\nduration = 3;\n",
                 Off::within, ""});
  // A saturated enzyme, its complex catalysed at Kcat / 10000 a step: 5.9% short at 1000, 0.5% at 100.
  // (Higher Kcat bind S so fast that the continuous model takes seconds to solve here: StepLimits has
  // them against Michaelis and Menten.)
  const struct {
    const char *kcat;
    Off off;
  } catalysis[] = {{"1000", Off::over}, {"500", Off::between}, {"100", Off::within}};
  for (const auto &c : catalysis) {
    all.push_back({std::string("a saturated enzyme at Kcat ") + c.kcat,
                   std::string("E : S -> P | 1 mM - ") + c.kcat +
                       ";\n[S] = 1000 mM;\n[E] = 1 uM;\ndisplay (P);\nduration = 2;\n",
                   c.off, c.off == Off::over ? "1: reaction \"E\" : \"S\" -> \"P\"" : ""});
  }
  // An inhibitor that binds 99% of the free enzyme a step: P at an eighth of what it should be. The
  // note names the reaction that takes most of the enzyme, the inhibitor's binding.
  all.push_back({"an inhibitor binding most of the enzyme in a step",
                 "E : S -> P | 1 mM - 100;\nE : I | 0.01 mM;\n[S] = 10 mM;\n[E] = 0.001 mM;\n[I] = 10 mM;\n"
                 "display (P);\nduration = 2;\n",
                 Off::over, "2: inhibition \"E\" : \"I\""});
  all.push_back(
      {"an inhibitor at 1 mM",
       "E : S -> P | 1 mM - 100;\nE : I | 1 mM;\n[S] = 1 mM;\n[E] = 0.01 mM;\n[I] = 1 mM;\ndisplay (P);\n"
       "duration = 2;\n",
       Off::within, ""});
  // Models the step takes: an enzyme binding 5.5% and 10.9% of its free enzyme a step, a slow binding.
  all.push_back({"an enzyme at Kcat 500, S at KM",
                 "[S] = 1 mM;\n[E] = 0.01 mM;\nE : S -> P | 1 mM - 500;\ndisplay (S, P);\nduration = 2;\n",
                 Off::within, ""});
  all.push_back({"an enzyme at Kcat 500, S at twice KM",
                 "[S] = 1 mM;\n[E] = 0.01 mM;\nE : S -> P | 0.5 mM - 500;\ndisplay (S, P);\nduration = 2;\n",
                 Off::within, ""});
  all.push_back(
      {"a slow binding and its unbinding",
       "A + B -> C | 0.5;\nC -> A + B | 0.001;\n[A] = 1 uM;\n[B] = 1 uM;\ndisplay (A, C);\nduration = 3;\n",
       Off::within, ""});
  // A single slow reaction, exact at 1/s; the whole count in one step, exact at every second; a
  // binding that takes all of both reactants at once, exact from the first second on.
  all.push_back({"A -> B at 0.0001 alone", "A -> B | 0.0001;\n[A] = 1 mM;\ndisplay (A, B);\nduration = 3;\n",
                 Off::within, ""});
  all.push_back(
      {"A -> B at 1 alone", "A -> B | 1;\n[A] = 1 mM;\ndisplay (A, B);\nduration = 2;\n", Off::within, ""});
  all.push_back({"A + B -> C at 10 alone",
                 "A + B -> C | 10;\n[A] = 1 mM;\n[B] = 1 mM;\ndisplay (A, C);\nduration = 2;\n", Off::within,
                 ""});
  return all;
}

}  // namespace step_judgement_test

// The continuous model as solved here against its analytic answers: births and deaths, X0 e^((b - d) t);
// A <-> B relaxing to kb / (kf + kb) of A0; three reversible steps at their equilibrium, A0 / 1111 of
// A; a binding of equal amounts, A0 / (1 + k A0 t).
TEST(StepJudgement, TheContinuousModelMatchesItsAnalyticAnswers) {
  using namespace step_judgement_test;
  auto solve = [](const std::string &text) {
    SimModel m;
    EXPECT_TRUE(sim_parse_text(text, m));
    return continuous_model::amounts(m, m.steps / kSimStepsPerSecond);
  };
  const double b = static_cast<double>(0.01f), d = static_cast<double>(0.0099f);
  const std::vector<double> births =
      solve("X -> X + X | 0.01;\nX -> W | 0.0099;\n[X] = 1 mM;\nduration = 3;\n");
  for (int p = 0; p < 3; ++p)
    EXPECT_NEAR(births[p] / (kMolecules * std::exp((b - d) * 10000 * p)), 1, 1e-8) << p;

  const double kf = static_cast<double>(0.1f), kb = static_cast<double>(0.001f);
  const std::vector<double> pair = solve("A -> B | 0.1;\nB -> A | 0.001;\n[A] = 1 mM;\nduration = 2;\n");
  EXPECT_NEAR(pair[1] / (kMolecules * (kb + kf * std::exp(-(kf + kb) * 10000)) / (kf + kb)), 1, 1e-8);

  const std::vector<double> three = solve(
      "A -> B | 0.09;\nB -> A | 0.009;\nB -> C | 0.09;\nC -> B | 0.009;\nC -> D | 0.09;\nD -> C | 0.009;\n"
      "[A] = 1 mM;\nduration = 3;\n");
  const double ratio = static_cast<double>(0.09f) / static_cast<double>(0.009f);
  const double a = kMolecules / (1 + ratio + ratio * ratio + ratio * ratio * ratio);
  EXPECT_NEAR(three[2] / a, 1, 1e-8);                // A, species 0, at 2 s
  EXPECT_NEAR(three[3 + 2] / (a * ratio), 1, 1e-8);  // B

  const double k = static_cast<double>(0.25f * ALPHA);
  const std::vector<double> bound = solve("A + E -> C | 0.25;\n[A] = 1 mM;\n[E] = 1 mM;\nduration = 3;\n");
  for (int p = 0; p < 3; ++p)
    EXPECT_NEAR(bound[p] / (kMolecules / (1 + k * kMolecules * 10000 * p)), 1, 1e-8) << p;
}

// Every case in both engines: said, naming the statement the case gives, where the deterministic
// results are more than 5% off the continuous model; never said where they are within 1%. The
// stochastic engine, judged by the same estimate, says the same of every run; the mean of its runs is
// as far off as the deterministic results (within its own noise and 2%), so what is said holds of it
// too.
TEST(StepJudgement, ResultsMoreThanFivePercentOffAreSaidAndThoseWithinOnePercentNever) {
  using namespace step_judgement_test;
  const int runs = 8;
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.what);
    const Exact exact(c.model);
    const Simulated deterministic = simulate(c.model, false);
    ASSERT_EQ(deterministic.outcome, SimulationOutcome::simulated);
    ASSERT_TRUE(deterministic.results.ok);
    ASSERT_EQ(deterministic.results.curves, exact.curves.size());
    double off = 0;
    for (unsigned k = 0; k < exact.curves.size(); ++k)
      off = std::max(off, off_exact(curve_of(deterministic, k, 0), exact.curves[k]));
    switch (c.off) {
      case Off::over:
        EXPECT_GT(off, 0.05);
        EXPECT_EQ(deterministic.said, std::vector<std::string>{inexact(c.named, 1)}) << off;
        break;
      case Off::within:
        EXPECT_LT(off, 0.01);
        EXPECT_EQ(deterministic.said, std::vector<std::string>{}) << off;
        break;
      case Off::between:
        EXPECT_GE(off, 0.01);
        EXPECT_LE(off, 0.05);
        break;
    }

    const Simulated stochastic =
        simulate(c.model + "[Runs] = " + repeated_values("0 mM", runs) + ";\n", true);
    ASSERT_EQ(stochastic.outcome, SimulationOutcome::simulated);
    ASSERT_TRUE(stochastic.results.ok);
    if (c.off == Off::over) {
      EXPECT_EQ(stochastic.said, std::vector<std::string>{inexact(c.named, runs)});
    } else if (c.off == Off::within) {
      EXPECT_EQ(stochastic.said, std::vector<std::string>{});
    }
    for (unsigned k = 0; k < exact.curves.size(); ++k) {
      const std::vector<double> mine = curve_of(deterministic, k, 0);
      const double largest = *std::max_element(exact.curves[k].begin(), exact.curves[k].end());
      for (unsigned p = 0; p < mine.size(); ++p) {
        double sum = 0, squares = 0;
        for (int r = 0; r < runs; ++r) {
          const double x = static_cast<double>(stochastic.at(k, p, r));
          sum += x;
          squares += x * x;
        }
        // The spread of a count is at least that of Poisson arrivals; few molecules that react in pairs
        // make a mean a little apart from the deterministic amount.
        const double mean = sum / runs;
        const double spread = std::sqrt(std::max({squares / runs - mean * mean, mean, 1.0}));
        EXPECT_NEAR(mean, mine[p], 5 * spread / std::sqrt(runs - 1.0) + 0.02 * largest + 2)
            << "curve " << k << " at " << p << " s";
      }
    }
  }
}

// The models of the stochastic test suite (its births and deaths, immigration and death, dimerisation,
// and immigration in batches of five through a relay of steps of rate 1): nothing is said of the
// stochastic runs, whose means follow the continuous model, in any of them. The deterministic engine
// lets no amount below one molecule react, so the relay's source gathers a whole molecule before its
// five reach X in one step: X climbs a staircase, 0 at 1 s where the continuous model has 4.5 and 21 at
// 19 s for 24.4, 18% of its largest value off, and that is said; its other results are within a
// molecule.
TEST(StepJudgement, TheSuitesModelsAreSaidWhereTheEngineIsOff) {
  using namespace step_judgement_test;
  const std::string batches =
      "2: reaction \"B\" -> \"X\" + \"C\": results over 5% off at the 1/10000 s step in 1 of 1 runs: inexact";
  const struct {
    const char *what;
    std::string model;
    std::uint32_t first;  // the first species' initial count, as the suite has it
    std::string deterministic;  // what the deterministic engine says, "" for nothing
  } cases[] = {
      {"births and deaths",
       "X -> X + X | 0.00001;\nX -> W | 0.000011;\n[X] = 0.1660438 uM;\ndisplay (X);\nduration = 50;\n", 100,
       ""},
      {"immigration and death",
       "G -> G + X | 1.660434e-10;\nX -> W | 0.00001;\n[G] = 1 mM;\ndisplay (X);\nduration = 50;\n", 602252,
       ""},
      {"dimerisation",
       "P + P -> P2 | 0.0675676;\nP2 -> P + P | 0.000001;\n[P] = 0.1660438 uM;\ndisplay (P, P2);\nduration = "
       "50;\n",
       100, ""},
      {"immigration in batches",
       "R -> B | 1.660434e-13;\nB -> X + C | 1;\nC -> X + D | 1;\nD -> X + E | 1;\nE -> X + F | 1;\n"
       "F -> X + Waste | 1;\nX -> Waste | 0.00002;\n[R] = 1000 mM;\ndisplay (X);\nduration = 20;\n",
       602252000, batches},
  };
  for (const auto &c : cases) {
    SimModel m;
    ASSERT_TRUE(sim_parse_text(c.model, m));
    EXPECT_EQ(m.species[0].copies[0], c.first) << c.what;
    const Exact exact(c.model);
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + ", " + engine_name(stochastic));
      const Simulated s = simulate(
          c.model + (stochastic ? "[Runs] = " + repeated_values("0 mM", 4) + ";\n" : ""), stochastic);
      EXPECT_EQ(s.outcome, SimulationOutcome::simulated);
      if (stochastic || c.deterministic.empty()) {
        EXPECT_EQ(s.said, std::vector<std::string>{});
      } else {
        EXPECT_EQ(s.said, std::vector<std::string>{c.deterministic});
        EXPECT_GT(off_exact(curve_of(s, 0, 0), exact.curves[0]), 0.05);
      }
      if (stochastic) continue;
      // Every result the engine gets right is within a molecule of the continuous model.
      for (unsigned k = 0; k < exact.curves.size() && c.deterministic.empty(); ++k) {
        const std::vector<double> mine = curve_of(s, k, 0);
        for (unsigned p = 0; p < mine.size(); ++p)
          EXPECT_NEAR(mine[p], exact.curves[k][p], 1.0) << k << " " << p;
      }
    }
  }
}

// Every run of a stochastic sweep is judged: the deterministic run from each set of starting counts,
// the runs from the same set sharing it, as the deterministic engine judges each of its runs. A
// saturated enzyme at Kcat 2000 puts P 11.7% short at 1000 mM of S, within 1% at 0.1 mM and 0.01 mM:
// only the middle of the sweep is said. X's births feed its deaths, more than 5% off, wherever there
// is X.
TEST(StepJudgement, EveryRunOfAStochasticSweepIsJudged) {
  using namespace step_judgement_test;
  const std::string enzyme = "1: reaction \"E\" : \"S\" -> \"P\"";
  const std::string births = "1: reaction \"X\" -> \"X\" + \"X\"";
  const std::string births_model = "X -> X + X | 0.01;\nX -> W | 0.0099;\ndisplay (X);\nduration = 2;\n";
  const struct {
    const char *what;
    std::string model, named, runs;  // the runs said after "in ", "" where nothing is said
  } cases[] = {
      {"the middle of a sweep off",
       "E : S -> P | 1 mM - 2000;\n[S] = 0.01 mM, 0.1 mM, 1000 mM, 0.1 mM, 0.01 mM;\n[E] = 1 uM;\ndisplay "
       "(P);\n"
       "duration = 5;\n",
       enzyme, "1 of 5 runs"},
      {"each set run twice", births_model + "[X] = 0 mM, 0.5 mM, 1 mM;\n[Runs] = 0 mM, 0 mM;\n", births,
       "4 of 6 runs"},
      {"the first end off", births_model + "[X] = 1 mM, 0.5 mM, 0 mM;\n", births, "2 of 3 runs"},
      {"neither end off", births_model + "[X] = 0 mM, 1 mM, 2 mM, 0 mM;\n", births, "2 of 4 runs"},
      {"nothing off", births_model + "[X] = 0 mM, 0 mM;\n", births, ""},
  };
  for (const auto &c : cases) {
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + ", " + engine_name(stochastic));
      const Simulated s = simulate(c.model, stochastic);
      EXPECT_EQ(s.outcome, SimulationOutcome::simulated);
      std::vector<std::string> said;
      if (!c.runs.empty())
        said.push_back(c.named + ": results over 5% off at the 1/10000 s step in " + c.runs + ": inexact");
      EXPECT_EQ(s.said, said);
    }
  }
}

// Every note keeps its words whole: on standard error after `viridane -a` (255 bytes, the line number
// before it) whatever the counts, the names of a binding of three long names giving up their middle;
// on the status line after Start simulation (127 bytes, no line number) up to ten digits a count, and
// so do the notes of results not judged, which name nothing.
TEST(StepJudgement, EveryNoteKeepsItsWordsWhole) {
  using namespace step_judgement_test;
  auto binding = [](const std::string &line) {
    const std::string name(200, 'x');
    return line + "reaction \"" + message_name(name + "A") + "\" + \"" + message_name(name + "B") +
           "\" -> \"" + message_name(name + "C") + "\"";
  };
  const std::string n = "4294967295";
  const std::string inexact =
      "results over 5% off at the 1/10000 s step in " + n + " of " + n + " runs: inexact";
  set_status_sink(nullptr);
  testing::internal::CaptureStderr();
  status_notes({{{binding("4094: ")}, inexact}});
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_LE(error.size(), 256u) << error;  // with its newline
  ASSERT_GT(error.size(), inexact.size());
  EXPECT_EQ(error.substr(error.size() - inexact.size() - 1), inexact + "\n");
  EXPECT_EQ(error.substr(0, 20), "4094: reaction \"xxxx");

  static std::string shown;
  set_status_sink([](const char *text) { shown = text ? text : ""; });
  status_notes({{{binding("")}, inexact}});
  EXPECT_LE(shown.size(), 127u) << shown;
  ASSERT_GT(shown.size(), inexact.size());
  EXPECT_EQ(shown.substr(shown.size() - inexact.size()), inexact);
  for (const std::string &unjudged : unjudged_notes(n)) {
    status_notes({{{}, unjudged}});
    EXPECT_EQ(shown, unjudged);
    EXPECT_LE(shown.size(), 127u) << shown;
  }
  set_status_sink(nullptr);
}
