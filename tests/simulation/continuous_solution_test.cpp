// The continuous model as the simulation solves it to judge its runs (CVODE): its solutions against
// the analytic answers, with the dense solver and the sparse one alike; where it stops (an amount past
// the largest count, a solver that gives up) it says so, and never on standard error; solutions on
// several threads at once are each what they are alone; and the program's own loops, and a solver
// started again from other counts, give the numbers of the library's loops and of a new solver, bit
// for bit.
#include "simulation/continuous_solution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/status_line.h"
#include "sim_test_util.h"
#include "simulate_in_process.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_model.h"
#include "simulation/sim_runs.h"

namespace continuous_solution_test {

// A model's table and the counts of its first run.
struct Compiled {
  SimModel model;
  EngineModel engine;
  std::vector<std::uint32_t> counts;
  explicit Compiled(const std::string &text) {
    EXPECT_TRUE(sim_parse_text(text, model));
    EXPECT_TRUE(build_engine_model(model, model.steps / kSimStepsPerSecond, engine));
    for (const SimSpecies &s : model.species) counts.push_back(s.copies[0]);
    counts.push_back(0);
  }
  std::vector<std::uint32_t> shown() const {
    std::vector<std::uint32_t> shown;
    for (std::uint32_t i = 0; i < model.sink(); ++i)
      if (model.species[i].display) shown.push_back(i);
    return shown;
  }
};

// A model's table and its runs, every starting set of counts; `ready` where all three were made.
struct Swept {
  SimModel model;
  SimRuns runs;
  EngineModel engine;
  bool ready = false;
  explicit Swept(const std::string &text) {
    ready = sim_parse_text(text, model) && sim_prepare_runs(model, runs) &&
            build_engine_model(model, runs.point_count, engine);
  }
};

// Species `species` at every second, as far as the solution goes.
std::vector<double> solve(const ContinuousModel &continuous, const std::vector<std::uint32_t> &counts,
                          std::uint32_t points, std::uint32_t species) {
  ContinuousSolution solution(continuous, counts.data());
  std::vector<double> at;
  for (std::uint32_t p = 0; p < points; ++p) {
    const double *x = solution.at(p);
    if (!x) break;
    at.push_back(x[species]);
  }
  return at;
}

constexpr double kMolecules = 602252;  // 1 mM

}  // namespace continuous_solution_test

// Births and deaths, X0 e^((b - d) t); A <-> B relaxing to kb / (kf + kb) of A0; a binding of equal
// amounts, A0 / (1 + k A0 t); A + A over its pairs, 1 / (1 - (1 - 1 / A0) e^(-2 k t)); each within
// twenty times the solver's relative tolerance and ten times its absolute one (a tenth of a molecule),
// at every second, by the dense solver and by the sparse one.
TEST(ContinuousSolution, TheSolutionsAreTheAnalyticAnswers) {
  using namespace continuous_solution_test;
  const double b = 0.01f, d = 0.0099f, kf = 0.1f, kb = 0.001f;
  const double bind = static_cast<double>(0.25f * ALPHA), pair = static_cast<double>(0.5f * ALPHA);
  const struct {
    const char *what;
    std::string model;
    std::function<double(double)> answer;  // at t s
  } cases[] = {
      {"births and deaths",
       "X -> X + X | 0.01;\nX -> W | 0.0099;\n[X] = 1 mM;\ndisplay (X);\nduration = 4;\n",
       [&](double t) { return kMolecules * std::exp((b - d) * 10000 * t); }},
      {"a reversible pair", "A -> B | 0.1;\nB -> A | 0.001;\n[A] = 1 mM;\ndisplay (A);\nduration = 4;\n",
       [&](double t) { return kMolecules * (kb + kf * std::exp(-(kf + kb) * 10000 * t)) / (kf + kb); }},
      {"a binding", "A + E -> C | 0.25;\n[A] = 1 mM;\n[E] = 1 mM;\ndisplay (A);\nduration = 4;\n",
       [&](double t) { return kMolecules / (1 + bind * kMolecules * 10000 * t); }},
      {"a species binding itself", "A + A -> B | 0.5;\n[A] = 1 uM;\ndisplay (A);\nduration = 4;\n",
       [&](double t) { return 1 / (1 - (1 - 1 / 602.0) * std::exp(-2 * pair * 10000 * t)); }},
  };
  for (const auto &c : cases) {
    const Compiled compiled(c.model);
    for (std::uint32_t dense_up_to : {4096u, 0u}) {
      SCOPED_TRACE(std::string(c.what) + (dense_up_to ? ", dense" : ", sparse"));
      ContinuousLimits limits;
      limits.dense_up_to = dense_up_to;
      const ContinuousModel continuous(compiled.engine, compiled.shown(), limits);
      EXPECT_EQ(continuous.sparse(), dense_up_to == 0);
      const std::vector<double> at = solve(continuous, compiled.counts, 4, 0);
      ASSERT_EQ(at.size(), 4u);
      for (std::uint32_t p = 0; p < 4; ++p) {
        const double answer = c.answer(p);
        EXPECT_NEAR(at[p], answer, 20 * limits.relative * answer + 10 * limits.absolute) << p << " s";
      }
    }
  }
}

// An amount past the largest count stops the solution at the second it passes (X doubling a hundred
// times a second passes it within 0.09 s), where it is an amount of a displayed species or of a
// reactant; an amount that only gathers what is made goes on (W, two made of each of 7000 mM of X at a
// tenth a step, passes it within the first second).
TEST(ContinuousSolution, AnAmountPastTheLargestCountStopsTheSolution) {
  using namespace continuous_solution_test;
  const struct {
    const char *what;
    std::string model;
    ContinuousSolution::State state;
    std::uint32_t reached;
  } cases[] = {
      {"X doubling", "X -> X + X | 0.01;\n[X] = 1 mM;\ndisplay (X);\nduration = 3;\n",
       ContinuousSolution::State::past_maximum, 1},
      {"W made, not shown", "X -> W + W | 0.1;\n[X] = 7000 mM;\ndisplay (X);\nduration = 3;\n",
       ContinuousSolution::State::solving, 3},
      {"W made and shown", "X -> W + W | 0.1;\n[X] = 7000 mM;\ndisplay (W);\nduration = 3;\n",
       ContinuousSolution::State::past_maximum, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Compiled compiled(c.model);
    const ContinuousModel continuous(compiled.engine, compiled.shown());
    ContinuousSolution solution(continuous, compiled.counts.data());
    std::uint32_t reached = 0;
    while (reached < 3 && solution.at(reached)) ++reached;
    EXPECT_EQ(solution.state(), c.state);
    EXPECT_EQ(reached, c.reached);
    if (c.state != ContinuousSolution::State::solving) {
      EXPECT_EQ(solution.stopped_at(), c.reached);
      EXPECT_EQ(solution.at(reached + 1), nullptr);
    }
  }
}

// A solver that gives up says why in a few words, and nothing reaches standard error: an oscillation
// of 480 turns a second is more than its steps allow, and so is any model with a bound of ten steps.
TEST(ContinuousSolution, ASolverThatGivesUpSaysWhyAndWritesNothing) {
  using namespace continuous_solution_test;
  const std::string oscillation =
      "X -> X + X | 0.3;\nX + Y -> Y + Y | 0.6732;\nY -> W | 0.3;\n[X] = 1.2 mM;\n[Y] = 1 mM;\ndisplay (X, "
      "Y);\n"
      "duration = 3;\n";
  const std::string decay = "A -> B | 0.01;\n[A] = 1 mM;\ndisplay (A);\nduration = 3;\n";
  const struct {
    std::string model;
    long steps;
    std::string reason;
  } cases[] = {{oscillation, ContinuousLimits().steps_per_second, "over 20000 steps/s"},
               {decay, 10, "over 10 steps/s"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.model);
    const Compiled compiled(c.model);
    ContinuousLimits limits;
    limits.steps_per_second = c.steps;
    const ContinuousModel continuous(compiled.engine, compiled.shown(), limits);
    testing::internal::CaptureStderr();
    ContinuousSolution solution(continuous, compiled.counts.data());
    EXPECT_NE(solution.at(0), nullptr);
    EXPECT_EQ(solution.at(1), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(solution.state(), ContinuousSolution::State::failed);
    EXPECT_EQ(solution.stopped_at(), 1u);
    EXPECT_EQ(solution.reason(), c.reason);
    EXPECT_LE(solution.reason().size(), 24u);
  }
}

// What cannot be judged is said after the runs, in both engines, and never judged exact: the
// continuous model of births just above deaths at half a molecule a step passes the largest count within
// the first second, where the step lets X die out (no count is held); an oscillation of 480 turns a
// second takes its solver more steps than it allows.
TEST(ContinuousSolution, WhatCannotBeJudgedIsSaid) {
  using in_process::simulate;
  const struct {
    std::string model, said;
  } cases[] = {
      {"X -> X + X | 0.5;\nX -> W | 0.49;\n[X] = 1 mM;\ndisplay (X);\nduration = 3;\n",
       "Results not judged in 1 of 1 runs: the continuous model passes 4294967295 molecules"},
      {"X -> X + X | 0.3;\nX + Y -> Y + Y | 0.6732;\nY -> W | 0.3;\n[X] = 1.2 mM;\n[Y] = 1 mM;\n"
       "display (X, Y);\nduration = 3;\n",
       "Results not judged in 1 of 1 runs: the continuous model is unsolved past 0 s (over 20000 steps/s)"},
  };
  for (const auto &c : cases) {
    for (bool stochastic : {false, true}) {
      SCOPED_TRACE(c.model + in_process::engine_name(stochastic));
      const in_process::Simulated s = simulate(c.model, stochastic);
      EXPECT_EQ(s.outcome, SimulationOutcome::simulated);
      ASSERT_FALSE(s.said.empty());
      EXPECT_EQ(s.said.front(), c.said);
    }
  }
}

// Solutions on several threads at once, each with its own solver, are each what it is alone.
TEST(ContinuousSolution, SolutionsOnSeveralThreadsAreEachWhatTheyAreAlone) {
  using namespace continuous_solution_test;
  const Compiled compiled(
      "E : S -> P | 0.5 mM - 100;\nS + P -> Q | 0.05;\nQ -> S | 0.001;\n[E] = 1 uM;\n[S] = 1 mM;\ndisplay "
      "(S, P, Q);\n"
      "duration = 5;\n");
  const ContinuousModel continuous(compiled.engine, compiled.shown());
  std::vector<std::vector<std::uint32_t>> counts(8, compiled.counts);
  for (std::size_t t = 0; t < counts.size(); ++t) counts[t][1] = static_cast<std::uint32_t>(100000 * (t + 1));
  std::vector<std::vector<double>> alone, together(counts.size());
  for (const auto &c : counts) alone.push_back(solve(continuous, c, 5, 2));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < counts.size(); ++t)
    threads.emplace_back([&, t] { together[t] = solve(continuous, counts[t], 5, 2); });
  for (std::thread &thread : threads) thread.join();
  EXPECT_EQ(together, alone);
  EXPECT_EQ(alone[0].size(), 5u);
}

// The solver's vector operations and Newton matrix computed by the program's own loops give the
// library's own numbers bit for bit, by the dense solver and by the sparse one: a cycle of enzymes from
// several starting sets, and births, deaths and a species binding itself.
TEST(ContinuousSolution, ItsOwnLoopsGiveTheLibrarysNumbers) {
  using namespace continuous_solution_test;
  const std::string models[] = {
      "E0 : S0 -> S1 | 0.5 mM - 100;\nE1 : S1 -> S2 | 0.5 mM - 100;\nS2 -> S0 | 0.01;\n"
      "[E0] = 0.1 uM, 0.3 uM;\n[E1] = 0.1 uM;\n[S0] = 20 uM, 70 uM;\ndisplay (S0, S2);\nduration = 5;\n",
      "X -> X + X | 0.01;\nX -> W | 0.0099;\nA + A -> B | 0.5;\n[X] = 1 mM;\n[A] = 1 uM;\ndisplay (X, A);\n"
      "duration = 4;\n",
  };
  for (const std::string &text : models) {
    const Swept swept(text);
    ASSERT_TRUE(swept.ready);
    const SimRuns &runs = swept.runs;
    const EngineModel &engine = swept.engine;
    for (std::uint32_t dense_up_to : {4096u, 0u}) {
      SCOPED_TRACE(text + (dense_up_to ? "dense" : "sparse"));
      ContinuousLimits own, library;
      own.dense_up_to = library.dense_up_to = dense_up_to;
      library.own_loops = false;
      const ContinuousModel with_own(engine, {0}, own), with_library(engine, {0}, library);
      for (std::uint32_t r = 0; r < runs.run_count; ++r) {
        ContinuousSolution a(with_own, runs.runs[r].counts), b(with_library, runs.runs[r].counts);
        for (std::uint32_t p = 0; p < runs.point_count; ++p) {
          const double *x = a.at(p), *y = b.at(p);
          ASSERT_TRUE(x && y) << "run " << r << ", " << p << " s";
          EXPECT_EQ(std::memcmp(x, y, engine.species_count * sizeof(double)), 0)
              << "run " << r << ", " << p << " s";
        }
        EXPECT_EQ(a.steps(), b.steps());
      }
    }
  }
}

// One solver started again from each set of counts in turn, forward and back, reads every second as a
// new solution from them does, bit for bit, and stops where it stops, for the same reason: a cycle of
// enzymes by the sparse solver and the dense one; counts held far below the largest count after ones
// that pass it (the watch for it comes and goes); an oscillation the solver gives up on, beside a
// decay it solves.
TEST(ContinuousSolution, ASolverStartedAgainGivesWhatANewOneGives) {
  using namespace continuous_solution_test;
  const struct {
    const char *what;
    std::string model;
    std::uint32_t dense_up_to;
  } cases[] = {
      {"enzymes, sparse",
       "E0 : S0 -> S1 | 0.5 mM - 100;\nE1 : S1 -> S2 | 0.5 mM - 100;\nS2 -> S0 | 0.01;\n"
       "[E0] = 0.1 uM, 0.3 uM;\n[E1] = 0.1 uM;\n[S0] = 20 uM, 70 uM;\ndisplay (S0, S2);\nduration = 5;\n",
       0},
      {"enzymes, dense",
       "E0 : S0 -> S1 | 0.5 mM - 100;\nS1 -> S0 | 0.01;\n[E0] = 0.1 uM, 0.3 uM;\n[S0] = 20 uM, 70 uM;\n"
       "display (S0, S1);\nduration = 5;\n",
       4096},
      {"past the largest count",
       "X -> W + W | 0.1;\n[X] = 1 mM, 7000 mM, 2 mM;\ndisplay (W);\nduration = 3;\n", 4},
      {"given up on",
       "X -> X + X | 0.3;\nX + Y -> Y + Y | 0.6732;\nY -> W | 0.3;\n[X] = 1.2 mM, 0 mM;\n[Y] = 1 mM;\n"
       "display (X, Y);\nduration = 3;\n",
       4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const Swept swept(c.model);
    ASSERT_TRUE(swept.ready);
    const SimRuns &runs = swept.runs;
    const EngineModel &engine = swept.engine;
    ContinuousLimits limits;
    limits.dense_up_to = c.dense_up_to;
    const ContinuousModel continuous(engine, {0, 1}, limits);
    std::vector<std::uint32_t> order;
    for (std::uint32_t r = 0; r < runs.run_count; ++r) order.push_back(r);
    for (std::uint32_t r = runs.run_count; r-- > 0;) order.push_back(r);
    ContinuousSolution solver(continuous, runs.runs[order[0]].counts);
    std::set<ContinuousSolution::State> states;
    for (std::uint32_t r : order) {
      SolvedSeconds solved;
      solved.solve(solver, runs.runs[r].counts, runs.point_count);
      ContinuousSolution fresh(continuous, runs.runs[r].counts);
      for (std::uint32_t p = 0; p < runs.point_count; ++p) {
        const double *x = solved.at(p), *y = fresh.at(p);
        ASSERT_EQ(x == nullptr, y == nullptr) << "run " << r << ", " << p << " s";
        if (x) {
          EXPECT_EQ(std::memcmp(x, y, engine.species_count * sizeof(double)), 0)
              << "run " << r << ", " << p << " s";
        }
      }
      EXPECT_EQ(solved.state(), fresh.state()) << "run " << r;
      EXPECT_EQ(solved.stopped_at(), fresh.stopped_at()) << "run " << r;
      EXPECT_EQ(solved.reason(), fresh.reason()) << "run " << r;
      states.insert(fresh.state());
    }
    // Each case reaches what it is there for.
    EXPECT_EQ(states.size(), std::string(c.what).rfind("enzymes", 0) == 0 ? 1u : 2u);
  }
}

namespace continuous_solution_test {
// Says stop from its third question on.
int questions = 0;
bool stopped_from_the_third() { return ++questions >= 3; }
}  // namespace continuous_solution_test

// A stop is heard between seconds while a solution is read ahead: what it solved before stands, and
// nothing after.
TEST(ContinuousSolution, AStopIsHeardBetweenTheSecondsReadAhead) {
  using namespace continuous_solution_test;
  const Compiled compiled("A -> B | 0.01;\n[A] = 1 mM;\ndisplay (A);\nduration = 5;\n");
  const ContinuousModel continuous(compiled.engine, compiled.shown());
  ContinuousSolution solver(continuous, compiled.counts.data());
  SolvedSeconds solved;
  questions = 0;
  solved.solve(solver, compiled.counts.data(), 5, stopped_from_the_third);
  EXPECT_NE(solved.at(1), nullptr);
  EXPECT_EQ(solved.at(2), nullptr);
  solved.solve(solver, compiled.counts.data(), 5);
  EXPECT_NE(solved.at(4), nullptr);
  EXPECT_EQ(solved.state(), ContinuousSolution::State::solving);
}
