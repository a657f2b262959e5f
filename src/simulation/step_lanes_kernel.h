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
// operation rounds once: the files are compiled without contraction into fused multiply-adds. Where
// amounts stay in registers through a binding's step (StepLaneStep), only the loads and stores between
// its reactions are left out, and the hold at kMaxCount only where a group's amounts cannot come near
// it (StepLaneModel::weights).
#pragma once

#include "simulation/step_lanes_work.h"

namespace {

#define STEP_LANES_INLINE inline __attribute__((always_inline))

// Reaction r on the amounts of its reactants, held in x1 (and x2 for two different reactants): f where
// a lane takes part, taken from them. With kSkip, answers false, changing nothing, where no lane takes
// part; without, such a reaction takes and gives 0, which changes no amount either (none is ever -0).
template <class V, unsigned U, bool kSkip>
STEP_LANES_INLINE bool react(const StepLaneReaction &r, typename V::D (&x1)[U], typename V::D (&x2)[U],
                             typename V::D (&f)[U], typename V::D floor) {
  using D = typename V::D;
  using M = typename V::M;
  M m[U];
  bool any = false;
  const D k = V::splat(r.k);
  if (r.kind == STEP_BI) {
    // Both reactants are at the floor or above where the lesser is: no amount is ever a NaN.
    D least[U];
    for (unsigned u = 0; u < U; ++u) {
      least[u] = V::min(x2[u], x1[u]);
      m[u] = V::at_least(least[u], floor);
      if (kSkip) any |= V::any(m[u]);
    }
    if (kSkip && !any) return false;
    for (unsigned u = 0; u < U; ++u) {
      f[u] = V::keep_min(m[u], V::mul(V::mul(k, x1[u]), x2[u]), least[u]);
      x1[u] = V::sub(x1[u], f[u]);
      x2[u] = V::sub(x2[u], f[u]);
    }
    return true;
  }
  for (unsigned u = 0; u < U; ++u) {
    m[u] = V::at_least(x1[u], floor);
    if (kSkip) any |= V::any(m[u]);
  }
  if (kSkip && !any) return false;
  switch (r.kind) {
    case STEP_MONO_AT_MOST_ONE:  // k x1 is at most x1: the limit changes nothing
      for (unsigned u = 0; u < U; ++u) {
        f[u] = V::keep_mul(m[u], k, x1[u]);
        x1[u] = V::sub(x1[u], f[u]);
      }
      break;
    case STEP_MONO:
      for (unsigned u = 0; u < U; ++u) {
        f[u] = V::keep_min(m[u], V::mul(k, x1[u]), x1[u]);
        x1[u] = V::sub(x1[u], f[u]);
      }
      break;
    default: {  // STEP_BI_SAME
      const D one = V::splat(1.0), half = V::splat(0.5);
      for (unsigned u = 0; u < U; ++u) {
        const D g = V::mul(V::mul(k, x1[u]), V::sub(x1[u], one));
        m[u] = V::positive_too(m[u], g);
        f[u] = V::keep_min(m[u], g, V::mul(x1[u], half));
        x1[u] = V::sub(x1[u], V::add(f[u], f[u]));
      }
      break;
    }
  }
  return true;
}

// A product's amount plus f, held at kMaxCount unless kBounded (no amount can come near it).
template <class V, unsigned U, bool kBounded>
STEP_LANES_INLINE void gain(typename V::D (&p)[U], const typename V::D (&f)[U]) {
  const typename V::D top = V::splat(static_cast<double>(kMaxCount));
  for (unsigned u = 0; u < U; ++u) p[u] = kBounded ? V::add(p[u], f[u]) : V::min(V::add(p[u], f[u]), top);
}

// U vectors of one species' amounts, from a (the first of them).
template <class V, unsigned U>
STEP_LANES_INLINE void load(typename V::D (&v)[U], const double *a) {
  for (unsigned u = 0; u < U; ++u) v[u] = V::load(a + u * V::kLanes);
}

template <class V, unsigned U>
STEP_LANES_INLINE void store(double *a, const typename V::D (&v)[U]) {
  for (unsigned u = 0; u < U; ++u) V::store(a + u * V::kLanes, v[u]);
}

// Product i of r, in memory (its U vectors from vector `first` of rows kWidth doubles apart), plus f.
template <class V, unsigned U, std::size_t kWidth, bool kBounded>
STEP_LANES_INLINE void gain_in_memory(const StepLaneReaction &r, unsigned i, double *x, unsigned first,
                                      const typename V::D (&f)[U]) {
  double *const a = x + r.p[i] * kWidth + first * V::kLanes;
  typename V::D p[U];
  load<V, U>(p, a);
  gain<V, U, kBounded>(p, f);
  store<V, U>(a, p);
}

template <class V, unsigned U, bool kBounded>
STEP_LANES_INLINE void fire_step(const StepLaneReaction &r, double *x, typename V::D floor) {
  constexpr std::size_t kWidth = V::kLanes * U;
  typename V::D x1[U], f[U];
  load<V, U>(x1, x + r.r1 * kWidth);
  if (r.kind == STEP_BI) {
    typename V::D x2[U];
    load<V, U>(x2, x + r.r2 * kWidth);
    if (!react<V, U, true>(r, x1, x2, f, floor)) return;
    store<V, U>(x + r.r2 * kWidth, x2);
  } else if (!react<V, U, true>(r, x1, x1, f, floor)) {
    return;
  }
  store<V, U>(x + r.r1 * kWidth, x1);
  for (unsigned i = 0; i < r.products; ++i) gain_in_memory<V, U, kWidth, kBounded>(r, i, x, 0, f);
}

// A binding's step (StepLaneStep) on H of the vectors, from vector `first` of rows kWidth doubles
// apart, its reactions in the table's order or backward: X, S and Y in registers throughout.
template <class V, unsigned H, std::size_t kWidth, bool kBackward, bool kBounded>
STEP_LANES_INLINE void fire_binding(const StepLaneStep &step, const StepLaneReaction *reactions, double *x,
                                    unsigned first, typename V::D floor) {
  using D = typename V::D;
  const StepLaneReaction &binding = reactions[step.first], &unbinding = reactions[step.first + 1];
  double *const at[3] = {x + binding.r1 * kWidth + first * V::kLanes,
                         x + binding.r2 * kWidth + first * V::kLanes,
                         x + binding.p[0] * kWidth + first * V::kLanes};
  D held[3][H], f[H];
  D(&xs)[H] = held[StepLaneStep::kHeldX];
  D(&s)[H] = held[StepLaneStep::kHeldS];
  D(&y)[H] = held[StepLaneStep::kHeldY];
  for (unsigned h = 0; h < 3; ++h) load<V, H>(held[h], at[h]);
  auto bind = [&] {
    if (react<V, H, false>(binding, xs, s, f, floor)) gain<V, H, kBounded>(y, f);
  };
  auto unbind = [&] {
    if (react<V, H, false>(unbinding, y, y, f, floor)) {
      gain<V, H, kBounded>(xs, f);
      gain<V, H, kBounded>(s, f);
    }
  };
  auto third = [&] {
    if (step.count < 3) return;
    const StepLaneReaction &r = reactions[step.first + 2];
    if (!react<V, H, false>(r, y, y, f, floor)) return;
    for (unsigned i = 0; i < r.products; ++i) {
      switch (step.held[i]) {
        case StepLaneStep::kHeldX:
          gain<V, H, kBounded>(xs, f);
          break;
        case StepLaneStep::kHeldS:
          gain<V, H, kBounded>(s, f);
          break;
        case StepLaneStep::kHeldY:
          gain<V, H, kBounded>(y, f);
          break;
        default:
          gain_in_memory<V, H, kWidth, kBounded>(r, i, x, first, f);
          break;
      }
    }
  };
  if (kBackward) {
    third();
    unbind();
    bind();
  } else {
    bind();
    unbind();
    third();
  }
  for (unsigned h = 0; h < 3; ++h) store<V, H>(at[h], held[h]);
}

// The vectors a binding's step holds at once: as many of the U as the unit's registers hold, a divisor
// of U so that every pass takes as many.
template <class V, unsigned U>
constexpr unsigned held_vectors() {
  unsigned h = V::kHeldVectors < U ? V::kHeldVectors : U;
  while (U % h) --h;
  return h;
}

template <class V, unsigned U, bool kBackward, bool kBounded>
STEP_LANES_INLINE void fire(const StepLaneStep &step, const StepLaneReaction *reactions, double *x,
                            typename V::D floor) {
  constexpr unsigned kHeld = held_vectors<V, U>();
  if (step.count == 1) {
    fire_step<V, U, kBounded>(reactions[step.first], x, floor);
    return;
  }
  // Lanes are apart: the passes over the vectors may come in any order.
  for (unsigned first = 0; first < U; first += kHeld)
    fire_binding<V, kHeld, V::kLanes * U, kBackward, kBounded>(step, reactions, x, first, floor);
}

template <class V, unsigned U, bool kBounded>
bool run_step_lanes(StepLaneWork &w) {
  constexpr std::size_t kWidth = V::kLanes * U;
  double *const x = w.x;
  const StepLaneReaction *const reactions = w.reactions;
  const StepLaneStep *const first = w.steps;
  const StepLaneStep *const last = first + w.step_count;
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
        for (const StepLaneStep *s = first; s != last; ++s)
          fire<V, U, false, kBounded>(*s, reactions, x, floor);
        for (const StepLaneStep *s = last; s != first;) fire<V, U, true, kBounded>(*--s, reactions, x, floor);
      }
    }
  }
  return true;
}

template <class V, bool kBounded>
bool run_step_lanes_bounded(StepLaneWork &w) {
  switch (w.vectors) {
    case 1:
      return run_step_lanes<V, 1, kBounded>(w);
    case 2:
      return run_step_lanes<V, 2, kBounded>(w);
    case 4:
      return run_step_lanes<V, 4, kBounded>(w);
    default:
      return run_step_lanes<V, kStepMostVectors, kBounded>(w);
  }
}

template <class V>
bool run_step_lanes_of(StepLaneWork &w) {
  return w.bounded ? run_step_lanes_bounded<V, true>(w) : run_step_lanes_bounded<V, false>(w);
}

}  // namespace
