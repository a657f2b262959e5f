/*
 * Runs up to one lane group of stochastic simulations together: it picks and names the vector
 * units, flattens the engine's reactions into LaneReaction form, and packs each run's counts and
 * generator state into the lane arrays that the unit's kernel sweeps. The caller builds a
 * LaneModel once with build_lane_model, then calls sim_run_stochastic_lanes with a unit that
 * lane_unit_supported accepts. Generator states are copied out of the runs before the kernel and
 * written back after it.
 */
#include "simulation/sim_lanes.h"

#include <cstddef>
#include <vector>

#include "simulation/sim_lanes_work.h"
#include "simulation/sim_progress.h"

// SSE41 and PORTABLE both fall to the default and get 4 lanes.
unsigned lane_count(LaneUnit unit) {
  switch (unit) {
    case LaneUnit::AVX512:
      return 16;
    case LaneUnit::AVX2:
      return 8;
    default:
      return 4;
  }
}

const char *lane_unit_name(LaneUnit unit) {
  switch (unit) {
    case LaneUnit::AVX512:
      return "AVX-512";
    case LaneUnit::AVX2:
      return "AVX2";
    case LaneUnit::SSE41:
      return "SSE4.1";
    default:
      return "portable";
  }
}

bool lane_unit_supported(LaneUnit unit) {
#if defined(__x86_64__)
  // The processor's features as the operating system enables them (the wide registers must be saved).
  __builtin_cpu_init();
  switch (unit) {
    case LaneUnit::AVX512:
      return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
             __builtin_cpu_supports("avx512vl");
    case LaneUnit::AVX2:
      return __builtin_cpu_supports("avx2");
    case LaneUnit::SSE41:
      return __builtin_cpu_supports("sse4.1");
    default:
      return true;
  }
#else
  // Without x86-64 feature checks, only the plain C++ unit is reported as runnable.
  return unit == LaneUnit::PORTABLE;
#endif
}

LaneUnit widest_lane_unit() {
  // Computed once by a function-local static; because kLaneUnits lists units narrowest first, the
  // last supported unit seen is the widest.
  static const LaneUnit widest = [] {
    LaneUnit best = LaneUnit::PORTABLE;
    for (LaneUnit u : kLaneUnits) {
      if (lane_unit_supported(u)) best = u;
    }
    return best;
  }();
  return widest;
}

LaneModel build_lane_model(const EngineModel &model) {
  LaneModel out;
  out.species_count = model.species_count;
  out.point_count = model.point_count;
  out.reactions.reserve(model.reactions.size());
  // Species index one past the last species, used to mark an empty product slot.
  const std::uint32_t sink = model.species_count;
  for (const EngineReaction &e : model.reactions) {
    LaneReaction r{};
    r.k = e.k;
    r.r1 = e.r1;
    // One-reactant kinds keep r2 equal to r1, so the kernel's load of the r2 row stays inside the
    // counts array.
    r.r2 = e.r1;
    switch (e.kind) {
      case ENGINE_BI:
        r.kind = LANE_BI;
        r.r2 = e.r2;
        break;
      case ENGINE_BI_SAME:
        r.kind = LANE_BI_SAME;
        break;
      default:
        r.kind = LANE_MONO;
        break;
    }
    std::uint16_t products[5] = {e.p0, e.p1, static_cast<std::uint16_t>(sink),
                                 static_cast<std::uint16_t>(sink), static_cast<std::uint16_t>(sink)};
    if (e.kind == ENGINE_MONO_EXTRA) {
      for (int i = 0; i < 3; ++i) products[2 + i] = model.extra_products[e.extra + i];
    }
    // Sink slots are dropped, so for p0 = 2, p1 = sink and no extras, products is 1 and p[0] is 2.
    for (std::uint16_t p : products) {
      if (p != sink) r.p[r.products++] = p;
    }
    out.reactions.push_back(r);
  }
  return out;
}

unsigned sim_run_stochastic_lanes(const LaneModel &model, LaneUnit unit, SimRun *const *runs, unsigned count,
                                  ProgressCallback progress) {
  const unsigned lanes = lane_count(unit);
  // Surplus runs are ignored rather than rejected.
  if (count > lanes) count = lanes;
  std::vector<std::uint32_t> storage;
  // Species-major layout: on AVX2, species 3 of run 2 sits at x[3 * 8 + 2] = x[26].
  std::uint32_t *x = aligned_lanes(storage, static_cast<std::size_t>(model.species_count) * lanes);
  // Lanes at or beyond count keep zero counts and zero state, so they never draw and never fire.
  alignas(64) std::uint64_t s0[kMaxLanes] = {}, s1[kMaxLanes] = {};
  for (unsigned j = 0; j < count; ++j) {
    for (std::uint32_t i = 0; i < model.species_count; ++i)
      x[static_cast<std::size_t>(i) * lanes + j] = runs[j]->counts[i];
    s0[j] = runs[j]->rng[0];
    s1[j] = runs[j]->rng[1];
  }
  LaneWork work;
  work.reactions = model.reactions.data();
  work.reaction_count = static_cast<std::uint32_t>(model.reactions.size());
  work.species_count = model.species_count;
  work.point_count = model.point_count;
  work.runs = runs;
  work.count = count;
  work.progress = progress;
  work.stopped = simulation_stop_requested;
  work.x = x;
  work.s0 = s0;
  work.s1 = s1;
  unsigned held = 0;
  switch (unit) {
    case LaneUnit::AVX512:
      held = run_lanes_avx512(work);
      break;
    case LaneUnit::AVX2:
      held = run_lanes_avx2(work);
      break;
    case LaneUnit::SSE41:
      held = run_lanes_sse41(work);
      break;
    default:
      held = run_lanes_portable(work);
      break;
  }
  // Copies the advanced generator states back so a later call continues each run's sequence.
  for (unsigned j = 0; j < count; ++j) {
    runs[j]->rng[0] = s0[j];
    runs[j]->rng[1] = s1[j];
  }
  return held;
}
