#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/status_line.h"
#include "sim_test_util.h"
#include "simulation/sim_progress.h"
#include "simulation/sim_runs.h"

namespace {

std::string last_status;
void capture_status(const char *text) { last_status = text ? text : ""; }

// Captures status messages for the lifetime of the object.
struct StatusCapture {
  StatusCapture() {
    last_status.clear();
    set_status_sink(capture_status);
  }
  ~StatusCapture() { set_status_sink(nullptr); }
};

std::uint16_t add_species(SimModel &m, const std::string &name, std::vector<std::uint32_t> values) {
  SimSpecies s;
  s.name = name;
  s.count = static_cast<std::uint32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) s.copies[i] = values[i];
  m.species.push_back(s);
  return static_cast<std::uint16_t>(m.species.size() - 1);
}

void link(SimModel &m, std::uint16_t a, std::uint16_t b) {
  m.species[a].next = b;
  m.species[b].previous = a;
}

// The initial counts of every run, species by species.
std::vector<std::vector<std::uint32_t>> run_counts(const SimModel &m, const SimRuns &runs) {
  std::vector<std::vector<std::uint32_t>> out;
  for (const SimRun &r : runs.runs) out.emplace_back(r.counts, r.counts + m.sink());
  return out;
}

using Counts = std::vector<std::vector<std::uint32_t>>;

SimRuns clone_runs(const SimRuns &runs) {
  SimRuns copy = runs;
  for (std::size_t r = 0; r < runs.runs.size(); ++r) {
    copy.runs[r].results = copy.results.data() + (runs.runs[r].results - runs.results.data());
    copy.runs[r].counts = copy.counts.data() + (runs.runs[r].counts - runs.counts.data());
  }
  return copy;
}

}  // namespace

TEST(Runs, CartesianProductFirstGroupSlowest) {
  SimModel m;
  add_species(m, "X", {1, 2});
  add_species(m, "Z", {5});
  add_species(m, "Y", {10, 20, 30});
  SimRuns runs;
  ASSERT_TRUE(sim_prepare_runs(m, runs));
  EXPECT_EQ(runs.run_count, 6u);
  EXPECT_EQ(runs.variable_groups, 2u);
  EXPECT_EQ(run_counts(m, runs),
            (Counts{{1, 5, 10}, {1, 5, 20}, {1, 5, 30}, {2, 5, 10}, {2, 5, 20}, {2, 5, 30}}));
  // Every counts block has a trailing sink slot.
  EXPECT_EQ(runs.counts.size(), 6u * 4);
}

TEST(Runs, LinkedListsWalkTogether) {
  SimModel m;
  const auto x = add_species(m, "X", {1, 2, 3});
  const auto y = add_species(m, "Y", {7});
  add_species(m, "W", {4, 5});
  link(m, x, y);
  SimRuns runs;
  ASSERT_TRUE(sim_prepare_runs(m, runs));
  EXPECT_EQ(runs.run_count, 6u);
  EXPECT_EQ(run_counts(m, runs), (Counts{{1, 7, 4}, {1, 7, 5}, {2, 7, 4}, {2, 7, 5}, {3, 7, 4}, {3, 7, 5}}));
  // Only a group's first species keeps its values afterwards.
  EXPECT_EQ(m.species[x].count, 3u);
  EXPECT_EQ(m.species[y].count, 1u);
  EXPECT_EQ(runs.groups, (std::vector<std::uint32_t>{0, 2}));
}

TEST(Runs, ListWhoseTailWasCreatedFirstIsOneGroup) {
  // Y appears before X in the model, then "linked (X, Y)": the list is one group of three runs, not
  // three runs for X times three padded copies of Y.
  SimModel m;
  const auto y = add_species(m, "Y", {8, 9});
  const auto x = add_species(m, "X", {1, 2, 3});
  link(m, x, y);
  SimRuns runs;
  ASSERT_TRUE(sim_prepare_runs(m, runs));
  EXPECT_EQ(runs.run_count, 3u);
  EXPECT_EQ(run_counts(m, runs), (Counts{{8, 1}, {9, 2}, {9, 3}}));
  EXPECT_EQ(runs.groups, (std::vector<std::uint32_t>{x}));
  EXPECT_EQ(runs.variable_groups, 1u);
}

TEST(Runs, SeedsContinueOneSequence) {
  SimSeeder seeder;
  std::uint64_t s[2];
  seeder.seed(s);
  EXPECT_EQ(s[0], 0x0044E2068BF01FB7ull);
  EXPECT_EQ(s[1], 0x012BB113D13EAF7Full);
  std::uint64_t x = 3;
  for (int run = 0; run < 3; ++run) {
    seeder.seed(s);
    x = x * 1103515245u + 12345u;
    x = x * 1103515245u + 12345u;
    EXPECT_EQ(s[0], x);
    x = x * 1103515245u + 12345u;
    EXPECT_EQ(s[1], x);
  }
  // The preparation continues the process-wide sequence: two preparations never share a seed, and
  // only one run in the process ever gets the fixed pair.
  SimModel m;
  add_species(m, "X", {1, 2, 3});
  SimRuns a, b;
  ASSERT_TRUE(sim_prepare_runs(m, a));
  ASSERT_TRUE(sim_prepare_runs(m, b));
  for (const SimRun &ra : a.runs) {
    for (const SimRun &rb : b.runs) EXPECT_FALSE(ra.rng[0] == rb.rng[0] && ra.rng[1] == rb.rng[1]);
    EXPECT_FALSE(ra.rng[0] == b.runs[0].rng[0]);
  }
  EXPECT_NE(b.runs[0].rng[0], 0x0044E2068BF01FB7ull);
}

TEST(Runs, ColoursSpreadOverTheHues) {
  SimModel m;
  for (const char *name : {"a", "b", "c", "d", "e", "f"}) add_species(m, name, {0});
  for (int i : {0, 1, 3, 4, 5}) m.species[i].display = 1;
  m.species[3].colour = 0xff800000u;  // given in the display list: kept
  sim_assign_colours(m);
  // Four species without a colour: hues 0, 1.5, 3 and 4.5.
  EXPECT_EQ(m.species[0].colour, 0xE50B0B00u);
  EXPECT_EQ(m.species[1].colour, sim_hue_colour(1.5f));
  EXPECT_EQ(m.species[2].colour, 0xFFFFFFFFu);
  EXPECT_EQ(m.species[3].colour, 0xff800000u);
  EXPECT_EQ(m.species[4].colour, sim_hue_colour(3.0f));
  EXPECT_EQ(m.species[5].colour, sim_hue_colour(4.5f));
  // Sector 1 at f = 0.5: (Q, V, P) with Q = 0.4725 x 255.
  EXPECT_EQ(sim_hue_colour(1.5f), 0x78E50B00u);
  EXPECT_EQ(sim_hue_colour(3.0f), 0x0BE5E500u);  // sector 3 at f = 0: (P, Q, V), Q = V
}

TEST(Runs, OversizedSimulationsAreRefusedWithAMessage) {
  StatusCapture status;
  SimModel m;
  std::vector<std::uint32_t> many(128);
  for (int i = 0; i < 5; ++i) add_species(m, "G" + std::to_string(i), many);  // 128^5 runs
  SimRuns runs;
  EXPECT_FALSE(sim_prepare_runs(m, runs));
  EXPECT_NE(last_status.find("Too many runs"), std::string::npos) << last_status;

  // 4 x 128^4 x 15 runs of 4096 species over 429496 points overflow a 64-bit byte count.
  last_status.clear();
  SimModel big;
  for (int i = 0; i < 4; ++i) add_species(big, "G" + std::to_string(i), many);
  add_species(big, "H", std::vector<std::uint32_t>(15));
  while (big.species.size() < kSimMaxSpecies) add_species(big, "s" + std::to_string(big.species.size()), {0});
  big.steps = 429496u * kSimStepsPerSecond;
  EXPECT_FALSE(sim_prepare_runs(big, runs));
  EXPECT_NE(last_status.find("Simulation too large"), std::string::npos) << last_status;
}

TEST(Runs, SequentialAndPoolResultsAreByteIdentical) {
  ScratchFolder dir;
  SimModel m;
  const auto a = add_species(m, "A", {2000, 3000, 4000, 5000});
  const auto b = add_species(m, "B", {0});
  const auto c = add_species(m, "C", {100, 300, 500});
  m.species[a].display = m.species[b].display = m.species[c].display = 1;
  SimReaction r1;
  r1.r1 = a;
  r1.r2 = c;
  r1.p0 = b;
  r1.rate = 0.5f;
  SimReaction r2;
  r2.r1 = b;
  r2.p0 = a;
  r2.rate = 0.0003f;
  m.reactions = {r1, r2};
  for (SimReaction &r : m.reactions) {
    for (std::uint16_t *p : {&r.p1, &r.p2, &r.p3, &r.p4}) *p = static_cast<std::uint16_t>(m.sink());
  }
  m.steps = 3 * kSimStepsPerSecond;
  sim_assign_colours(m);
  SimRuns pool;
  ASSERT_TRUE(sim_prepare_runs(m, pool));
  for (bool stochastic : {true, false}) {
    // The same runs, seeds included, on arrays of their own.
    SimRuns p = clone_runs(pool), s = clone_runs(pool);
    sim_run_all(m, p, false, false, stochastic, dir.file("pool.gz"));
    EXPECT_EQ(simulation_progress(), 1.0f);
    sim_run_all(m, s, true, false, stochastic, dir.file("seq.gz"));
    const std::string pool_bytes = read_file(dir.file("pool.gz"));
    EXPECT_EQ(pool_bytes, read_file(dir.file("seq.gz"))) << stochastic;
    const std::vector<std::string> lines = split_lines(read_gz(dir.file("pool.gz")));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "12 3 3");
    EXPECT_EQ(lines.size(), 1 + 6 + 1 + 2 * 2 + 4 + 3 + 12u * 3 * 3);
  }
}
