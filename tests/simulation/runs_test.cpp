/*
 * Tests how sim_prepare_runs turns a model's initial-value lists into runs. Species with several
 * values form groups combined as a cartesian product, linked species step through their values
 * together, and each run gets its counts and a seed from one shared sequence. It also covers
 * colour assignment and refusal of oversized run sets. It checks that sim_run_all writes the same
 * results file whether runs go through a pool or one by one, one run at a time or in lanes of any
 * supported unit, stochastically or deterministically. The last test checks how split_into_chunks
 * divides tasks among workers.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/worker_pool.h"
#include "read_test_support.h"
#include "sim_test_util.h"
#include "simulation/sim_progress.h"
#include "simulation/sim_runs.h"

namespace {

// Copies the values into the species' copies array and sets count. Returns the new index, which
// the tests use for reactions and links.
std::uint16_t add_species(SimModel &m, const std::string &name, std::vector<std::uint32_t> values) {
  SimSpecies s;
  s.name = name;
  s.count = static_cast<std::uint32_t>(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) s.copies[i] = values[i];
  m.species.push_back(s);
  return static_cast<std::uint16_t>(m.species.size() - 1);
}

// Sets both directions, as a linked list statement does.
void link(SimModel &m, std::uint16_t a, std::uint16_t b) {
  m.species[a].next = b;
  m.species[b].previous = a;
}

// The initial counts of every run, species by species.
std::vector<std::vector<std::uint32_t>> run_counts(const SimModel &m, const SimRuns &runs) {
  std::vector<std::vector<std::uint32_t>> out;
  // Each run's counts cover sink() entries: the real species, leaving out the trailing sink slot.
  for (const SimRun &r : runs.runs) out.emplace_back(r.counts, r.counts + m.sink());
  return out;
}

using Counts = std::vector<std::vector<std::uint32_t>>;

// A plain copy keeps each run's results and counts pointers aimed at the original arrays. Each
// pointer is rebased by its offset so the clone writes only its own arrays.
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
  // X (2 values) and Y (3 values) form two groups, giving 2 x 3 = 6 runs. Z has one value and is
  // the same in every run.
  ASSERT_TRUE(sim_prepare_runs(m, runs));
  EXPECT_EQ(runs.run_count, 6u);
  EXPECT_EQ(runs.variable_groups, 2u);
  // X, the first group, changes slowest and Y fastest. Each run's counts block holds the three
  // species plus a sink slot, 6 x 4 entries in all.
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
  // Y joins X's group, so only X and W multiply: 3 x 2 = 6 runs.
  link(m, x, y);
  SimRuns runs;
  ASSERT_TRUE(sim_prepare_runs(m, runs));
  EXPECT_EQ(runs.run_count, 6u);
  EXPECT_EQ(run_counts(m, runs), (Counts{{1, 7, 4}, {1, 7, 5}, {2, 7, 4}, {2, 7, 5}, {3, 7, 4}, {3, 7, 5}}));
  // Only a group's first species keeps its values afterwards.
  EXPECT_EQ(m.species[x].count, 3u);
  EXPECT_EQ(m.species[y].count, 1u);
  // groups names each variable group by its first species: X at 0 and W at 2.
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
  // Y is shorter than X and repeats its last value: Y goes 8, 9, 9 while X goes 1, 2, 3.
  EXPECT_EQ(run_counts(m, runs), (Counts{{8, 1}, {9, 2}, {9, 3}}));
  // The group is keyed by X, the list's head, even though Y has the lower index.
  EXPECT_EQ(runs.groups, (std::vector<std::uint32_t>{x}));
  EXPECT_EQ(runs.variable_groups, 1u);
}

TEST(Runs, SeedsContinueOneSequence) {
  SimSeeder seeder;
  std::uint64_t s[2];
  // The first pair a seeder gives is fixed.
  seeder.seed(s);
  EXPECT_EQ(s[0], 0x0044E2068BF01FB7ull);
  EXPECT_EQ(s[1], 0x012BB113D13EAF7Full);
  std::uint64_t x = 3;
  // After it, each pair takes the next three terms of x = x x 1103515245 + 12345, starting from x
  // = 3, and drops the first of them.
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
  // Two preparations of the same three-run model.
  ASSERT_TRUE(sim_prepare_runs(m, a));
  ASSERT_TRUE(sim_prepare_runs(m, b));
  for (const SimRun &ra : a.runs) {
    for (const SimRun &rb : b.runs) EXPECT_FALSE(ra.rng[0] == rb.rng[0] && ra.rng[1] == rb.rng[1]);
    EXPECT_FALSE(ra.rng[0] == b.runs[0].rng[0]);
  }
  EXPECT_NE(b.runs[0].rng[0], 0x0044E2068BF01FB7ull);
}

TEST(Runs, SeedsTakenOnSeveralThreadsAreTheSequenceOnce) {
  // Eight threads preparing runs at once share one sequence: together they get its first 8 x 5000 seeds,
  // each exactly once.
  SimSeeder shared, alone;
  // One list per thread, and each thread writes only its own, so the test needs no locking.
  std::vector<std::vector<std::pair<std::uint64_t, std::uint64_t>>> taken(8);
  std::vector<std::thread> threads;
  for (auto &seeds : taken) {
    threads.emplace_back([&shared, &seeds] {
      for (int i = 0; i < 5000; ++i) {
        std::uint64_t s[2];
        shared.seed(s);
        seeds.emplace_back(s[0], s[1]);
      }
    });
  }
  for (std::thread &t : threads) t.join();
  std::set<std::pair<std::uint64_t, std::uint64_t>> got, expected;
  for (const auto &seeds : taken) got.insert(seeds.begin(), seeds.end());
  for (int i = 0; i < 8 * 5000; ++i) {
    std::uint64_t s[2];
    alone.seed(s);
    expected.emplace(s[0], s[1]);
  }
  // 40000 pairs taken across threads form the same set as the first 40000 from a lone seeder, so
  // none was repeated or skipped.
  EXPECT_EQ(got, expected);
}

TEST(Runs, ColoursSpreadOverTheHues) {
  SimModel m;
  for (const char *name : {"a", "b", "c", "d", "e", "f"}) add_species(m, name, {0});
  // Species 2 is not displayed and keeps the all-ones value that means no colour.
  for (int i : {0, 1, 3, 4, 5}) m.species[i].display = 1;
  m.species[3].colour = 0xff800000u;  // given in the display list: kept
  // Four displayed species lack a colour, and their hues are spaced 1.5 apart from 0. Species 3
  // keeps the colour it was given.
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
  // 128^5 is 2^35 runs.
  for (int i = 0; i < 5; ++i) add_species(m, "G" + std::to_string(i), many);  // 128^5 runs
  SimRuns runs;
  EXPECT_FALSE(sim_prepare_runs(m, runs));
  EXPECT_NE(status.message().find("Too many runs"), std::string::npos) << status.message();

  // 4 x 128^4 x 15 runs of 4096 species over 429496 points overflow a 64-bit byte count.
  status.clear();
  SimModel big;
  for (int i = 0; i < 4; ++i) add_species(big, "G" + std::to_string(i), many);
  add_species(big, "H", std::vector<std::uint32_t>(15));
  while (big.species.size() < kSimMaxSpecies) add_species(big, "s" + std::to_string(big.species.size()), {0});
  // 429496 s is the longest duration the simulator reader accepts.
  big.steps = 429496u * kSimStepsPerSecond;
  EXPECT_FALSE(sim_prepare_runs(big, runs));
  EXPECT_NE(status.message().find("Simulation too large"), std::string::npos) << status.message();
}

TEST(Runs, SequentialAndPoolResultsAreByteIdentical) {
  ScratchFolder dir;
  SimModel m;
  // 4 x 3 = 12 runs; B has one value.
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
  // Unused product slots point at the sink, as the reader fills them.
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
    // The third argument picks sequential running. The pool run must also leave the progress at
    // exactly 1.
    sim_run_all(m, p, false, false, stochastic, dir.file("pool.gz"));
    EXPECT_EQ(simulation_progress(), 1.0f);
    sim_run_all(m, s, true, false, stochastic, dir.file("seq.gz"));
    const std::string pool_bytes = read_file(dir.file("pool.gz"));
    // The gzip bytes must match, not just the unpacked text.
    EXPECT_EQ(pool_bytes, read_file(dir.file("seq.gz"))) << stochastic;
    const std::vector<std::string> lines = split_lines(read_gz(dir.file("pool.gz")));
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "12 3 3");
    // 1 header + 3 curves x 2 lines + 1 group count + 2 groups x 2 lines + 4 and 3 values + 12
    // runs x 3 curves x 3 points.
    EXPECT_EQ(lines.size(), 1 + 6 + 1 + 2 * 2 + 4 + 3 + 12u * 3 * 3);
  }
}

TEST(Runs, HeldCountsAreReportedOnceOnTheStatusLine) {
  ScratchFolder dir;
  StatusCapture status;
  // A -> A + A: the runs that start with molecules pass 2^32 within two seconds; the run without any
  // stays at 0.
  SimModel m;
  // Three runs: one without molecules and two that start with some.
  const auto a = add_species(m, "A", {0, 602, 6022});
  m.species[a].display = 1;
  SimReaction grow;
  // A -> A + A: one reactant, with A in both p0 and p1.
  grow.r1 = grow.p0 = grow.p1 = a;
  grow.rate = 0.001f;
  for (std::uint16_t *p : {&grow.p2, &grow.p3, &grow.p4}) *p = static_cast<std::uint16_t>(m.sink());
  m.reactions = {grow};
  m.steps = 4 * kSimStepsPerSecond;
  sim_assign_colours(m);
  for (bool sequential : {false, true}) {
    SimRuns runs;
    ASSERT_TRUE(sim_prepare_runs(m, runs));
    status.clear();
    sim_run_all(m, runs, sequential, false, true, dir.file("held.gz"));
    // One message covers the whole set of runs, however many of them saturate.
    EXPECT_EQ(status.count(), 1) << sequential;
    EXPECT_NE(status.message().find("4294967295"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find("2 of 3 runs"), std::string::npos) << status.message();
    const ResultsData r = parse_results(read_gz(dir.file("held.gz")));
    ASSERT_TRUE(r.ok);
    // The run that starts at 0 never grows.
    for (unsigned p = 0; p < 4; ++p) EXPECT_EQ(r.at(0, 0, p), 0u);
    for (unsigned run = 1; run < 3; ++run) {
      // Counts never fall, and they end held at 4294967295.
      for (unsigned p = 1; p < 4; ++p) EXPECT_GE(r.at(run, 0, p), r.at(run, 0, p - 1));
      EXPECT_EQ(r.at(run, 0, 3), 4294967295ul);
    }
  }
  // The deterministic engine holds its recorded amounts there too, and says so in the same words.
  for (bool sequential : {false, true}) {
    SimRuns runs;
    ASSERT_TRUE(sim_prepare_runs(m, runs));
    status.clear();
    EXPECT_TRUE(sim_run_all(m, runs, sequential, false, false, dir.file("held.gz")));
    EXPECT_EQ(status.count(), 1) << sequential;
    EXPECT_EQ(status.message(), "Molecule counts reached 4294967295 in 2 of 3 runs and were held there");
    const ResultsData r = parse_results(read_gz(dir.file("held.gz")));
    ASSERT_TRUE(r.ok);
    for (unsigned run = 1; run < 3; ++run) EXPECT_EQ(r.at(run, 0, 3), 4294967295ul);
  }
}

TEST(Runs, LaneUnitsThreadsAndOneRunEngineGiveByteIdenticalFiles) {
  ScratchFolder dir;
  StatusCapture status;
  // 21 runs, a multiple of no lane count; every reaction kind; A + B empties B in some runs; G -> G + G
  // passes 2^32 in the runs that start with G.
  SimModel m;
  // 3 x 7 = 21 runs.
  const auto a = add_species(m, "A", {2000, 30000, 400000});
  const auto b = add_species(m, "B", {0, 50, 600, 7000, 80000, 900000, 5});
  const auto c = add_species(m, "C", {0});
  const auto g = add_species(m, "G", {0});
  const auto e = add_species(m, "E", {0});
  for (std::uint16_t s : {a, b, c, g, e}) m.species[s].display = 1;
  auto reaction = [&](std::uint16_t r1, std::uint16_t r2, std::vector<std::uint16_t> products, float rate) {
    SimReaction r;
    r.r1 = r1;
    r.r2 = r2;
    r.rate = rate;
    std::uint16_t *slots[5] = {&r.p0, &r.p1, &r.p2, &r.p3, &r.p4};
    for (std::size_t i = 0; i < 5; ++i)
      *slots[i] = i < products.size() ? products[i] : static_cast<std::uint16_t>(m.sink());
    m.reactions.push_back(r);
  };
  reaction(a, b, {c}, 0.5f);
  // C breaks into four products, filling p0 to p3.
  reaction(c, kSimNone, {a, g, e, b}, 0.0003f);
  // B + B -> E, a reaction with the same species twice.
  reaction(b, b, {e}, 0.01f);
  reaction(e, kSimNone, {b}, 1.5f);
  reaction(g, kSimNone, {g, g}, 0.0012f);
  m.steps = 3 * kSimStepsPerSecond;
  sim_assign_colours(m);
  SimRuns prepared;
  ASSERT_TRUE(sim_prepare_runs(m, prepared));
  ASSERT_EQ(prepared.run_count, 21u);

  SimRuns reference = clone_runs(prepared);
  StochasticLanes one_run;
  // The one-run engine, run sequentially, is the reference.
  one_run.enabled = false;
  sim_run_all(m, reference, true, false, true, dir.file("reference.gz"), one_run);
  const std::string expected = read_gz(dir.file("reference.gz"));
  const std::string message = status.message();
  ASSERT_TRUE(parse_results(expected).ok);
  // The reference must report inexact results in some of the 21 runs, and every other choice must
  // report the same message.
  EXPECT_NE(message.find(" of 21 runs: inexact"), std::string::npos) << message;

  // The choices are the one-run engine, the default lanes and every lane unit this machine
  // supports, each run both sequentially and in the pool.
  std::vector<StochasticLanes> choices = {one_run, StochasticLanes()};
  for (LaneUnit unit : kLaneUnits) {
    if (!lane_unit_supported(unit)) continue;
    StochasticLanes forced;
    forced.unit = unit;
    choices.push_back(forced);
  }
  for (const StochasticLanes &choice : choices) {
    for (bool sequential : {true, false}) {
      SimRuns runs = clone_runs(prepared);
      status.clear();
      sim_run_all(m, runs, sequential, false, true, dir.file("lanes.gz"), choice);
      // Labels a failure with the lane unit used, which is the widest supported one when none was
      // forced.
      const std::string what =
          std::string(choice.enabled ? lane_unit_name(choice.unit.value_or(widest_lane_unit())) : "one run") +
          (sequential ? ", sequential" : ", pool");
      EXPECT_EQ(read_gz(dir.file("lanes.gz")), expected) << what;
      EXPECT_EQ(status.message(), message) << what;
    }
  }
}

TEST(Runs, ChunksKeepEveryWorkerBusyInTheFewestRounds) {
  // In every case the chunk count is the fewest chunks of at most max_chunk, rounded up to a
  // multiple of workers but never above count. So 132 tasks need 9 chunks of 16, rounded up to 16;
  // 10000 need 625, rounded up to 632; and 5 tasks stay 5.
  struct Case {
    std::size_t count, max_chunk;
    unsigned workers;
    std::size_t chunks;
  } cases[] = {
      {0, 16, 8, 0},    {1, 16, 8, 1},       {5, 16, 8, 5}, {20, 16, 8, 8}, {128, 16, 8, 8},
      {132, 16, 8, 16}, {10000, 16, 8, 632}, {21, 4, 1, 6}, {7, 16, 1, 1},  {3, 1, 2, 3},
  };
  for (const Case &c : cases) {
    const std::vector<TaskChunk> chunks = split_into_chunks(c.count, c.max_chunk, c.workers);
    EXPECT_EQ(chunks.size(), c.chunks) << c.count << " tasks";
    std::size_t next = 0, smallest = c.max_chunk, largest = 0;
    for (const TaskChunk &chunk : chunks) {
      // Chunks are consecutive and together cover exactly 0 to count.
      EXPECT_EQ(chunk.first, next);
      next += chunk.count;
      smallest = std::min(smallest, chunk.count);
      largest = std::max(largest, chunk.count);
    }
    EXPECT_EQ(next, c.count);
    if (!chunks.empty()) {
      EXPECT_LE(largest, c.max_chunk) << c.count << " tasks";
      // Sizes differ by at most one, so the work is spread evenly.
      EXPECT_LE(largest - smallest, 1u) << c.count << " tasks";
    }
  }
}
