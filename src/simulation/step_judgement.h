// How a run is judged for what the fixed step of 1/10000 s does to its results. The truth is the
// continuous-time model of the same elementary reactions (each per-step rate times 10000 per second);
// the engines' step is a sweep of explicit steps, one reaction after the other, whose error shrinks
// with the step. Its size is estimated without an exact solver, from the model run deterministically
// beside the engine, as the deterministic engine runs it (one molecule the least amount that reacts):
//   - at the step: the deterministic engine's own run;
//   - at twice the step (rates doubled, half the sweeps, in the same order of sweeps), whose distance
//     from the first is about the first's own error (the error of such a step grows with it), and in
//     its logarithm the same for growth or decay whose rate the step gets wrong (births feeding
//     deaths): the result at the step times its ratio to the one at twice the step;
//   - at twice the step beginning with the backward sweep, whose distance is about twice what the
//     order of the sweep decided: the split of a species among reactions that take all of it at once,
//     which the first two runs make alike.
// A displayed species that vanished at the step (fell below one molecule from more than twenty) has
// lost what these runs could tell: where none of the rest is off already, the model runs again at the
// step and at twice it up to the point where it vanished, its amounts reacting down to
// kEstimateFloor, and the logarithm's estimate there says whether the continuous model has it vanish
// too. A run is inexact where a displayed species is off by more than StepVerdict::kInexact of its
// largest value at some recorded point, and by a molecule or more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_run.h"

// Amounts below this take no part in the runs after a vanished species: far below any count the results
// show, and far above the numbers whose arithmetic is slow.
constexpr double kEstimateFloor = 1e-100;

// What the judgement's runs showed of the species judged (StepJudging::shown), taken in point by point
// as they run: of shown species j, at index j. A run is judged on the farthest its estimate comes at
// any point, so no point is kept.
struct StepRecord {
  // Its largest value in any of the three runs, and the largest estimated distance, over the points.
  std::vector<double> largest, farthest;
  // The first point at which it vanished at the step (StepVerdict::kNone while it has not), and its
  // largest value at the step before.
  std::vector<std::uint32_t> vanished;
  std::vector<double> seen;
  // Every species' largest amount at the step over the points.
  std::vector<double> peak;

  StepRecord(std::size_t shown, std::uint32_t species)
      : largest(shown, 0.0),
        farthest(shown, 0.0),
        vanished(shown, StepVerdict::kNone),
        seen(shown, 0.0),
        peak(species, 0.0) {}

  // Takes in the three runs' amounts at point p.
  void record(const StepJudging &judging, std::uint32_t p, const double *step, const double *twice,
              const double *twice_reversed, std::uint32_t species);
  // The last point at which a displayed species vanished at the step; 0 where none did.
  std::uint32_t last_vanished() const;
};

// The verdict on a run from what its runs at the step and at twice it recorded.
StepVerdict step_verdict(const EngineModel &model, const StepJudging &judging, const StepRecord &record);

// Takes in the amounts at point p of the runs that let amounts react below one molecule: the distance
// estimated there of each displayed species that vanished at p, into distance (of shown species j, at
// index j).
void step_vanished_distances(const StepJudging &judging, const StepRecord &record, std::uint32_t p,
                             const double *step, const double *twice, std::vector<double> &distance);
// The verdict, given those distances, up to the last of the points where species vanished.
StepVerdict step_vanished_verdict(const EngineModel &model, const StepJudging &judging,
                                  const StepRecord &record, const std::vector<double> &distance,
                                  StepVerdict verdict);

// The reaction a note names for a species found off: of the reactions that take it or what it is made
// from, up to two reactions back, the one that takes the most of its reactant per step (a binding at the
// largest amount of its partner over the run); the first in the table of those that take
// the same (to a part in a billion).
// StepVerdict::kNone where there is none.
std::uint32_t step_named_reaction(const EngineModel &model, const std::vector<double> &peak,
                                  std::uint32_t species);
