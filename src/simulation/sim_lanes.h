// The stochastic engine on vector lanes: several runs of one model advance together, one run per lane,
// each with its own counts and generator. Every run gives exactly what sim_run_stochastic gives it alone,
// whatever the unit and whichever runs share its group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_run.h"

// The units the lanes run on, narrowest first. PORTABLE is plain C++ and runs everywhere.
enum class LaneUnit { PORTABLE, SSE41, AVX2, AVX512 };
constexpr LaneUnit kLaneUnits[] = {LaneUnit::PORTABLE, LaneUnit::SSE41, LaneUnit::AVX2, LaneUnit::AVX512};

// Runs per group on a unit; no unit has more than kMaxLanes.
constexpr unsigned kMaxLanes = 16;
unsigned lane_count(LaneUnit unit);
const char *lane_unit_name(LaneUnit unit);
// Whether this processor (and its operating system) runs the unit.
bool lane_unit_supported(LaneUnit unit);
// The widest supported unit, chosen once at run time.
LaneUnit widest_lane_unit();

// One elementary reaction as the lanes see it. The first-order forms are one here: their event count is
// the same formula. Products that are the sink are left out, so every product slot written is a species
// that the results show.
enum LaneKind : std::uint8_t { LANE_MONO, LANE_BI, LANE_BI_SAME };
struct LaneReaction {
  float k;  // per-step rate, times ALPHA for two reactants
  std::uint16_t r1, r2;
  std::uint8_t kind;      // LaneKind
  std::uint8_t products;  // entries used in p
  std::uint16_t p[5];
};

struct LaneModel {
  std::uint32_t species_count = 0;
  std::uint32_t point_count = 0;
  std::vector<LaneReaction> reactions;
};

LaneModel build_lane_model(const EngineModel &model);

// An array of n values, each 0, in storage, starting on a 64-byte boundary so that the vectors of one
// species' lanes load whole.
template <class T>
T *aligned_lanes(std::vector<T> &storage, std::size_t n) {
  constexpr std::size_t kAlign = 64 / sizeof(T);
  storage.assign(n + kAlign, T());
  T *x = storage.data();
  return x + (kAlign - reinterpret_cast<std::uintptr_t>(x) / sizeof(T) % kAlign) % kAlign;
}

// Runs runs[0 .. count) at once on the unit (count at most lane_count(unit); the unit must be
// supported). Bit j of the answer is set when runs[j] held a count at kMaxCount.
unsigned sim_run_stochastic_lanes(const LaneModel &model, LaneUnit unit, SimRun *const *runs, unsigned count,
                                  ProgressCallback progress);
