// How a run is judged for what the fixed step of 1/10000 s does to its results. The truth is the
// continuous-time model of the same elementary reactions from the run's starting counts, solved by an
// ODE solver (continuous_solution.h) and read at every recorded second. A run is inexact where a
// displayed species' result is off it by more than StepVerdict::kInexact of its largest value (in the
// results or the solution, the larger) at some recorded second where the run's amount is a molecule
// or more off: what writing whole molecules takes off is never counted.
//
// The deterministic engine's run is judged as it goes. A stochastic run is judged by the step, not by
// its noise: by the deterministic engine's sweep from the same counts, the runs from one set of counts
// sharing it, with amounts reacting down to kJudgementFloor rather than one molecule, as the means of
// the stochastic engine's whole events react (a single molecule reacts with the probability of its
// fraction). The deterministic engine's floor, which holds back what gathers below one molecule, is its
// own, not the step's: it never puts a stochastic result off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/continuous_solution.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_run.h"

// Amounts below this take no part in the deterministic runs that judge the stochastic engine: far
// below any count the results show, and far above the numbers whose arithmetic is slow.
constexpr double kJudgementFloor = 1e-100;

// One run judged point by point, against the continuous model solved from its starting counts: beside
// it by a solver of its own, or beforehand.
class StepJudge {
 public:
  // counts: the run's starting counts, species count + 1 entries. judging.continuous must be set.
  StepJudge(const StepJudging &judging, const std::uint32_t *counts);
  // Against `solved`, which outlives the judge.
  StepJudge(const StepJudging &judging, const SolvedSeconds &solved);

  // Takes in the run's amounts at recorded point p (p = 0, 1, ... in turn): species i at
  // amounts[i * stride].
  void at(std::uint32_t p, const double *amounts, std::size_t stride = 1);
  // The verdict on the points taken in.
  StepVerdict verdict(const EngineModel &model) const;

 private:
  StepJudge(const StepJudging &judging, std::unique_ptr<ContinuousSolution> solution,
            const SolvedSeconds *solved);

  const StepJudging &judging_;
  // Its own solution, or null where it reads `solved_`.
  std::unique_ptr<ContinuousSolution> solution_;
  const SolvedSeconds *solved_ = nullptr;
  // Of shown species j, at index j: its largest value over the points, and the farthest its result is
  // off where the amount is a molecule or more off.
  std::vector<double> largest_, farthest_;
  // Every species' largest amount over the points, for the reaction a note names.
  std::vector<double> peak_;
};

// The reaction a note names for a species found off: of the reactions that take it or what it is made
// from, up to two reactions back, the one that takes the most of its reactant per step (a binding at the
// largest amount of its partner over the run); the first in the table of those that take
// the same (to a part in a billion).
// StepVerdict::kNone where there is none.
std::uint32_t step_named_reaction(const EngineModel &model, const std::vector<double> &peak,
                                  std::uint32_t species);
