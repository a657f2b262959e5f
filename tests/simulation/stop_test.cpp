// A simulation asked to stop: every engine ends its run within the point it is at, the runs not yet
// begun are skipped, and no results are written. Also the models that simulate no time at all.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "held_runs.h"
#include "read_test_support.h"
#include "sim_test_util.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_lanes.h"
#include "simulation/sim_progress.h"
#include "simulation/sim_runs.h"
#include "simulation/simulator.h"

namespace {

// The stop request cleared however the test ends.
struct StopCleared {
  StopCleared() { clear_simulation_stop(); }
  ~StopCleared() { clear_simulation_stop(); }
};

constexpr std::uint32_t kSentinel = 0xDEADBEEF;

// A + B -> C, C -> A + B, B + B -> D, D -> B + B over 3000 points: far too long to run to its end in
// a test.
EngineModel long_model() {
  EngineModel m;
  m.species_count = 4;
  m.point_count = 3000;
  const std::uint32_t sink = m.species_count;
  const struct {
    std::uint32_t r1, r2, p0, p1;
    float rate;
  } steps[] = {{0, 1, 2, sink, 0.02f},
               {2, NO_SPECIES, 0, 1, 0.001f},
               {1, 1, 3, sink, 0.001f},
               {3, NO_SPECIES, 1, 1, 0.002f}};
  for (const auto &s : steps) {
    const std::uint32_t p[5] = {s.p0, s.p1, sink, sink, sink};
    EXPECT_TRUE(m.add(s.r1, s.r2, p, s.rate));
  }
  return m;
}

// A run of the long model: its arrays and generator.
struct LongRunArrays {
  std::vector<std::uint32_t> counts, results;
  SimRun run;
  LongRunArrays(const EngineModel &m, std::uint64_t seed)
      : counts{100000, 80000, 0, 0, 0},
        results(static_cast<std::size_t>(m.species_count) * m.point_count, kSentinel) {
    run.counts = counts.data();
    run.results = results.data();
    run.rng[0] = seed * 0x9E3779B97F4A7C15ull;
    run.rng[1] = ~run.rng[0];
  }
  // The points recorded: those whose first species is no longer the sentinel.
  std::uint32_t recorded(const EngineModel &m) const {
    std::uint32_t n = 0;
    while (n < m.point_count && results[n] != kSentinel) ++n;
    return n;
  }
};

std::atomic<int> progress_calls{0};
// Asks for the stop while the run records its second point.
void stop_at_second_point(float) {
  if (progress_calls.fetch_add(1) + 1 == 2) request_simulation_stop();
}

std::string ssa_with(const std::string &duration) {
  return "A -> B | 0.001;\n[A] = 1 uM;\ndisplay (A, B);\n" + duration;
}

// sim_run_all on a model of 21 runs, each task of the pool one run or a few.
struct ManyRuns {
  SimModel model;
  SimRuns runs;
  ManyRuns() {
    for (std::uint32_t values : {7u, 3u}) {
      SimSpecies s;
      s.name = values == 7 ? "A" : "B";
      s.count = values;
      for (std::uint32_t i = 0; i < values; ++i) s.copies[i] = 1000 * (i + 1);
      s.display = 1;
      model.species.push_back(s);
    }
    SimReaction r;
    r.r1 = 0;
    r.r2 = 1;
    r.p0 = 1;
    r.rate = 0.5f;
    for (std::uint16_t *p : {&r.p1, &r.p2, &r.p3, &r.p4}) *p = static_cast<std::uint16_t>(model.sink());
    model.reactions = {r};
    model.steps = 3000 * kSimStepsPerSecond;
    sim_assign_colours(model);
    EXPECT_TRUE(sim_prepare_runs(model, runs));
  }
};

}  // namespace

TEST(SimulationStop, EveryEngineEndsItsRunWithinThePointItIsAt) {
  const EngineModel m = long_model();
  struct Form {
    std::string name;
    unsigned runs;
    std::function<void(SimRun *const *)> run;
  };
  std::vector<Form> forms = {
      {"deterministic", 1, [&](SimRun *const *r) { sim_run_deterministic(m, *r[0], stop_at_second_point); }},
      {"stochastic", 1, [&](SimRun *const *r) { sim_run_stochastic(m, *r[0], stop_at_second_point); }},
      {"stochastic pair", 2,
       [&](SimRun *const *r) { sim_run_stochastic_pair(m, *r[0], *r[1], stop_at_second_point); }},
  };
  const LaneModel lanes = build_lane_model(m);
  for (LaneUnit unit : kLaneUnits) {
    if (!lane_unit_supported(unit)) continue;
    forms.push_back(
        {std::string("lanes on ") + lane_unit_name(unit), lane_count(unit), [&, unit](SimRun *const *r) {
           sim_run_stochastic_lanes(lanes, unit, r, lane_count(unit), stop_at_second_point);
         }});
  }
  for (const Form &form : forms) {
    SCOPED_TRACE(form.name);
    StopCleared cleared;
    std::vector<std::unique_ptr<LongRunArrays>> arrays;
    std::vector<SimRun *> runs;
    for (unsigned j = 0; j < form.runs; ++j) {
      arrays.push_back(std::make_unique<LongRunArrays>(m, j + 1));
      runs.push_back(&arrays.back()->run);
    }
    progress_calls = 0;
    form.run(runs.data());
    // One run records point 0 and is stopped while it records point 1; runs side by side all record
    // point 0 before the stop is seen.
    const std::uint32_t expected = form.runs == 1 ? 2 : 1;
    for (unsigned j = 0; j < form.runs; ++j) EXPECT_EQ(arrays[j]->recorded(m), expected) << "run " << j;
  }
}

TEST(SimulationStop, RunsNotBegunAreSkippedAndNoResultsAreWritten) {
  StopCleared cleared;
  ScratchFolder dir;
  for (bool stochastic : {true, false}) {
    for (bool sequential : {true, false}) {
      SCOPED_TRACE(std::string(stochastic ? "stochastic" : "deterministic") +
                   (sequential ? ", sequential" : ", pool"));
      ManyRuns many;
      ASSERT_EQ(many.runs.run_count, 21u);
      request_simulation_stop();
      EXPECT_FALSE(sim_run_all(many.model, many.runs, sequential, false, stochastic, dir.file("data.gz")));
      EXPECT_EQ(simulation_progress(), 0.0f) << "a run began";
      EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
      clear_simulation_stop();
    }
  }
}

TEST(SimulationStop, AskedFromAnotherThreadWhileTheRunsGoOn) {
  StopCleared cleared;
  ScratchFolder dir;
  for (bool stochastic : {true, false}) {
    SCOPED_TRACE(stochastic ? "stochastic" : "deterministic");
    ManyRuns many;
    std::atomic<bool> answered{false};
    bool simulated = true;
    // The runs take a fraction of a second: every task after the first waits until the stop is asked
    // for, so that they are still going on when it is.
    test_support::PoolGate gate(1, simulation_stop_requested);
    std::thread worker([&] {
      simulated = sim_run_all(many.model, many.runs, false, false, stochastic, dir.file("data.gz"));
      answered = true;
    });
    EXPECT_TRUE(runs_under_way(gate));
    request_simulation_stop();
    worker.join();
    EXPECT_TRUE(answered);
    EXPECT_FALSE(simulated);
    EXPECT_LT(simulation_progress(), 0.5f);
    EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
    clear_simulation_stop();
  }
}

TEST(SimulationStop, AModelOfNoWholeSecondIsRefusedBeforeItRuns) {
  StopCleared cleared;
  ScratchFolder dir;
  const struct {
    const char *duration;
    SimulationOutcome outcome;
  } cases[] = {
      {"", SimulationOutcome::refused},
      {"duration = 0;\n", SimulationOutcome::refused},
      {"duration = 0.5;\n", SimulationOutcome::refused},
      {"duration = 1;\n", SimulationOutcome::simulated},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.duration);
    write_file(dir.file("model.ssa"), ssa_with(c.duration));
    StatusCapture status;
    EXPECT_EQ(simulate_model(dir.file("model.ssa"), dir.file("data.gz"), false, false, false, true),
              c.outcome);
    const bool refused = c.outcome == SimulationOutcome::refused;
    EXPECT_EQ(
        status.message(),
        refused ? "Simulation length is 0 s: the model needs a duration (\"duration = <seconds>;\")" : "");
    EXPECT_EQ(platform::file_status(dir.file("data.gz")).exists, !refused);
    platform::remove_file(dir.file("data.gz"));
  }
  // A stop asked for before the model is simulated.
  write_file(dir.file("model.ssa"), ssa_with("duration = 3000;\n"));
  request_simulation_stop();
  EXPECT_EQ(simulate_model(dir.file("model.ssa"), dir.file("data.gz"), false, false, false, true),
            SimulationOutcome::stopped);
  EXPECT_FALSE(platform::file_status(dir.file("data.gz")).exists);
}
