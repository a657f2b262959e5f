// The deterministic runs that judge the stochastic engine (step_judgement.h), several at once on vector
// lanes: the runs of a sweep start from different counts, and each needs one. A lane holds one run in
// double precision and does what that run does alone, operation for operation, whatever the unit and
// whichever runs share its group, so a verdict never depends on the processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/sim_lanes.h"

// One elementary reaction as the judgement's lanes see it: its rate in double precision, and a
// first-order reaction of rate at most 1, whose k x1 never passes x1, apart from the others.
enum StepLaneKind : std::uint8_t { STEP_MONO_AT_MOST_ONE, STEP_MONO, STEP_BI, STEP_BI_SAME };
struct StepLaneReaction {
  double k;               // per-step rate, times ALPHA for two reactants
  std::uint16_t r1, r2;   // r2 is r1 for the kinds of one reactant
  std::uint8_t kind;      // StepLaneKind
  std::uint8_t products;  // entries used in p; products that are the sink are left out
  std::uint16_t p[5];
};

// What a sweep does in turn: one reaction of the table alone, or a binding X + S -> Y with the
// unbinding Y -> X + S right after it in the table and, where one follows, a reaction of Y alone (an
// enzyme's catalysis). A binding's step holds X, S and Y in registers from its first reaction to its
// last: the same operations in the same order, with one load and one store of each amount for the
// step in place of one for each reaction.
struct StepLaneStep {
  std::uint32_t first;   // its first reaction in the table
  std::uint8_t count;    // 1: a reaction alone; 2 or 3: a binding's
  std::uint8_t held[5];  // where the third reaction's products are: kHeldX, kHeldS, kHeldY or kInMemory
  static constexpr std::uint8_t kHeldX = 0, kHeldS = 1, kHeldY = 2, kInMemory = 3;
};

struct StepLaneModel {
  std::uint32_t species_count = 0;
  std::uint32_t point_count = 0;
  std::vector<StepLaneReaction> reactions;
  // Every reaction once, in the table's order.
  std::vector<StepLaneStep> steps;
  // The table's conserving weights (conserving_weights), empty where it has none: a group whose every
  // run is held far below kMaxCount by them leaves out the hold there.
  std::vector<double> weights;
};

// weights: the table's conserving weights where they are at hand (a ContinuousModel's), else found here.
StepLaneModel build_step_lane_model(const EngineModel &model, const std::vector<double> *weights = nullptr);

// Most runs one group holds on a unit.
unsigned step_lane_count(LaneUnit unit);

// What a group of runs shows at each recorded point: species i of lane j at amounts[i * stride + j].
using StepLaneObserver = void (*)(void *context, std::uint32_t point, const double *amounts,
                                  std::size_t stride);

// Runs `count` (1 to step_lane_count(unit)) deterministic runs of the model from the starting counts
// given (species count + 1 each), as the deterministic engine sweeps but with amounts below `floor`
// taking no part, on the unit (which must be supported), showing each recorded point to observe; no
// sweep follows the last point. Reports every run's progress. Answers false when a stop was asked for.
bool sim_run_step_lanes(const StepLaneModel &model, LaneUnit unit, const std::uint32_t *const *counts,
                        unsigned count, double floor, StepLaneObserver observe, void *context,
                        ProgressCallback progress);
