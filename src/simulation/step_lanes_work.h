// The work of one group of the judgement's lanes as every unit's kernel receives it, and the units'
// entries. Internal to the judgement's lanes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/step_lanes.h"

struct StepLaneWork {
  const StepLaneReaction *reactions = nullptr;
  const StepLaneStep *steps = nullptr;
  std::uint32_t step_count = 0;
  std::uint32_t species_count = 0;
  std::uint32_t point_count = 0;
  unsigned count = 0;    // runs in use, the first lanes
  unsigned vectors = 1;  // the unit's vectors side by side for each species: 1, 2, 4 or kStepMostVectors
  double floor = 1.0;
  // No amount of the group can come near kMaxCount: products need not be held there.
  bool bounded = false;
  StepLaneObserver observe = nullptr;
  void *context = nullptr;
  ProgressCallback progress = nullptr;
  // A call, not an inline look, so that the units' files compile no library code of their own.
  bool (*stopped)() = nullptr;
  // species_count x (the unit's lanes x vectors) amounts, species-major, 64-byte aligned. Lanes past
  // count hold 0 and never change.
  double *x = nullptr;
};

// Each answers false when the run was stopped.
bool run_step_lanes_portable(StepLaneWork &work);
bool run_step_lanes_sse2(StepLaneWork &work);
bool run_step_lanes_avx2(StepLaneWork &work);
bool run_step_lanes_avx512(StepLaneWork &work);
// Up to this many vectors side by side: each reaction's chain of amounts waits on the one before, and
// the processor overlaps the chains of independent vectors.
constexpr unsigned kStepMostVectors = 6;
// Doubles in one vector of each unit.
constexpr unsigned kStepPortableLanes = 1, kStepSse2Lanes = 2, kStepAvx2Lanes = 4, kStepAvx512Lanes = 8;
