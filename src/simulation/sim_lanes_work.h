// The work of one group of lanes as every unit's kernel receives it, and the units' entries. Internal to
// the lane engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/sim_lanes.h"

struct LaneWork {
  const LaneReaction *reactions = nullptr;
  std::uint32_t reaction_count = 0;
  std::uint32_t species_count = 0;
  std::uint32_t point_count = 0;
  SimRun *const *runs = nullptr;
  unsigned count = 0;  // runs in use, the first lanes
  ProgressCallback progress = nullptr;
  // Whether the simulation is asked to stop; a call, not an inline look, so that the units' files
  // compile no library code of their own.
  bool (*stopped)() = nullptr;
  // species_count x lanes counts, species-major, 64-byte aligned: the lanes of one species load as one
  // vector. Lanes past count hold 0 and never change.
  std::uint32_t *x = nullptr;
  // Each lane's generator words, 64-byte aligned; the kernel leaves the final states there.
  std::uint64_t *s0 = nullptr, *s1 = nullptr;
};

// Each answers the lanes (bit j for lane j) that held a count at kMaxCount.
unsigned run_lanes_portable(LaneWork &work);
unsigned run_lanes_sse41(LaneWork &work);
unsigned run_lanes_avx2(LaneWork &work);
unsigned run_lanes_avx512(LaneWork &work);
