// The lane engine's sweep, written once over a unit's vector operations V. Each unit's file includes it
// after switching on its instruction set; it includes nothing that file has not included before, so no
// library code is compiled for a unit that the processor may lack.
#pragma once

#include "simulation/sim_lanes_work.h"

namespace {

#define SIM_LANES_INLINE inline __attribute__((always_inline))

// One reaction on lanes whose counts are known. kWide: some count of the reaction reaches 2^31, which
// the units without unsigned conversions take the long way round.
template <class V, bool kWide>
SIM_LANES_INLINE void fire_counts(const LaneReaction &r, std::uint32_t *x, typename V::C c1, typename V::C c2,
                                  typename V::M zero, typename V::Rng &rng, typename V::Held &held) {
  using C = typename V::C;
  using F = typename V::F;
  constexpr unsigned W = V::kLanes;
  const F u = rng.draw(zero);
  C n;
  switch (r.kind) {
    case LANE_MONO: {
      const F c1f = V::template to_float<kWide>(c1);
      n = V::template events<kWide>(V::mul(c1f, V::splat(r.k)), c1f, u, c1);
      V::store(x + r.r1 * W, V::sub(c1, n));
      break;
    }
    case LANE_BI: {
      // The float of the smaller count is the smaller float: rounding keeps the order.
      const F c1f = V::template to_float<kWide>(c1), c2f = V::template to_float<kWide>(c2);
      const F pr = V::mul(V::mul(V::splat(r.k), c1f), c2f), cap = V::min(c1f, c2f);
      n = V::template events<kWide>(pr, cap, u, V::min_u(c1, c2));
      V::store(x + r.r1 * W, V::sub(c1, n));
      V::store(x + r.r2 * W, V::sub(c2, n));
      break;
    }
    default: {  // LANE_BI_SAME: c(c-1) ordered pairs, two molecules per event. A lane without molecules
      // wraps c - 1, and its limit of 0 events cancels whatever that gives.
      const C half = V::half(c1);
      const F pr = V::mul(V::mul(V::splat(r.k), V::template to_float<kWide>(c1)),
                          V::template to_float<kWide>(V::dec(c1)));
      const F cap = V::template to_float<kWide>(half);
      n = V::template events<kWide>(pr, cap, u, half);
      V::store(x + r.r1 * W, V::sub(c1, V::add(n, n)));
      break;
    }
  }
  for (unsigned i = 0; i < r.products; ++i) {
    std::uint32_t *const p = x + r.p[i] * W;
    V::store(p, V::add_held(V::load(p), n, held));
  }
}

template <class V>
SIM_LANES_INLINE void fire(const LaneReaction &r, std::uint32_t *x, typename V::Rng &rng,
                           typename V::Held &held) {
  constexpr unsigned W = V::kLanes;
  const typename V::C c1 = V::load(x + r.r1 * W);
  const typename V::M zero = V::zero_lanes(c1);
  if (V::all(zero)) return;  // no lane draws
  // r2 is r1 for the kinds of one reactant.
  const typename V::C c2 = V::load(x + r.r2 * W);
  if (V::kNeedsWide && V::any_wide(c1, c2))
    fire_counts<V, true>(r, x, c1, c2, zero, rng, held);
  else
    fire_counts<V, false>(r, x, c1, c2, zero, rng, held);
}

template <class V>
unsigned run_lanes(LaneWork &w) {
  constexpr unsigned W = V::kLanes;
  const std::uint32_t species = w.species_count, points = w.point_count;
  std::uint32_t *const x = w.x;
  const LaneReaction *const first = w.reactions;
  const LaneReaction *const last = first + w.reaction_count;
  typename V::Rng rng(w.s0, w.s1);
  typename V::Held held = V::no_held();
  bool stopped = false;
  for (std::uint32_t p = 0; p < points && !stopped; ++p) {
    for (unsigned j = 0; j < w.count; ++j) {
      std::uint32_t *const results = w.runs[j]->results + p;
      for (std::uint32_t i = 0; i < species; ++i)
        results[static_cast<std::size_t>(i) * points] = x[i * W + j];
      if (w.progress) w.progress(static_cast<float>(STEPS_PER_POINT));
    }
    for (std::uint32_t block = 0; block < STEPS_PER_POINT / 2; block += kSweepsPerStopCheck) {
      if (w.stopped()) {
        stopped = true;
        break;
      }
      for (std::uint32_t sweep = 0; sweep < kSweepsPerStopCheck; ++sweep) {
        for (const LaneReaction *r = first; r != last; ++r) fire<V>(*r, x, rng, held);
        for (const LaneReaction *r = last; r != first;) fire<V>(*--r, x, rng, held);
      }
    }
  }
  rng.save(w.s0, w.s1);
  return V::held_lanes(held) & ((1u << w.count) - 1);
}

}  // namespace
