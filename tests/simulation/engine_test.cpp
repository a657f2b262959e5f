#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "simulation/continuous_solution.h"
#include "simulation/sim_engine.h"

namespace {

// A model over `species` species whose reactions are given as (r1, r2, products...) with the sink
// standing for "none".
struct Builder {
  EngineModel model;
  explicit Builder(std::uint32_t species) { model.species_count = species; }
  Builder &add(std::uint32_t r1, std::uint32_t r2, std::vector<std::uint32_t> products, float rate) {
    std::uint32_t p[5];
    for (int i = 0; i < 5; ++i)
      p[i] = i < static_cast<int>(products.size()) ? products[i] : model.species_count;
    EXPECT_TRUE(model.add(r1, r2, p, rate));
    return *this;
  }
};

float first_draw(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s[2] = {a, b};
  return static_cast<float>(xorshift128plus(s)) * 0x1p-64f;
}

// A generator state whose first draw is below (or at least) 0.5.
void state_with_draw(bool below_half, std::uint64_t s[2]) {
  for (std::uint64_t i = 1; i < 1000; ++i) {
    const std::uint64_t a = i * 0x9E3779B97F4A7C15ull, b = ~a;
    if ((first_draw(a, b) < 0.5f) == below_half) {
      s[0] = a;
      s[1] = b;
      return;
    }
  }
  ADD_FAILURE() << "no generator state found";
}

}  // namespace

TEST(Engine, GeneratorIsXorshift128Plus) {
  // Reference values computed by hand from the recurrence.
  std::uint64_t s[2] = {0x0044E2068BF01FB7ull, 0x012BB113D13EAF7Full};
  std::uint64_t t = s[0], v = s[1];
  t ^= t << 23;
  const std::uint64_t s1 = t ^ v ^ (t >> 17) ^ (v >> 26);
  EXPECT_EQ(xorshift128plus(s), s1 + v);
  EXPECT_EQ(s[0], 0x012BB113D13EAF7Full);
  EXPECT_EQ(s[1], s1);
}

TEST(Engine, MonomolecularRoundsByTheDraw) {
  // 10 molecules at rate 0.25: 2.5 expected events, so 3 when the draw is below 0.5, else 2.
  for (bool below : {true, false}) {
    Builder b(2);
    b.add(0, NO_SPECIES, {1}, 0.25f);
    std::vector<std::uint32_t> x = {10, 0, 0};
    std::uint64_t s[2];
    state_with_draw(below, s);
    sim_sweep_stochastic(b.model, x.data(), s, false);
    EXPECT_EQ(x[0], below ? 7u : 8u);
    EXPECT_EQ(x[1], below ? 3u : 2u);
  }
}

TEST(Engine, AbsentFirstReactantDrawsNothing) {
  Builder b(3);
  b.add(0, NO_SPECIES, {1}, 0.5f).add(0, 2, {1}, 1.0f);
  std::vector<std::uint32_t> x = {0, 0, 5, 0};
  std::uint64_t s[2] = {1, 2};
  sim_sweep_stochastic(b.model, x.data(), s, false);
  EXPECT_EQ(s[0], 1u);
  EXPECT_EQ(s[1], 2u);
  // An absent second reactant skips the reaction but spends the draw.
  Builder c(3);
  c.add(0, 2, {1}, 1.0f);
  std::vector<std::uint32_t> y = {4, 0, 0, 0};
  sim_sweep_stochastic(c.model, y.data(), s, false);
  EXPECT_EQ(s[0], 2u);
  EXPECT_EQ(y[0], 4u);
}

TEST(Engine, EventCountsNeverExceedTheMoleculesAvailable) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char *what;
    std::uint32_t r1, r2;
    float rate;
    std::vector<std::uint32_t> start, end;
  } cases[] = {
      // A + B -> C with more events expected than B has molecules: exactly B's count react.
      {"bimolecular", 0, 1, 1e6f, {50, 7, 0, 0}, {43, 0, 7, 0}},
      // An infinite binding rate (a zero constant) moves the smaller count, not a wrapped number.
      {"infinite rate", 0, 1, inf, {3, 9, 0, 0}, {0, 6, 3, 0}},
      // A per-step rate above 1 empties the reactant and no more.
      {"rate above one", 0, NO_SPECIES, 2.5f, {10, 0, 0, 0}, {0, 0, 10, 0}},
      // A + A -> C consumes two molecules per event: 7 molecules make at most 3 events.
      {"same species twice", 0, 0, 1e6f, {7, 0, 0, 0}, {1, 0, 3, 0}},
  };
  for (const Case &c : cases) {
    Builder b(3);
    b.add(c.r1, c.r2, {2}, c.rate);
    std::vector<std::uint32_t> x = c.start;
    std::uint64_t s[2] = {11, 13};
    sim_sweep_stochastic(b.model, x.data(), s, false);
    EXPECT_EQ(std::vector<std::uint32_t>(x.begin(), x.begin() + 3),
              std::vector<std::uint32_t>(c.end.begin(), c.end.begin() + 3))
        << c.what;
  }
}

TEST(Engine, SpeciesOnBothSidesKeepsEveryChange) {
  // G -> G + X: the catalyst-like source G must stay constant while X grows.
  Builder b(2);
  b.add(0, NO_SPECIES, {0, 1}, 0.5f);
  std::vector<std::uint32_t> x = {100, 0, 0};
  std::uint64_t s[2] = {5, 9};
  for (int i = 0; i < 10; ++i) sim_sweep_stochastic(b.model, x.data(), s, i & 1);
  EXPECT_EQ(x[0], 100u);
  EXPECT_EQ(x[1], 500u);
  std::vector<double> y = {100, 0, 0};
  for (int i = 0; i < 10; ++i) sim_sweep_deterministic(b.model, y.data(), i & 1);
  EXPECT_DOUBLE_EQ(y[0], 100);
  EXPECT_DOUBLE_EQ(y[1], 500);
}

TEST(Engine, CatalyticStepFeedsEveryProduct) {
  // F -> E + P0 + P1 + P2 + P3 at rate 1: all of F turns into the five products; the sink is untouched
  // by reads.
  Builder b(6);
  b.add(0, NO_SPECIES, {1, 2, 3, 4, 5}, 1.0f);
  std::vector<std::uint32_t> x = {20, 0, 0, 0, 0, 0, 0};
  std::uint64_t s[2] = {1, 1};
  sim_sweep_stochastic(b.model, x.data(), s, false);
  EXPECT_EQ(x, (std::vector<std::uint32_t>{0, 20, 20, 20, 20, 20, 0}));
  // A product list ending early fills the sink only.
  Builder c(3);
  c.add(0, NO_SPECIES, {1, 2}, 1.0f);
  std::vector<std::uint32_t> y = {4, 0, 0, 0};
  sim_sweep_stochastic(c.model, y.data(), s, true);
  EXPECT_EQ(y, (std::vector<std::uint32_t>{0, 4, 4, 0}));
}

TEST(Engine, DeterministicFluxes) {
  Builder b(4);
  b.add(0, 1, {2}, 1.0f / ALPHA);  // huge: limited by the smaller amount
  b.add(3, NO_SPECIES, {2}, 0.1f);
  std::vector<double> x = {5, 2.5, 0, 10, 0};
  sim_sweep_deterministic(b.model, x.data(), false);
  EXPECT_DOUBLE_EQ(x[0], 2.5);
  EXPECT_DOUBLE_EQ(x[1], 0);
  EXPECT_NEAR(x[3], 10 - 10 * 0.1, 1e-6);
  EXPECT_NEAR(x[2], 2.5 + 10 * 0.1, 1e-6);
  // Amounts below one molecule do not react.
  std::vector<double> y = {0.9, 5, 0, 0.5, 0};
  sim_sweep_deterministic(b.model, y.data(), false);
  EXPECT_EQ(y, (std::vector<double>{0.9, 5, 0, 0.5, 0}));
  // A + A: the flux is k x (x - 1) and each event takes two.
  Builder c(2);
  c.add(0, 0, {1}, 0.01f / ALPHA);
  std::vector<double> z = {11, 0, 0};
  sim_sweep_deterministic(c.model, z.data(), false);
  const double k = static_cast<double>(0.01f / ALPHA * ALPHA);
  EXPECT_NEAR(z[1], k * 11 * 10, 1e-9);
  EXPECT_NEAR(z[0], 11 - 2 * k * 11 * 10, 1e-9);
}

TEST(Engine, RunRecordsEverySecondAndReportsProgress) {
  static float reported;
  reported = 0;
  Builder b(2);
  b.add(0, NO_SPECIES, {1}, 0.0001f);
  b.model.point_count = 3;
  std::vector<std::uint32_t> counts = {1000000, 0, 0};
  std::vector<std::uint32_t> results(2 * 3, 0xDEAD);
  SimRun run;
  run.results = results.data();
  run.counts = counts.data();
  sim_run_deterministic(b.model, run, [](float steps) { reported += steps; });
  EXPECT_EQ(reported, 30000.0f);
  EXPECT_EQ(results[0], 1000000u);  // point 0 is the initial state
  EXPECT_EQ(results[3], 0u);
  for (int p = 1; p < 3; ++p) {
    const double exact = 1e6 * std::pow(1 - 1e-4, 10000.0 * p);
    EXPECT_NEAR(results[p], exact, 1.0);
    EXPECT_NEAR(results[3 + p], 1e6 - exact, 1.0);
  }
  EXPECT_EQ(counts[0], 1000000u);  // the initial counts stay as they were
}

TEST(Engine, RejectsIndexesOutsideTheModel) {
  EngineModel m;
  m.species_count = 3;
  const std::uint32_t ok[5] = {1, 3, 3, 3, 3};
  const std::uint32_t bad[5] = {4, 3, 3, 3, 3};
  EXPECT_FALSE(m.add(3, NO_SPECIES, ok, 1));
  EXPECT_FALSE(m.add(0, 5, ok, 1));
  EXPECT_FALSE(m.add(0, NO_SPECIES, bad, 1));
  EXPECT_TRUE(m.add(0, 2, ok, 1));
}

TEST(Engine, InterleavedPairEqualsTwoSingleRuns) {
  // A + B -> C, C -> A + B, with enough molecules that both fire in most steps.
  Builder b(3);
  b.add(0, 1, {2}, 0.02f).add(2, NO_SPECIES, {0, 1}, 0.001f).add(0, 0, {2}, 0.001f);
  b.model.point_count = 3;
  struct Arrays {
    std::vector<std::uint32_t> counts, results;
    SimRun run;
    Arrays(std::uint32_t a, std::uint64_t seed) : counts{a, 800, 0, 0}, results(9) {
      run.counts = counts.data();
      run.results = results.data();
      run.rng[0] = seed;
      run.rng[1] = seed * 31 + 7;
    }
  };
  Arrays single1(1000, 11), single2(300, 99), pair1(1000, 11), pair2(300, 99);
  sim_run_stochastic(b.model, single1.run, nullptr);
  sim_run_stochastic(b.model, single2.run, nullptr);
  sim_run_stochastic_pair(b.model, pair1.run, pair2.run, nullptr);
  EXPECT_EQ(single1.results, pair1.results);
  EXPECT_EQ(single2.results, pair2.results);
  EXPECT_EQ(single1.run.rng[0], pair1.run.rng[0]);
  EXPECT_EQ(single2.run.rng[1], pair2.run.rng[1]);
  EXPECT_NE(single1.results, single2.results);
}

TEST(Engine, WholeRunsEqualTheirSteps) {
  // A run (on the fastest form of the engine for this processor) must match 5000 forward and backward
  // sweeps of the plain form, count for count and draw for draw.
  Builder b(4);
  b.add(0, 1, {2}, 0.3f)
      .add(2, NO_SPECIES, {0, 1}, 0.002f)
      .add(1, 1, {3}, 0.01f)
      .add(3, NO_SPECIES, {1, 1}, 1.5f);
  b.model.point_count = 2;
  std::vector<std::uint32_t> counts = {5000, 3000, 0, 0, 0};
  std::vector<std::uint32_t> results(8);
  SimRun run;
  run.counts = counts.data();
  run.results = results.data();
  run.rng[0] = 0x0044E2068BF01FB7ull;
  run.rng[1] = 0x012BB113D13EAF7Full;
  sim_run_stochastic(b.model, run, nullptr);
  std::vector<std::uint32_t> x = counts;
  std::uint64_t s[2] = {0x0044E2068BF01FB7ull, 0x012BB113D13EAF7Full};
  for (int i = 0; i < 5000; ++i) {
    sim_sweep_stochastic(b.model, x.data(), s, false);
    sim_sweep_stochastic(b.model, x.data(), s, true);
  }
  for (int i = 0; i < 4; ++i) EXPECT_EQ(results[i * 2 + 1], x[i]) << i;
  EXPECT_NE(results[1], 5000u);
}

TEST(Engine, ExponentialGrowthIsHeldAtTheLargestCount) {
  // A -> A + A from 1 uM. At 0.001 per step: about 602 x e^10 after one second, past 2^32 in the
  // next. At 0.01 per step the deterministic amount would pass every double within seconds (and then be
  // no number at all). Both engines hold the count there and say so, for every second that follows.
  const struct {
    float rate;
    std::uint32_t points;
    std::uint32_t first_held;
  } cases[] = {{0.001f, 6, 2}, {0.01f, 12, 1}};
  for (const auto &c : cases) {
    for (bool stochastic : {true, false}) {
      SCOPED_TRACE(std::string(stochastic ? "stochastic" : "deterministic") + " at " + std::to_string(c.rate));
      Builder b(1);
      b.add(0, NO_SPECIES, {0, 0}, c.rate);
      b.model.point_count = c.points;
      std::vector<std::uint32_t> counts = {602, 0};
      std::vector<std::uint32_t> results(c.points);
      SimRun run;
      run.counts = counts.data();
      run.results = results.data();
      run.rng[0] = 0x0044E2068BF01FB7ull;
      run.rng[1] = 0x012BB113D13EAF7Full;
      auto simulate = [&] {
        return stochastic ? sim_run_stochastic(b.model, run, nullptr) : sim_run_deterministic(b.model, run, nullptr);
      };
      EXPECT_TRUE(simulate());
      EXPECT_EQ(results[0], 602u);
      if (c.first_held == 2) {
        EXPECT_GT(results[1], 10000000u);
        EXPECT_LT(results[1], 20000000u);
      }
      for (std::uint32_t p = c.first_held; p < c.points; ++p) EXPECT_EQ(results[p], kMaxCount) << p;

      // One simulated second stays below the limit: nothing is held.
      if (c.first_held == 2) {
        b.model.point_count = 1;
        EXPECT_FALSE(simulate());
      }
    }
  }
}

TEST(Engine, DeterministicAmountsAreHeldAsCountsAre) {
  // A -> B at rate 0 keeps B's amount as it starts, the largest count included: nothing is held.
  for (std::uint32_t start : {kMaxCount - 1, kMaxCount}) {
    Builder b(2);
    b.add(0, NO_SPECIES, {1}, 0.0f);
    b.model.point_count = 1;
    std::vector<std::uint32_t> counts = {0, start, 0};
    std::vector<std::uint32_t> results(2);
    SimRun run;
    run.counts = counts.data();
    run.results = results.data();
    EXPECT_FALSE(sim_run_deterministic(b.model, run, nullptr)) << start;
    EXPECT_EQ(results[1], start);
  }
  // 2 molecules of A turned into B at 0.5 per step: B would pass the largest count in the first
  // second, and is held there from then on, as the stochastic engine holds it.
  Builder b(2);
  b.add(0, NO_SPECIES, {1}, 0.5f);
  std::vector<std::uint32_t> counts = {2, kMaxCount - 1, 0};
  std::vector<std::uint32_t> results(4);
  SimRun run;
  run.counts = counts.data();
  run.results = results.data();
  b.model.point_count = 2;
  EXPECT_TRUE(sim_run_deterministic(b.model, run, nullptr));
  EXPECT_EQ(results[2], kMaxCount - 1);
  EXPECT_EQ(results[3], kMaxCount);
  EXPECT_EQ(results[1], 0u);
}

TEST(Engine, CountsAreHeldAtTheLimitButTheSinkIsNot) {
  const std::uint32_t near = kMaxCount - 40;
  struct Case {
    const char *what;
    std::uint32_t species, r1, r2;
    std::vector<std::uint32_t> products;
    std::vector<std::uint32_t> start, end;  // the last entry is the sink
    bool held;
  } cases[] = {
      {"first product", 2, 0, NO_SPECIES, {1}, {100, near, 0}, {0, kMaxCount, 100}, true},
      {"second product", 3, 0, NO_SPECIES, {1, 2}, {100, 0, near, 0}, {0, 100, kMaxCount, 0}, true},
      {"extra product",
       5,
       0,
       NO_SPECIES,
       {1, 2, 3, 4},
       {100, 0, 0, 0, near, 0},
       {0, 100, 100, 100, kMaxCount, 100},
       true},
      {"two reactants", 3, 0, 1, {2}, {100, 100, near, 0}, {0, 0, kMaxCount, 100}, true},
      {"reaching the limit exactly", 2, 0, NO_SPECIES, {1}, {40, near, 0}, {0, kMaxCount, 40}, false},
      // The sink only collects products that do not exist; it may wrap, and nothing is held.
      {"sink", 2, 0, NO_SPECIES, {1}, {100, 0, near}, {0, 100, 59}, false},
  };
  for (const Case &c : cases) {
    Builder b(c.species);
    b.add(c.r1, c.r2, c.products, c.r2 == NO_SPECIES ? 1.0f : 1.0f / ALPHA);
    std::vector<std::uint32_t> x = c.start;
    std::uint64_t s[2] = {3, 7};
    EXPECT_EQ(sim_sweep_stochastic(b.model, x.data(), s, false), c.held) << c.what;
    EXPECT_EQ(x, c.end) << c.what;
    // The deterministic engine holds its amounts the same way; its sink does not wrap.
    std::vector<double> amounts(c.start.begin(), c.start.end());
    EXPECT_EQ(sim_sweep_deterministic(b.model, amounts.data(), false), c.held) << c.what;
    for (std::uint32_t i = 0; i < c.species; ++i) EXPECT_EQ(amounts[i], c.end[i]) << c.what << ", species " << i;
  }
}

// The deterministic engine judges a run as it goes without touching it: on tables of every kind of
// elementary reaction (the table built by hand, rates past 1 and counts at the largest among them), its
// results, what it held and the progress it reported are the same, bit for bit, with the judgement and
// without.
TEST(Engine, TheDeterministicEngineJudgesARunWithoutTouchingIt) {
  std::uint64_t state[2] = {0x9E3779B97F4A7C15ull, 0x0123456789ABCDEFull};
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(xorshift128plus(state) % n); };
  const float rates[] = {0.0f, 1e-6f, 0.003f, 0.05f, 0.3f, 0.99f, 1.0f, 1.5f};
  const std::uint32_t starts[] = {0, 1, 2, 7, 1000, 602252, kMaxCount - 5};
  for (int model = 0; model < 60; ++model) {
    SCOPED_TRACE("table " + std::to_string(model));
    const std::uint32_t species = 2 + pick(7);
    Builder b(species);
    for (std::uint32_t r = 0, reactions = 1 + pick(10); r < reactions; ++r) {
      std::vector<std::uint32_t> products;
      for (std::uint32_t p = 0, n = 1 + pick(5); p < n; ++p) products.push_back(pick(species + 1));
      const std::uint32_t r1 = pick(species);
      switch (pick(3)) {
        case 0:
          b.add(r1, NO_SPECIES, products, rates[pick(8)]);
          break;
        case 1:
          b.add(r1, pick(species), {products[0]}, rates[pick(8)] / (ALPHA * 1000.0f));
          break;
        default:
          b.add(r1, r1, {products[0]}, rates[pick(8)] / (ALPHA * 1000.0f));
          break;
      }
    }
    b.model.point_count = 2;
    b.model.index_takers();
    std::vector<std::uint32_t> counts(species + 1, 0);
    for (std::uint32_t i = 0; i < species; ++i) counts[i] = starts[pick(7)];
    StepJudging judging;
    for (std::uint32_t i = 0; i < species; i += 2) judging.shown.push_back(i);
    const ContinuousModel continuous(b.model, judging.shown);
    judging.continuous = &continuous;
    static double reported;
    const ProgressCallback report = [](float steps) { reported += steps; };
    auto run_once = [&](const StepJudging *judged, std::vector<std::uint32_t> &results, SimRun &run) {
      results.assign(species * 2, 0xDEADBEEF);
      run.counts = counts.data();
      run.results = results.data();
      reported = 0;
      return sim_run_deterministic(b.model, run, report, judged);
    };
    std::vector<std::uint32_t> plain, judged;
    SimRun plain_run, judged_run;
    const bool plain_held = run_once(nullptr, plain, plain_run);
    const double plain_reported = reported;
    EXPECT_EQ(run_once(&judging, judged, judged_run), plain_held);
    EXPECT_EQ(judged, plain);
    EXPECT_EQ(reported, plain_reported);
  }
}
