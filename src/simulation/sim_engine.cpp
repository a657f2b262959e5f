#include "simulation/sim_engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "simulation/sim_progress.h"
#include "simulation/step_judgement.h"

bool EngineModel::add(std::uint32_t r1, std::uint32_t r2, const std::uint32_t products[5], float rate) {
  const std::uint32_t sink = species_count;
  if (sink >= NO_SPECIES || r1 >= sink || (r2 != NO_SPECIES && r2 >= sink)) return false;
  if (!(rate >= 0)) return false;  // negative or not a number; an infinite rate is clamped when used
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
    r.kind = rate > 1.0f ? ENGINE_MONO_CAPPED : ENGINE_MONO;
    if (products[2] != sink) {
      if (extra_products.size() > NO_SPECIES - kExtraEntries) return false;
      r.kind = ENGINE_MONO_EXTRA;
      r.extra = static_cast<std::uint16_t>(extra_products.size());
      extra_products.insert(extra_products.end(),
                            {static_cast<std::uint16_t>(products[2]), static_cast<std::uint16_t>(products[3]),
                             static_cast<std::uint16_t>(products[4])});
    }
  } else {
    r.k = rate * ALPHA;
    r.kind = r1 == r2 ? ENGINE_BI_SAME : ENGINE_BI;
  }
  reactions.push_back(r);
  return true;
}

void EngineModel::index_takers() {
  // Counted, then placed: each species' takers stay in table order.
  taker_start.assign(reactions.empty() ? 0 : species_count + 1, 0);
  takers.clear();
  if (reactions.empty()) return;
  for (const EngineReaction &r : reactions) {
    ++taker_start[r.r1 + 1];
    if (r.r2 != NO_SPECIES && r.r2 != r.r1) ++taker_start[r.r2 + 1];
  }
  for (std::uint32_t s = 0; s < species_count; ++s) taker_start[s + 1] += taker_start[s];
  takers.resize(taker_start[species_count]);
  std::vector<std::uint32_t> next(taker_start.begin(), taker_start.end() - 1);
  for (std::uint32_t i = 0; i < reactions.size(); ++i) {
    const EngineReaction &r = reactions[i];
    takers[next[r.r1]++] = i;
    if (r.r2 != NO_SPECIES && r.r2 != r.r1) takers[next[r.r2]++] = i;
  }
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
  out.index_takers();
  return true;
}

namespace {

inline float unit_draw(std::uint64_t s[2]) { return unit_float(xorshift128plus(s)); }

// trunc(pr), plus one when the fraction pr - trunc(pr) beats u. With SSE4.1 the whole part comes from
// one rounding instruction instead of a conversion to integer and back, which shortens the chain from
// one reaction's counts to the next; both forms give the same number.
template <bool kRoundInstruction>
inline std::int64_t draw_events(float pr, float u) {
  if (kRoundInstruction) {
    const float whole = __builtin_truncf(pr);
    return static_cast<std::int64_t>(whole) + (pr - whole > u);
  }
  const std::int64_t n = static_cast<std::int64_t>(pr);
  return n + (pr - static_cast<float>(n) > u);
}

// Number of events for an expected number pr. pr is clamped to the molecules available before any
// integer conversion (it may be infinite when a constant was zero).
template <bool kRoundInstruction>
inline std::uint32_t event_count(float pr, float u, std::uint32_t available) {
  const float cap = static_cast<float>(available);
  if (!(pr < cap)) pr = cap;
  const std::int64_t n = draw_events<kRoundInstruction>(pr, u);
  return n > available ? available : static_cast<std::uint32_t>(n);
}

// The same for a rate of at most 1, where pr cannot exceed the count: only counts from 2^24 up, which
// single precision may round upwards, need the limit.
template <bool kRoundInstruction>
inline std::uint32_t small_event_count(float pr, float u, std::uint32_t available) {
  const std::int64_t n = draw_events<kRoundInstruction>(pr, u);
  return n > available ? available : static_cast<std::uint32_t>(n);
}

// Adds n molecules to species p. A count that would pass the largest u32 is held there and reported
// through `held`, as the deterministic engine holds its stored amounts; the sink is never read, so it
// wraps unreported.
inline void add_molecules(std::uint32_t *x, std::uint32_t p, std::uint32_t n, std::uint32_t sink,
                          bool &held) {
  std::uint32_t sum = x[p] + n;
  if (__builtin_expect(sum < n, 0) && p != sink) {
    sum = kMaxCount;
    held = true;
  }
  x[p] = sum;
}

// Counts are updated in place, one term after the other, so a species that appears twice in a reaction
// (as both reactants, or as reactant and product) receives every one of its changes.
template <bool kRoundInstruction>
inline void fire_stochastic(const EngineReaction &r, std::uint32_t *x, std::uint64_t s[2],
                            const std::uint16_t *extra, std::uint32_t sink, bool &held) {
  const std::uint32_t c1 = x[r.r1];
  if (!c1) return;
  const float u = unit_draw(s);
  std::uint32_t n;
  switch (r.kind) {
    case ENGINE_MONO:
      n = small_event_count<kRoundInstruction>(static_cast<float>(c1) * r.k, u, c1);
      x[r.r1] -= n;
      break;
    case ENGINE_MONO_EXTRA: {
      n = event_count<kRoundInstruction>(static_cast<float>(c1) * r.k, u, c1);
      x[r.r1] -= n;
      const std::uint16_t *e = extra + r.extra;
      add_molecules(x, e[0], n, sink, held);
      add_molecules(x, e[1], n, sink, held);
      add_molecules(x, e[2], n, sink, held);
      break;
    }
    case ENGINE_BI: {
      const std::uint32_t c2 = x[r.r2];
      if (!c2) return;
      const std::uint32_t available = std::min(c1, c2);
      const float pr = r.k * static_cast<float>(c1) * static_cast<float>(c2);
      n = event_count<kRoundInstruction>(pr, u, available);
      x[r.r1] -= n;
      x[r.r2] -= n;
      break;
    }
    case ENGINE_BI_SAME: {  // c(c-1) ordered pairs, two molecules per event
      const float pr = r.k * static_cast<float>(c1) * static_cast<float>(c1 - 1);
      n = event_count<kRoundInstruction>(pr, u, c1 / 2);
      x[r.r1] -= 2 * n;
      break;
    }
    default:  // ENGINE_MONO_CAPPED
      n = event_count<kRoundInstruction>(static_cast<float>(c1) * r.k, u, c1);
      x[r.r1] -= n;
      break;
  }
  add_molecules(x, r.p0, n, sink, held);
  add_molecules(x, r.p1, n, sink, held);
}

// Adds f to the amount of species p, held at kMaxCount as the stochastic engine holds its counts and
// reported through `held`: an amount let past it could grow on to infinity, and from there to no number
// at all. The sink, never read, is held too but not reported.
inline void add_amount(double *x, std::uint32_t p, double f, std::uint32_t sink, bool &held) {
  const double sum = x[p] + f;
  const bool over = sum > static_cast<double>(kMaxCount);
  x[p] = over ? static_cast<double>(kMaxCount) : sum;
  held |= over & (p != sink);
}

// One reaction of the deterministic engine. Amounts below one molecule take no part.
__attribute__((always_inline)) inline void fire_deterministic(const EngineReaction &r, double *x,
                                                              const std::uint16_t *extra, std::uint32_t sink,
                                                              bool &held) {
  const double x1 = x[r.r1];
  if (x1 < 1.0) return;
  const double k = static_cast<double>(r.k);
  double f;
  switch (r.kind) {
    case ENGINE_MONO:
    case ENGINE_MONO_CAPPED:
    case ENGINE_MONO_EXTRA:
      f = k * x1;
      if (!(f < x1)) f = x1;
      x[r.r1] -= f;
      if (r.kind == ENGINE_MONO_EXTRA) {
        const std::uint16_t *e = extra + r.extra;
        add_amount(x, e[0], f, sink, held);
        add_amount(x, e[1], f, sink, held);
        add_amount(x, e[2], f, sink, held);
      }
      break;
    case ENGINE_BI: {
      const double x2 = x[r.r2];
      if (x2 < 1.0) return;
      f = k * x1 * x2;
      const double cap = std::min(x1, x2);
      if (!(f < cap)) f = cap;
      x[r.r1] -= f;
      x[r.r2] -= f;
      break;
    }
    default:  // ENGINE_BI_SAME
      f = k * x1 * (x1 - 1.0);
      if (!(f < x1 / 2)) f = x1 / 2;
      x[r.r1] -= 2 * f;
      break;
  }
  add_amount(x, r.p0, f, sink, held);
  add_amount(x, r.p1, f, sink, held);
}

}  // namespace

bool sim_sweep_stochastic(const EngineModel &model, std::uint32_t *x, std::uint64_t rng[2], bool backward) {
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  const std::uint32_t sink = model.species_count;
  bool held = false;
  if (backward) {
    for (const EngineReaction *r = last; r != first;) fire_stochastic<false>(*--r, x, rng, extra, sink, held);
  } else {
    for (const EngineReaction *r = first; r != last; ++r)
      fire_stochastic<false>(*r, x, rng, extra, sink, held);
  }
  return held;
}

bool sim_sweep_deterministic(const EngineModel &model, double *x, bool backward) {
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  const std::uint32_t sink = model.species_count;
  bool held = false;
  if (backward) {
    for (const EngineReaction *r = last; r != first;) fire_deterministic(*--r, x, extra, sink, held);
  } else {
    for (const EngineReaction *r = first; r != last; ++r) fire_deterministic(*r, x, extra, sink, held);
  }
  return held;
}

namespace {

// N runs side by side on one thread. Each run is exactly what it would be alone; interleaving them
// gives the processor independent work while one run waits on its chain of counts (a reaction reads
// what the reaction before it wrote).
template <int N, bool kRoundInstruction>
__attribute__((always_inline)) inline unsigned run_stochastic(const EngineModel &model, SimRun *const runs[N],
                                                              ProgressCallback progress) {
  const std::uint32_t species = model.species_count;
  const std::uint32_t points = model.point_count;
  bool held[N] = {};
  std::vector<std::uint32_t> counts[N];
  std::uint32_t *x[N];
  std::uint64_t s[N][2];
  for (int j = 0; j < N; ++j) {
    counts[j].assign(runs[j]->counts, runs[j]->counts + species + 1);
    x[j] = counts[j].data();
    s[j][0] = runs[j]->rng[0];
    s[j][1] = runs[j]->rng[1];
  }
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  bool stopped = false;
  for (std::uint32_t p = 0; p < points && !stopped; ++p) {
    for (int j = 0; j < N; ++j) {
      for (std::uint32_t i = 0; i < species; ++i)
        runs[j]->results[static_cast<std::size_t>(i) * points + p] = x[j][i];
      if (progress) progress(static_cast<float>(STEPS_PER_POINT));
    }
    for (std::uint32_t block = 0; block < STEPS_PER_POINT / 2; block += kSweepsPerStopCheck) {
      if (simulation_stop_requested()) {
        stopped = true;
        break;
      }
      for (std::uint32_t sweep = 0; sweep < kSweepsPerStopCheck; ++sweep) {
        for (const EngineReaction *r = first; r != last; ++r) {
          for (int j = 0; j < N; ++j)
            fire_stochastic<kRoundInstruction>(*r, x[j], s[j], extra, species, held[j]);
        }
        for (const EngineReaction *r = last; r != first;) {
          --r;
          for (int j = 0; j < N; ++j)
            fire_stochastic<kRoundInstruction>(*r, x[j], s[j], extra, species, held[j]);
        }
      }
    }
  }
  unsigned held_runs = 0;
  for (int j = 0; j < N; ++j) {
    runs[j]->rng[0] = s[j][0];
    runs[j]->rng[1] = s[j][1];
    held_runs |= static_cast<unsigned>(held[j]) << j;
  }
  return held_runs;
}

template <int N>
unsigned run_stochastic_portable(const EngineModel &model, SimRun *const runs[N], ProgressCallback progress) {
  return run_stochastic<N, false>(model, runs, progress);
}

#if defined(__x86_64__) || defined(__i386__)
template <int N>
__attribute__((target("sse4.1"))) unsigned run_stochastic_sse41(const EngineModel &model,
                                                                SimRun *const runs[N],
                                                                ProgressCallback progress) {
  return run_stochastic<N, true>(model, runs, progress);
}
#endif

// The same runs, on the fastest form this processor has.
template <int N>
unsigned run_stochastic_here(const EngineModel &model, SimRun *const runs[N], ProgressCallback progress) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool sse41 = __builtin_cpu_supports("sse4.1");
  if (sse41) return run_stochastic_sse41<N>(model, runs, progress);
#endif
  return run_stochastic_portable<N>(model, runs, progress);
}

}  // namespace

bool sim_run_stochastic(const EngineModel &model, SimRun &run, ProgressCallback progress) {
  SimRun *const runs[1] = {&run};
  return run_stochastic_here<1>(model, runs, progress) != 0;
}

unsigned sim_run_stochastic_pair(const EngineModel &model, SimRun &a, SimRun &b, ProgressCallback progress) {
  SimRun *const runs[2] = {&a, &b};
  return run_stochastic_here<2>(model, runs, progress);
}

namespace {

// The deterministic engine's run, its results where they go, judged as it goes where there is a judge.
// After the last recorded point the engine goes on to the end of the duration, as it always has: a
// count held there is said.
bool run_deterministic(const EngineModel &model, SimRun &run, ProgressCallback progress, StepJudge *judge) {
  const std::uint32_t species = model.species_count;
  const std::uint32_t points = model.point_count;
  std::vector<double> amounts(run.counts, run.counts + species + 1);
  double *x = amounts.data();
  const EngineReaction *first = model.reactions.data();
  const EngineReaction *last = first + model.reactions.size();
  const std::uint16_t *extra = model.extra_products.data();
  const std::uint32_t sink = species;
  bool held = false;
  for (std::uint32_t p = 0; p < points; ++p) {
    for (std::uint32_t i = 0; i < species; ++i)
      run.results[static_cast<std::size_t>(i) * points + p] = stored_amount(x[i]);
    if (judge) judge->at(p, x);
    if (progress) progress(static_cast<float>(STEPS_PER_POINT));
    for (std::uint32_t block = 0; block < STEPS_PER_POINT / 2; block += kSweepsPerStopCheck) {
      if (simulation_stop_requested()) return held;
      for (std::uint32_t sweep = 0; sweep < kSweepsPerStopCheck; ++sweep) {
        for (const EngineReaction *r = first; r != last; ++r) fire_deterministic(*r, x, extra, sink, held);
        for (const EngineReaction *r = last; r != first;) fire_deterministic(*--r, x, extra, sink, held);
      }
    }
  }
  return held;
}

}  // namespace

bool sim_run_deterministic(const EngineModel &model, SimRun &run, ProgressCallback progress,
                           const StepJudging *judging) {
  if (!judging) return run_deterministic(model, run, progress, nullptr);
  StepJudge judge(*judging, run.counts);
  const bool held = run_deterministic(model, run, progress, &judge);
  if (!simulation_stop_requested()) run.step = judge.verdict(model);
  return held;
}
