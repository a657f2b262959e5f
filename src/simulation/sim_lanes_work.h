// The work of one group of lanes as every unit's kernel receives it, and the units' entries. Internal to
// the lane engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "simulation/sim_lanes.h"

// A reaction that asked for the step's judgement of the lanes of bit set `lanes`: of its reactant, or,
// for a binding, of its reactants unless it was clamped to the molecules available (bit set `clamped`).
struct LaneTrigger {
  std::uint32_t reaction;
  std::uint16_t lanes, clamped;
};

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
  // The reactions that asked, in the sweep under way, for the judgement of some lanes (one entry each
  // at most), and how many; after each sweep the kernel hands them to judge, which empties the list.
  LaneTrigger *triggers = nullptr;
  std::uint32_t trigger_count = 0;
  void (*judge)(LaneWork &work) = nullptr;
  // The reactions that take each species, and every lane's judgement (lane j at offset j, stride the
  // lane count), empty at the start: judge leaves there what the step made inexact.
  TakerTables takers{};
  JudgedFlags judged{};
};

// Each answers the lanes (bit j for lane j) that held a count at kMaxCount.
unsigned run_lanes_portable(LaneWork &work);
unsigned run_lanes_sse41(LaneWork &work);
unsigned run_lanes_avx2(LaneWork &work);
unsigned run_lanes_avx512(LaneWork &work);
