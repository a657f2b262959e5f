#include "simulation/sim_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool EngineModel::add(std::uint32_t r1, std::uint32_t r2, const std::uint32_t products[5], float rate) {
  const std::uint32_t sink = species_count;
  if (sink >= NO_SPECIES || r1 >= sink || (r2 != NO_SPECIES && r2 >= sink)) return false;
  for (int i = 0; i < 5; ++i) {
    if (products[i] > sink) return false;
  }
  EngineReaction r;
  r.r1 = static_cast<std::uint16_t>(r1);
  r.r2 = static_cast<std::uint16_t>(r2);
  r.p0 = static_cast<std::uint16_t>(products[0]);
  r.p1 = static_cast<std::uint16_t>(products[1]);
  r.extra = 0;
  if (r2 == NO_SPECIES) {
    r.k = rate;
    r.kind = ENGINE_MONO;
    if (products[2] != sink) {
      if (extra_products.size() > NO_SPECIES - 3) return false;
      r.kind = ENGINE_MONO_EXTRA;
      r.extra = static_cast<std::uint16_t>(extra_products.size());
      extra_products.insert(extra_products.end(), {static_cast<std::uint16_t>(products[2]),
                                                   static_cast<std::uint16_t>(products[3]),
                                                   static_cast<std::uint16_t>(products[4])});
    }
  } else {
    r.k = rate * ALPHA;
    r.kind = r1 == r2 ? ENGINE_BI_SAME : ENGINE_BI;
  }
  reactions.push_back(r);
  return true;
}

bool build_engine_model(const SimModel &model, std::uint32_t point_count, EngineModel &out) {
  out = EngineModel();
  out.species_count = model.sink();
  out.point_count = point_count;
  out.reactions.reserve(model.reactions.size());
  const std::uint32_t sink = model.sink();
  auto product = [sink](std::uint16_t p) { return p < sink ? std::uint32_t{p} : sink; };
  for (const SimReaction &r : model.reactions) {
    const std::uint32_t products[5] = {product(r.p0), product(r.p1), product(r.p2), product(r.p3),
                                       product(r.p4)};
    if (!out.add(r.r1, r.r2 == kSimNone ? NO_SPECIES : r.r2, products, r.rate)) return false;
  }
  return true;
}

namespace {

// Number of events for an expected number pr: its whole part, plus one when the fraction beats u.
// pr is clamped to the molecules available before any integer conversion (it may be infinite or NaN
// when a constant was zero).
inline std::uint32_t event_count(float pr, float u, std::uint32_t available) {
  const float cap = static_cast<float>(available);
  if (!(pr < cap)) pr = cap;
  std::int64_t n = static_cast<std::int64_t>(pr);
  if (pr - static_cast<float>(n) > u) ++n;
  return n > available ? available : static_cast<std::uint32_t>(n);
}

// Counts are updated in place, one term after the other, so a species that appears twice in a reaction
// (as both reactants, or as reactant and product) receives every one of its changes.
inline void fire_stochastic(const EngineReaction &r, std::uint32_t *x, std::uint64_t s[2],
                            const std::uint16_t *extra) {
  const std::uint32_t c1 = x[r.r1];
  if (!c1) return;
  const float u = static_cast<float>(xorshift128plus(s)) * 0x1p-64f;
  std::uint32_t n;
  switch (r.kind) {
    case ENGINE_MONO:
      n = event_count(static_cast<float>(c1) * r.k, u, c1);
      x[r.r1] -= n;
      break;
    case ENGINE_MONO_EXTRA: {
      n = event_count(static_cast<float>(c1) * r.k, u, c1);
      x[r.r1] -= n;
      const std::uint16_t *e = extra + r.extra;
      x[e[0]] += n;
      x[e[1]] += n;
      x[e[2]] += n;
      break;
    }
    case ENGINE_BI: {
      const std::uint32_t c2 = x[r.r2];
      if (!c2) return;
      n = event_count(r.k * static_cast<float>(c1) * static_cast<float>(c2), u, std::min(c1, c2));
      x[r.r1] -= n;
      x[r.r2] -= n;
      break;
    }
    default:  // ENGINE_BI_SAME: c(c-1) ordered pairs, two molecules per event
      n = event_count(r.k * static_cast<float>(c1) * static_cast<float>(c1 - 1), u, c1 / 2);
      x[r.r1] -= 2 * n;
      break;
  }
  x[r.p0] += n;
  x[r.p1] += n;
}

inline void fire_deterministic(const EngineReaction &r, double *x, const std::uint16_t *extra) {
  const double x1 = x[r.r1];
  if (x1 < 1.0) return;
  double f;
  switch (r.kind) {
    case ENGINE_MONO:
    case ENGINE_MONO_EXTRA:
      f = static_cast<double>(r.k) * x1;
      if (!(f < x1)) f = x1;
      x[r.r1] -= f;
      if (r.kind == ENGINE_MONO_EXTRA) {
        const std::uint16_t *e = extra + r.extra;
        x[e[0]] += f;
        x[e[1]] += f;
        x[e[2]] += f;
      }
      break;
    case ENGINE_BI: {
      const double x2 = x[r.r2];
      if (x2 < 1.0) return;
      f = static_cast<double>(r.k) * x1 * x2;
      const double cap = std::min(x1, x2);
      if (!(f < cap)) f = cap;
      x[r.r1] -= f;
      x[r.r2] -= f;
      break;
    }
    default:  // ENGINE_BI_SAME
      f = static_cast<double>(r.k) * x1 * (x1 - 1.0);
      if (!(f < x1 / 2)) f = x1 / 2;
      x[r.r1] -= 2 * f;
      break;
  }
  x[r.p0] += f;
  x[r.p1] += f;
}

inline std::uint32_t stored_amount(double a) {
  if (!(a > 0)) return 0;
  if (a >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(a);
}

}  // namespace

void sim_sweep_stochastic(const EngineModel &model, std::uint32_t *x, std::uint64_t rng[2], bool backward) {
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  if (backward) {
    for (const EngineReaction *r = last; r != first;) fire_stochastic(*--r, x, rng, extra);
  } else {
    for (const EngineReaction *r = first; r != last; ++r) fire_stochastic(*r, x, rng, extra);
  }
}

void sim_sweep_deterministic(const EngineModel &model, double *x, bool backward) {
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  if (backward) {
    for (const EngineReaction *r = last; r != first;) fire_deterministic(*--r, x, extra);
  } else {
    for (const EngineReaction *r = first; r != last; ++r) fire_deterministic(*r, x, extra);
  }
}

void sim_run_stochastic(const EngineModel &model, SimRun &run, ProgressCallback progress) {
  const std::uint32_t species = model.species_count;
  const std::uint32_t points = model.point_count;
  std::vector<std::uint32_t> counts(run.counts, run.counts + species + 1);
  std::uint32_t *x = counts.data();
  std::uint64_t s[2] = {run.rng[0], run.rng[1]};
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  for (std::uint32_t p = 0; p < points; ++p) {
    for (std::uint32_t i = 0; i < species; ++i) run.results[static_cast<std::size_t>(i) * points + p] = x[i];
    if (progress) progress(static_cast<float>(STEPS_PER_POINT));
    for (std::uint32_t sweep = 0; sweep < STEPS_PER_POINT / 2; ++sweep) {
      for (const EngineReaction *r = first; r != last; ++r) fire_stochastic(*r, x, s, extra);
      for (const EngineReaction *r = last; r != first;) fire_stochastic(*--r, x, s, extra);
    }
  }
  run.rng[0] = s[0];
  run.rng[1] = s[1];
}

void sim_run_deterministic(const EngineModel &model, SimRun &run, ProgressCallback progress) {
  const std::uint32_t species = model.species_count;
  const std::uint32_t points = model.point_count;
  std::vector<double> amounts(run.counts, run.counts + species + 1);
  double *x = amounts.data();
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  for (std::uint32_t p = 0; p < points; ++p) {
    for (std::uint32_t i = 0; i < species; ++i) {
      run.results[static_cast<std::size_t>(i) * points + p] = stored_amount(x[i]);
    }
    if (progress) progress(static_cast<float>(STEPS_PER_POINT));
    for (std::uint32_t sweep = 0; sweep < STEPS_PER_POINT / 2; ++sweep) {
      for (const EngineReaction *r = first; r != last; ++r) fire_deterministic(*r, x, extra);
      for (const EngineReaction *r = last; r != first;) fire_deterministic(*--r, x, extra);
    }
  }
}
