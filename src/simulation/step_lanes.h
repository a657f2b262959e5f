// The deterministic runs that judge the stochastic engine (step_judgement.h), several at once on vector
// lanes: the runs of a sweep start from different counts, and each needs one. A lane holds one run in
// double precision and does what that run does alone, operation for operation, whatever the unit and
// whichever runs share its group, so a verdict never depends on the processor.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/sim_lanes.h"

// Most runs one group holds on a unit.
unsigned step_lane_count(LaneUnit unit);

// What a group of runs shows at each recorded point: species i of lane j at amounts[i * stride + j].
using StepLaneObserver = void (*)(void *context, std::uint32_t point, const double *amounts,
                                  std::size_t stride);

// Runs `count` (1 to step_lane_count(unit)) deterministic runs of the model from the starting counts
// given (species count + 1 each), as the deterministic engine sweeps but with amounts below `floor`
// taking no part, on the unit (which must be supported), showing each recorded point to observe; no
// sweep follows the last point. Reports every run's progress. Answers false when a stop was asked for.
bool sim_run_step_lanes(const LaneModel &model, LaneUnit unit, const std::uint32_t *const *counts,
                        unsigned count, double floor, StepLaneObserver observe, void *context,
                        ProgressCallback progress);
