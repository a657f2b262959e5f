// The deterministic runs that judge the stochastic engine, side by side on vector lanes: every lane
// gives at every recorded point exactly the amounts its run gives alone, on every unit this processor
// has and in every size of group, so that no verdict depends on the processor or on the runs beside;
// and with a floor of one molecule, exactly the amounts of the deterministic engine's own sweeps.
#include "simulation/step_lanes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "simulation/sim_engine.h"
#include "simulation/sim_lanes.h"
#include "simulation/step_judgement.h"

namespace step_lanes_test {

// A random table over 2 to 8 species: first-order reactions with up to five products (rates past 1
// among them), bindings of two species and of one species with itself, from no rate to an infinite one
// (`finite`: the rates a compiled model can have).
EngineModel random_table(std::uint64_t state[2], bool finite, std::uint32_t points) {
  auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(xorshift128plus(state) % n); };
  const float rates[] = {0.0f,  1e-6f, 0.003f, 0.05f, 0.3f,
                         0.99f, 1.0f,  1.5f,   1e30f, std::numeric_limits<float>::infinity()};
  EngineModel m;
  m.species_count = 2 + pick(7);
  m.point_count = points;
  for (std::uint32_t r = 0, reactions = 1 + pick(10); r < reactions; ++r) {
    std::uint32_t products[5];
    const std::uint32_t n = 1 + pick(5);
    for (std::uint32_t p = 0; p < 5; ++p) products[p] = p < n ? pick(m.species_count + 1) : m.species_count;
    const float rate = rates[pick(finite ? 9 : 10)];
    const std::uint32_t r1 = pick(m.species_count), kind = pick(3);
    if (kind) {
      for (std::uint32_t p = 1; p < 5; ++p) products[p] = m.species_count;
    }
    EXPECT_TRUE(m.add(r1,
                      kind == 0   ? NO_SPECIES
                      : kind == 1 ? pick(m.species_count)
                                  : r1,
                      products, kind ? rate / (ALPHA * 1000.0f) : rate));
  }
  return m;
}

std::vector<std::uint32_t> random_counts(std::uint64_t state[2], std::uint32_t species) {
  const std::uint32_t starts[] = {0, 1, 2, 7, 1000, 602252, kMaxCount - 5};
  std::vector<std::uint32_t> counts(species + 1, 0);
  for (std::uint32_t i = 0; i < species; ++i) counts[i] = starts[xorshift128plus(state) % 7];
  return counts;
}

// Every lane's amounts at every point, as the observer saw them: lane j, point p, species i at
// (j * points + p) * species + i.
struct Seen {
  std::uint32_t species = 0, points = 0;
  unsigned lanes = 0;
  std::vector<double> amounts;
  static void observe(void *context, std::uint32_t p, const double *x, std::size_t stride) {
    Seen &s = *static_cast<Seen *>(context);
    for (unsigned j = 0; j < s.lanes; ++j)
      for (std::uint32_t i = 0; i < s.species; ++i)
        s.amounts[(j * s.points + p) * s.species + i] = x[i * stride + j];
  }
};

Seen run_lanes(const EngineModel &m, LaneUnit unit, const std::vector<std::vector<std::uint32_t>> &counts,
               double floor) {
  Seen seen;
  seen.species = m.species_count;
  seen.points = m.point_count;
  seen.lanes = static_cast<unsigned>(counts.size());
  seen.amounts.assign(static_cast<std::size_t>(seen.lanes) * seen.points * seen.species, -1.0);
  std::vector<const std::uint32_t *> starts;
  for (const auto &c : counts) starts.push_back(c.data());
  EXPECT_TRUE(sim_run_step_lanes(build_step_lane_model(m), unit, starts.data(), seen.lanes, floor,
                                 Seen::observe, &seen, nullptr));
  return seen;
}

// The same amounts bit for bit (a NaN is never one of them).
bool same_bits(const double *a, const double *b, std::size_t n) {
  return !std::memcmp(a, b, n * sizeof(double));
}

// The runs from `counts` on the widest lanes at a floor of one molecule, each lane at every point
// against the deterministic engine's sweeps from the same counts, bit for bit.
void expect_the_engine_at_a_floor_of_one(const EngineModel &m,
                                         const std::vector<std::vector<std::uint32_t>> &counts) {
  const Seen lanes = run_lanes(m, widest_lane_unit(), counts, 1.0);
  for (unsigned j = 0; j < counts.size(); ++j) {
    std::vector<double> x(counts[j].begin(), counts[j].end());
    for (std::uint32_t p = 0; p < m.point_count; ++p) {
      const double *seen = &lanes.amounts[(j * m.point_count + p) * m.species_count];
      EXPECT_TRUE(same_bits(seen, x.data(), m.species_count)) << "lane " << j << ", point " << p;
      for (std::uint32_t sweep = 0; sweep < STEPS_PER_POINT; ++sweep)
        sim_sweep_deterministic(m, x.data(), sweep % 2 == 1);
    }
  }
}

}  // namespace step_lanes_test

TEST(StepLanes, EveryLaneGivesWhatItsRunGivesAloneOnEveryUnit) {
  using namespace step_lanes_test;
  std::uint64_t state[2] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull};
  for (int table = 0; table < 40; ++table) {
    SCOPED_TRACE("table " + std::to_string(table));
    const EngineModel m = random_table(state, false, 3);
    for (LaneUnit unit : kLaneUnits) {
      if (!lane_unit_supported(unit)) continue;
      SCOPED_TRACE(lane_unit_name(unit));
      const unsigned most = step_lane_count(unit);
      for (unsigned count : {2u, 3u, most / 2 + 1, most}) {
        std::vector<std::vector<std::uint32_t>> counts;
        for (unsigned j = 0; j < count; ++j) counts.push_back(random_counts(state, m.species_count));
        const Seen together = run_lanes(m, unit, counts, kJudgementFloor);
        for (unsigned j = 0; j < count; ++j) {
          const Seen alone = run_lanes(m, LaneUnit::PORTABLE, {counts[j]}, kJudgementFloor);
          const std::size_t n = static_cast<std::size_t>(m.point_count) * m.species_count;
          EXPECT_TRUE(same_bits(&together.amounts[j * n], alone.amounts.data(), n))
              << count << " lanes, lane " << j;
        }
      }
    }
  }
}

TEST(StepLanes, AtAFloorOfOneMoleculeTheyAreTheDeterministicEngine) {
  using namespace step_lanes_test;
  std::uint64_t state[2] = {0xA4093822299F31D0ull, 0x082EFA98EC4E6C89ull};
  for (int table = 0; table < 40; ++table) {
    SCOPED_TRACE("table " + std::to_string(table));
    const EngineModel m = random_table(state, true, 2);
    std::vector<std::vector<std::uint32_t>> counts;
    for (unsigned j = 0; j < step_lane_count(widest_lane_unit()); ++j)
      counts.push_back(random_counts(state, m.species_count));
    expect_the_engine_at_a_floor_of_one(m, counts);
  }
}

// Where no reaction's products outweigh its reactants under some positive weights (bindings, their
// unbindings, an enzyme's catalysis, A + A -> B), the lanes leave out the hold at kMaxCount where a
// group's weighted total keeps every amount far below it; where a reaction makes more of its own
// reactant (X -> X + X, a catalyst's X -> X + Y), there are no such weights and amounts that grow are
// held as the engine holds them. Either way, exactly the deterministic engine's amounts at a floor of
// one molecule, from small counts and from counts next to kMaxCount; and every table's weights, where
// it has them, are such weights.
TEST(StepLanes, TheyHoldAnAmountAtTheLargestCountWhereverItCanComeNearIt) {
  using namespace step_lanes_test;
  const std::uint32_t s = 4;  // the sink of four species 0 to 3
  const struct {
    const char *what;
    std::vector<std::array<std::uint32_t, 4>> reactions;  // r1, r2 (NO_SPECIES: none), two products
    bool weighed;
  } cases[] = {
      {"an enzyme and its product's return",
       {{0, 1, 2, s}, {2, NO_SPECIES, 0, 1}, {2, NO_SPECIES, 0, 3}, {3, NO_SPECIES, 1, s}},
       true},
      {"A + A -> B and back", {{0, 0, 1, s}, {1, NO_SPECIES, 0, 0}}, true},
      {"X -> X + X", {{0, NO_SPECIES, 0, 0}, {0, NO_SPECIES, 1, s}}, false},
      {"a catalyst, X -> X + Y", {{0, NO_SPECIES, 0, 1}, {1, 2, 3, s}}, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EngineModel m;
    m.species_count = 4;
    m.point_count = 2;
    for (const auto &r : c.reactions) {
      const std::uint32_t products[5] = {r[2], r[3], s, s, s};
      ASSERT_TRUE(m.add(r[0], r[1], products, r[1] == NO_SPECIES ? 0.3f : 0.3f / (ALPHA * 1000.0f)));
    }
    EXPECT_EQ(!build_step_lane_model(m).weights.empty(), c.weighed);
    std::vector<std::vector<std::uint32_t>> counts;
    for (std::uint32_t start : {0u, 7u, 1000u, 602252u, kMaxCount / 3, kMaxCount - 5})
      counts.push_back({start, start / 2, 3, start, 0});
    expect_the_engine_at_a_floor_of_one(m, counts);
  }
  std::uint64_t state[2] = {0x452821E638D01377ull, 0xBE5466CF34E90C6Cull};
  int weighed = 0;
  for (int table = 0; table < 400; ++table) {
    const EngineModel m = random_table(state, false, 2);
    const StepLaneModel lanes = build_step_lane_model(m);
    if (lanes.weights.empty()) continue;
    ++weighed;
    for (double w : lanes.weights) EXPECT_GT(w, 0.0);
    for (const StepLaneReaction &r : lanes.reactions) {
      double made = 0;
      for (unsigned i = 0; i < r.products; ++i) made += lanes.weights[r.p[i]];
      const double taken = r.kind == STEP_BI        ? lanes.weights[r.r1] + lanes.weights[r.r2]
                           : r.kind == STEP_BI_SAME ? 2 * lanes.weights[r.r1]
                                                    : lanes.weights[r.r1];
      EXPECT_LE(made, taken) << "table " << table;
    }
  }
  EXPECT_GT(weighed, 20);
}
