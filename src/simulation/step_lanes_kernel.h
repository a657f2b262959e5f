// The judgement's lanes, written once over a unit's vector operations V on doubles. Each unit's file
// includes it after switching on its instruction set; it includes nothing that file has not included
// before, so no library code is compiled for a unit that the processor may lack.
//
// A lane does what the deterministic engine's sweep does, in the same order of the same operations:
// f = k x1, or (k x1) x2, or (k x1)(x1 - 1); limited by min(f, x1) (a limit that changes nothing where
// k is at most 1), min(f, min(x1, x2)) or min(f, x1 / 2), with the minimum's own rule (the second where
// the first is not less, a NaN included);
// reactants less f (twice f for A + A), products plus f held at kMaxCount. A lane whose reactant is
// below the floor (or whose A + A gives no positive f) adds and takes 0, which changes no amount. Every
// operation rounds once: the files are compiled without contraction into fused multiply-adds.
#pragma once

#include "simulation/step_lanes_work.h"

namespace {

#define STEP_LANES_INLINE inline __attribute__((always_inline))

template <class V, unsigned U>
STEP_LANES_INLINE void fire_step(const StepLaneReaction &r, double *x, typename V::D floor) {
  using D = typename V::D;
  using M = typename V::M;
  constexpr std::size_t kVector = V::kLanes, kWidth = V::kLanes * U;
  double *const a = x + r.r1 * kWidth;
  D x1[U], f[U];
  M m[U];
  bool any = false;
  for (unsigned u = 0; u < U; ++u) {
    x1[u] = V::load(a + u * kVector);
    m[u] = V::at_least(x1[u], floor);
    any |= V::any(m[u]);
  }
  if (!any) return;
  const D k = V::splat(r.k);
  switch (r.kind) {
    case STEP_MONO_AT_MOST_ONE:  // k x1 is at most x1: the limit changes nothing
      for (unsigned u = 0; u < U; ++u) {
        f[u] = V::keep_mul(m[u], k, x1[u]);
        V::store(a + u * kVector, V::sub(x1[u], f[u]));
      }
      break;
    case STEP_MONO:
      for (unsigned u = 0; u < U; ++u) {
        f[u] = V::keep_min(m[u], V::mul(k, x1[u]), x1[u]);
        V::store(a + u * kVector, V::sub(x1[u], f[u]));
      }
      break;
    case STEP_BI: {
      double *const b = x + r.r2 * kWidth;
      D x2[U];
      any = false;
      for (unsigned u = 0; u < U; ++u) {
        x2[u] = V::load(b + u * kVector);
        m[u] = V::at_least_too(m[u], x2[u], floor);
        any |= V::any(m[u]);
      }
      if (!any) return;
      for (unsigned u = 0; u < U; ++u) {
        f[u] = V::keep_min(m[u], V::mul(V::mul(k, x1[u]), x2[u]), V::min(x2[u], x1[u]));
        V::store(a + u * kVector, V::sub(x1[u], f[u]));
        V::store(b + u * kVector, V::sub(x2[u], f[u]));
      }
      break;
    }
    default: {  // STEP_BI_SAME
      const D one = V::splat(1.0), half = V::splat(0.5);
      for (unsigned u = 0; u < U; ++u) {
        const D g = V::mul(V::mul(k, x1[u]), V::sub(x1[u], one));
        m[u] = V::positive_too(m[u], g);
        f[u] = V::keep_min(m[u], g, V::mul(x1[u], half));
        V::store(a + u * kVector, V::sub(x1[u], V::add(f[u], f[u])));
      }
      break;
    }
  }
  const D top = V::splat(static_cast<double>(kMaxCount));
  for (unsigned i = 0; i < r.products; ++i) {
    double *const p = x + r.p[i] * kWidth;
    for (unsigned u = 0; u < U; ++u)
      V::store(p + u * kVector, V::min(V::add(V::load(p + u * kVector), f[u]), top));
  }
}

template <class V, unsigned U>
bool run_step_lanes(StepLaneWork &w) {
  constexpr std::size_t kWidth = V::kLanes * U;
  double *const x = w.x;
  const StepLaneReaction *const first = w.reactions;
  const StepLaneReaction *const last = first + w.reaction_count;
  const typename V::D floor = V::splat(w.floor);
  for (std::uint32_t p = 0; p < w.point_count; ++p) {
    w.observe(w.context, p, x, kWidth);
    if (w.progress) {
      for (unsigned j = 0; j < w.count; ++j) w.progress(static_cast<float>(STEPS_PER_POINT));
    }
    if (p + 1 == w.point_count) break;
    for (std::uint32_t block = 0; block < STEPS_PER_POINT / 2; block += kSweepsPerStopCheck) {
      if (w.stopped()) return false;
      for (std::uint32_t sweep = 0; sweep < kSweepsPerStopCheck; ++sweep) {
        for (const StepLaneReaction *r = first; r != last; ++r) fire_step<V, U>(*r, x, floor);
        for (const StepLaneReaction *r = last; r != first;) fire_step<V, U>(*--r, x, floor);
      }
    }
  }
  return true;
}

template <class V>
bool run_step_lanes_of(StepLaneWork &w) {
  switch (w.vectors) {
    case 1:
      return run_step_lanes<V, 1>(w);
    case 2:
      return run_step_lanes<V, 2>(w);
    case 4:
      return run_step_lanes<V, 4>(w);
    default:
      return run_step_lanes<V, kStepMostVectors>(w);
  }
}

}  // namespace
