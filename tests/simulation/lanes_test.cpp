// The lane engine against the one-run engine: every unit this processor has, and the portable form, must
// give each run exactly its results and final generator state from sim_run_stochastic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes.h"

namespace {

// One elementary reaction: r2 NO_SPECIES for one reactant; products past the list are the sink.
struct Step {
  std::uint32_t r1, r2;
  std::vector<std::uint32_t> products;
  float rate;
};

EngineModel make_model(std::uint32_t species, std::uint32_t points, const std::vector<Step> &steps) {
  EngineModel m;
  m.species_count = species;
  m.point_count = points;
  for (const Step &s : steps) {
    std::uint32_t p[5];
    for (std::size_t i = 0; i < 5; ++i) p[i] = i < s.products.size() ? s.products[i] : species;
    EXPECT_TRUE(m.add(s.r1, s.r2, p, s.rate));
  }
  return m;
}

// A run's arrays and generator.
struct RunArrays {
  std::vector<std::uint32_t> counts, results;
  SimRun run;
  RunArrays(const EngineModel &m, std::vector<std::uint32_t> start, std::uint64_t s0, std::uint64_t s1)
      : counts(std::move(start)),
        results(static_cast<std::size_t>(m.species_count) * m.point_count, 0xDEADBEEF) {
    counts.resize(m.species_count + 1, 0);
    run.counts = counts.data();
    run.results = results.data();
    run.rng[0] = s0;
    run.rng[1] = s1;
  }
};

using StartCounts = std::vector<std::uint32_t> (*)(unsigned run);

// Runs `count` runs through the lanes of `unit` and each alone through the one-run engine; compares
// results, final generator states and held flags run by run.
void expect_lanes_match(const char *what, const EngineModel &m, LaneUnit unit, unsigned count,
                        StartCounts start, std::uint64_t seed) {
  std::vector<std::unique_ptr<RunArrays>> alone, lanes;
  std::vector<SimRun *> group;
  unsigned held_alone = 0;
  for (unsigned j = 0; j < count; ++j) {
    const std::uint64_t s0 = (seed + j) * 0x9E3779B97F4A7C15ull, s1 = ~s0 ^ (j + 1);
    alone.push_back(std::make_unique<RunArrays>(m, start(j), s0, s1));
    lanes.push_back(std::make_unique<RunArrays>(m, start(j), s0, s1));
    group.push_back(&lanes.back()->run);
    if (sim_run_stochastic(m, alone.back()->run, nullptr)) held_alone |= 1u << j;
  }
  const unsigned held = sim_run_stochastic_lanes(build_lane_model(m), unit, group.data(), count, nullptr);
  EXPECT_EQ(held, held_alone) << what << " on " << lane_unit_name(unit);
  for (unsigned j = 0; j < count; ++j) {
    EXPECT_EQ(lanes[j]->results, alone[j]->results)
        << what << " on " << lane_unit_name(unit) << ", run " << j;
    EXPECT_EQ(lanes[j]->run.rng[0], alone[j]->run.rng[0])
        << what << " on " << lane_unit_name(unit) << ", run " << j;
    EXPECT_EQ(lanes[j]->run.rng[1], alone[j]->run.rng[1])
        << what << " on " << lane_unit_name(unit) << ", run " << j;
  }
}

std::vector<LaneUnit> units_here() {
  std::vector<LaneUnit> units;
  for (LaneUnit u : kLaneUnits) {
    if (lane_unit_supported(u)) units.push_back(u);
  }
  return units;
}

constexpr std::uint32_t kTop = std::numeric_limits<std::uint32_t>::max();

// A generator state whose next output is `out` (xorshift128+ run backwards from the second word).
void state_giving(std::uint64_t out, std::uint64_t v, std::uint64_t s[2]) {
  const std::uint64_t next = out - v;
  const std::uint64_t w = next ^ v ^ (v >> 26);  // t ^ (t >> 17)
  const std::uint64_t t = w ^ (w >> 17) ^ (w >> 34) ^ (w >> 51);
  s[0] = t ^ (t << 23) ^ (t << 46);
  s[1] = v;
}

}  // namespace

TEST(Lanes, UnitsArePickedByWhatTheProcessorHas) {
  EXPECT_TRUE(lane_unit_supported(LaneUnit::PORTABLE));
  EXPECT_TRUE(lane_unit_supported(widest_lane_unit()));
  for (LaneUnit u : kLaneUnits) {
    if (lane_unit_supported(u)) {
      EXPECT_GE(static_cast<int>(widest_lane_unit()), static_cast<int>(u));
    }
    EXPECT_GE(lane_count(u), 4u);
    EXPECT_LE(lane_count(u), 16u);
  }
}

TEST(Lanes, EveryReactionKindMatchesTheOneRunEngine) {
  struct Case {
    const char *what;
    std::uint32_t species;
    std::vector<Step> steps;
    StartCounts start;
  } cases[] = {
      // First order below and above one per step (X empties at once), extra products, two reactants,
      // two equal reactants; some runs start with none of A, so their lanes skip what others draw.
      {"every kind",
       8,
       {{0, NO_SPECIES, {1}, 0.0005f},
        {2, NO_SPECIES, {3}, 2.5f},
        {0, 1, {4}, 0.02f},
        {1, 1, {5}, 0.05f},
        {4, NO_SPECIES, {0, 6, 7, 1}, 0.003f},
        {5, NO_SPECIES, {1, 1}, 0.0008f},
        {6, NO_SPECIES, {}, 0.01f}},
       [](unsigned j) {
         return std::vector<std::uint32_t>{j % 3 ? 600 * j : 0, 60 + j, 300, 0, 0, 0, 0, 0};
       }},
      // A -> A + A passes 2^32 in the second second; A + B -> B + B grows B the same way while A lasts.
      {"held at the limit",
       3,
       {{0, NO_SPECIES, {0, 0}, 0.001f}, {0, 1, {1, 1}, 0.001f}, {1, NO_SPECIES, {2}, 0.0001f}},
       [](unsigned j) {
         return std::vector<std::uint32_t>{j % 4 ? 602 * j : 0, 5, 0};
       }},
      // Counts from 2^31 up, where the units without unsigned conversions take their long form; infinite
      // binding rates (a zero constant), limited by a smaller count that single precision rounds down
      // (3000000100 + j becomes 3e9); a first-order rate above one on counts whose float is 2^32.
      {"counts past 2^31",
       9,
       {{8, NO_SPECIES, {5}, 1.5f},
        {0, NO_SPECIES, {1}, 0.3f},
        {1, 2, {3}, std::numeric_limits<float>::infinity()},
        {6, 7, {3}, std::numeric_limits<float>::infinity()},
        {3, 3, {4}, 1e-3f},
        {0, 0, {5}, 0.5f},
        {4, NO_SPECIES, {0, 0}, 1.5f}},
       [](unsigned j) {
         return std::vector<std::uint32_t>{kTop - 1000 * j, 3000000000u - j, j % 2 ? 5000 : kTop, 0, 0, 0,
                                           kTop - j,        3000000100u + j, kTop - 10 * j};
       }},
      // What the step makes inexact differs from lane to lane: A + C takes all of A where C is there
      // (every other run), B + B passes a tenth of B where B starts high (every third run), E -> A
      // passes it wherever E is made, and A -> B never does.
      {"inexact in some lanes",
       5,
       {{0, NO_SPECIES, {1}, 0.05f}, {0, 2, {3}, 1000.0f}, {1, 1, {4}, 0.5f}, {4, NO_SPECIES, {0}, 0.2f}},
       [](unsigned j) {
         return std::vector<std::uint32_t>{100 * j, j % 3 ? 0 : 200000u, j % 2 ? 2000u : 0, 0, 0};
       }},
  };
  for (const Case &c : cases) {
    const EngineModel m = make_model(c.species, 3, c.steps);
    for (LaneUnit unit : units_here()) {
      const unsigned width = lane_count(unit);
      for (unsigned count : {1u, 3u, width - 1, width})
        expect_lanes_match(c.what, m, unit, count, c.start, count);
    }
  }
}

TEST(Lanes, DrawsRoundAsTheOneRunEngine) {
  // Outputs at the edges of the conversion to single precision: small values, the 2^52 boundary, exact
  // ties (to even, up and down) and just past them, and values that round up to 2^64.
  const std::uint64_t outputs[] = {
      0,
      1,
      (1ull << 52) - 1,
      1ull << 52,
      (1ull << 52) + 1,
      ((1ull << 23) + 1) << 28 | 1ull << 27,        // tie below 2^52, odd: rounds up
      ((1ull << 23) + 2) << 28 | 1ull << 27,        // tie below 2^52, even: rounds down
      ((1ull << 23) + 2) << 40 | 1ull << 39,        // tie near 2^63, even
      (((1ull << 23) + 2) << 40 | 1ull << 39) + 1,  // just past it: the low bits must count
      ((1ull << 23) + 3) << 30 | 1ull << 29,        // tie just above 2^53
      (((1ull << 23) + 2) << 30 | 1ull << 29) + 4096,
      1ull << 63,
      ~0ull,
      ~0ull - (1ull << 39),
      0x8000008000000000ull,
  };
  // One molecule of A turns into B when its rate beats the draw: a rate equal to the one-run engine's
  // draw and the next float above it make opposite choices, so a draw off by one unit in the last place
  // changes how many draws the run makes.
  for (const std::uint64_t out : outputs) {
    const float u = unit_float(out);
    for (const float rate : {u, std::nextafter(u, 2.0f)}) {
      const EngineModel m = make_model(2, 1, {{0, NO_SPECIES, {1}, rate}});
      for (LaneUnit unit : units_here()) {
        std::vector<std::unique_ptr<RunArrays>> alone, lanes;
        std::vector<SimRun *> group;
        for (unsigned j = 0; j < lane_count(unit); ++j) {
          std::uint64_t s[2];
          state_giving(out, 0x0123456789ABCDEFull * (j + 1), s);
          std::uint64_t check[2] = {s[0], s[1]};
          ASSERT_EQ(xorshift128plus(check), out);
          alone.push_back(std::make_unique<RunArrays>(m, std::vector<std::uint32_t>{1, 0}, s[0], s[1]));
          lanes.push_back(std::make_unique<RunArrays>(m, std::vector<std::uint32_t>{1, 0}, s[0], s[1]));
          group.push_back(&lanes.back()->run);
          sim_run_stochastic(m, alone.back()->run, nullptr);
        }
        sim_run_stochastic_lanes(build_lane_model(m), unit, group.data(), lane_count(unit), nullptr);
        for (unsigned j = 0; j < lane_count(unit); ++j) {
          EXPECT_EQ(lanes[j]->run.rng[0], alone[j]->run.rng[0])
              << std::hex << out << " " << lane_unit_name(unit);
          EXPECT_EQ(lanes[j]->run.rng[1], alone[j]->run.rng[1])
              << std::hex << out << " " << lane_unit_name(unit);
        }
      }
    }
  }
}
