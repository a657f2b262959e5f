// Engine speed: elementary-reaction evaluations per second on one thread, for one run, two interleaved
// and a group of lanes on every vector unit; the speed-up of several runs on the worker pool over one
// run; and a whole 10,000-run simulation with lanes against the one-run engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/worker_pool.h"
#include "platform/platform.h"
#include "simulation/continuous_solution.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_lanes.h"
#include "simulation/sim_model.h"
#include "simulation/sim_runs.h"
#include "simulation/step_judgement.h"
#include "simulation/step_lanes.h"

namespace {

// A ring of species with as many elementary reactions as asked, half monomolecular
// (X_i -> X_i+1) and half bimolecular (X_i + X_i+1 -> X_i+2 + X_i+3). Every reaction keeps the number
// of molecules, so all of them keep firing for the whole run.
std::unique_ptr<SimModel> ring_model(int reactions) {
  auto m = std::make_unique<SimModel>();
  const int species = reactions / 2 + 4;
  for (int i = 0; i < species; ++i) {
    SimSpecies s;
    s.name = "X" + std::to_string(i);
    s.copies[0] = 20000;
    m->species.push_back(s);
  }
  auto at = [species](int i) { return static_cast<std::uint16_t>(i % species); };
  for (int r = 0; r < reactions; ++r) {
    SimReaction e;
    const int i = r / 2;
    e.r1 = at(i);
    if (r % 2) {
      e.r2 = at(i + 1);
      e.p0 = at(i + 2);
      e.p1 = at(i + 3);
      e.rate = 0.0002f;
    } else {
      e.p0 = at(i + 1);
      e.rate = 0.0003f;
    }
    m->reactions.push_back(e);
  }
  for (SimReaction &e : m->reactions) {
    for (std::uint16_t *p : {&e.p1, &e.p2, &e.p3, &e.p4})
      if (*p == kSimNone) *p = static_cast<std::uint16_t>(m->sink());
  }
  return m;
}

// A pathway of enzymatic reactions written in the reaction-model language, E_i : S_i -> S_i+1, each
// compiled into three elementary reactions (binding, unbinding, catalysis).
std::unique_ptr<SimModel> pathway_model(int enzymatic) {
  std::string text;
  for (int i = 0; i < enzymatic; ++i) {
    text += "E" + std::to_string(i) + " : S" + std::to_string(i) + " -> S" + std::to_string(i + 1) +
            " | 1 mM - 100;\n[E" + std::to_string(i) + "] = 1 uM;\n[S" + std::to_string(i) + "] = 0.5 mM;\n";
  }
  auto m = std::make_unique<SimModel>();
  sim_parse_text(text, *m);
  return m;
}

struct RunArrays {
  std::vector<std::uint32_t> counts, results;
  SimRun run;
  RunArrays(const EngineModel &engine, std::uint64_t seed) {
    counts.assign(engine.species_count + 1, 20000);
    results.assign(static_cast<std::size_t>(engine.species_count) * engine.point_count, 0);
    run.counts = counts.data();
    run.results = results.data();
    run.rng[0] = seed * 0x9E3779B97F4A7C15ull + 1;
    run.rng[1] = ~seed;
  }
};

enum Engine { STOCHASTIC, STOCHASTIC_PAIR, DETERMINISTIC };

// One recorded second (10000 steps) per iteration; every reaction of every step counts as one
// evaluation, fired or not.
void evaluations(benchmark::State &state, Engine kind, bool pathway = false) {
  auto model = pathway ? pathway_model(static_cast<int>(state.range(0)) / 3)
                       : ring_model(static_cast<int>(state.range(0)));
  const int reactions = static_cast<int>(model->reactions.size());
  EngineModel engine;
  build_engine_model(*model, 1, engine);
  RunArrays a(engine, 1), b(engine, 2);
  if (pathway) {
    for (RunArrays *r : {&a, &b}) {
      for (std::uint32_t i = 0; i < model->sink(); ++i) r->counts[i] = model->species[i].copies[0];
    }
  }
  for (auto _ : state) {
    if (kind == STOCHASTIC)
      sim_run_stochastic(engine, a.run, nullptr);
    else if (kind == STOCHASTIC_PAIR)
      sim_run_stochastic_pair(engine, a.run, b.run, nullptr);
    else
      sim_run_deterministic(engine, a.run, nullptr);
    benchmark::DoNotOptimize(a.results.data());
    benchmark::DoNotOptimize(b.results.data());
  }
  const double runs = kind == STOCHASTIC_PAIR ? 2 : 1;
  const double evals = static_cast<double>(state.iterations()) * runs * STEPS_PER_POINT * reactions;
  state.counters["evaluations/s"] = benchmark::Counter(evals, benchmark::Counter::kIsRate);
}

// One run alone on its thread.
void BM_StochasticEvaluations(benchmark::State &state) { evaluations(state, STOCHASTIC); }
// Two runs interleaved on one thread, as the pool does when there are at least twice as many runs as
// processors.
void BM_StochasticPairEvaluations(benchmark::State &state) { evaluations(state, STOCHASTIC_PAIR); }
void BM_DeterministicEvaluations(benchmark::State &state) { evaluations(state, DETERMINISTIC); }
// The same on enzymatic pathways of 9, 99 and 999 elementary reactions.
void BM_StochasticPathwayEvaluations(benchmark::State &state) { evaluations(state, STOCHASTIC, true); }
void BM_StochasticPathwayPairEvaluations(benchmark::State &state) {
  evaluations(state, STOCHASTIC_PAIR, true);
}
BENCHMARK(BM_StochasticEvaluations)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StochasticPairEvaluations)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeterministicEvaluations)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StochasticPathwayEvaluations)->Arg(9)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StochasticPathwayPairEvaluations)->Arg(9)->Arg(99)->Arg(999)->Unit(benchmark::kMillisecond);

// A full group of runs on one lane unit (range 0: the unit, range 1: the reactions). Every reaction of
// every step of every run counts as one evaluation.
void lane_evaluations(benchmark::State &state, bool pathway) {
  const LaneUnit unit = kLaneUnits[state.range(0)];
  if (!lane_unit_supported(unit)) {
    state.SkipWithError("unit not on this processor");
    return;
  }
  auto model = pathway ? pathway_model(static_cast<int>(state.range(1)) / 3)
                       : ring_model(static_cast<int>(state.range(1)));
  EngineModel engine;
  build_engine_model(*model, 1, engine);
  const LaneModel lanes = build_lane_model(engine);
  const unsigned width = lane_count(unit);
  std::vector<std::unique_ptr<RunArrays>> arrays;
  std::vector<SimRun *> group;
  for (unsigned j = 0; j < width; ++j) {
    arrays.push_back(std::make_unique<RunArrays>(engine, j + 1));
    if (pathway) {
      for (std::uint32_t i = 0; i < model->sink(); ++i)
        arrays.back()->counts[i] = model->species[i].copies[0];
    }
    group.push_back(&arrays.back()->run);
  }
  for (auto _ : state) {
    sim_run_stochastic_lanes(lanes, unit, group.data(), width, nullptr);
    benchmark::DoNotOptimize(arrays[0]->results.data());
  }
  const double evals =
      static_cast<double>(state.iterations()) * width * STEPS_PER_POINT * engine.reactions.size();
  state.counters["evaluations/s"] = benchmark::Counter(evals, benchmark::Counter::kIsRate);
  state.SetLabel(std::string(lane_unit_name(unit)) + " x" + std::to_string(width));
}
void BM_LaneEvaluations(benchmark::State &state) { lane_evaluations(state, false); }
void BM_LanePathwayEvaluations(benchmark::State &state) { lane_evaluations(state, true); }
BENCHMARK(BM_LaneEvaluations)
    ->ArgsProduct({{0, 1, 2, 3}, {10, 100, 1000}})
    ->ArgNames({"unit", "reactions"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LanePathwayEvaluations)
    ->ArgsProduct({{0, 1, 2, 3}, {9, 99, 999}})
    ->ArgNames({"unit", "reactions"})
    ->Unit(benchmark::kMillisecond);

// Wall-clock time of `runs` runs of 100 reactions over 4 points, on the pool when runs > 1.
double pool_seconds(const EngineModel &engine, int runs) {
  std::vector<std::unique_ptr<RunArrays>> arrays;
  for (int r = 0; r < runs; ++r) arrays.push_back(std::make_unique<RunArrays>(engine, r + 1));
  const auto start = std::chrono::steady_clock::now();
  run_on_pool(arrays.size(), platform::processor_count(),
              [&](std::size_t r) { sim_run_stochastic(engine, arrays[r]->run, nullptr); });
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_PoolSpeedup(benchmark::State &state) {
  const int runs = 8;
  auto model = ring_model(100);
  EngineModel engine;
  build_engine_model(*model, 4, engine);
  double one = 0, many = 0;
  for (auto _ : state) {
    one += pool_seconds(engine, 1);
    many += pool_seconds(engine, runs);
  }
  // Speed-up: the work of 8 runs in the time of 8 runs, against 1 run in the time of 1 run.
  state.counters["speedup_8_runs"] = runs * one / many;
  state.counters["processors"] = platform::processor_count();
}
BENCHMARK(BM_PoolSpeedup)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

namespace {

// A cycle of enzymatic steps (ten by default: 31 elementary reactions), every enzyme but the first at
// 0.1 uM; the first enzyme and the substrate S0 without initial values.
std::string enzyme_cycle(int enzymes = 10) {
  std::string text;
  for (int i = 0; i < enzymes; ++i) {
    text += "E" + std::to_string(i) + " : S" + std::to_string(i) + " -> S" + std::to_string(i + 1) +
            " | 0.5 mM - 100;\n";
    if (i) text += "[E" + std::to_string(i) + "] = 0.1 uM;\n";
  }
  return text + "S" + std::to_string(enzymes) + " -> S0 | 0.01;\n";
}

// A model of 10,000 runs: the cycle of ten enzymatic steps, its substrate and first enzyme each taking
// 100 initial values.
std::string ten_thousand_run_model() {
  std::string text = enzyme_cycle() + "[S0] = ";
  for (int v = 1; v <= 100; ++v) text += std::to_string(v) + (v < 100 ? " uM, " : " uM;\n[E0] = ");
  for (int v = 1; v <= 100; ++v) text += std::to_string(v * 0.01) + (v < 100 ? " uM, " : " uM;\n");
  text += "display (S0, S5, S10);\nduration = 3;\n";
  return text;
}

// What `viridane -a model -o out` does after reading its arguments (simulate_model), with the
// stochastic runs in lanes or each on its own. Answers the wall-clock seconds.
double whole_simulation(const std::string &model_path, const std::string &out, bool lanes) {
  const auto start = std::chrono::steady_clock::now();
  auto model = std::make_unique<SimModel>();
  if (sim_load_model(model_path, *model) != ModelLoad::loaded) return 0;
  sim_assign_colours(*model);
  SimRuns runs;
  if (!sim_prepare_runs(*model, runs)) return 0;
  StochasticLanes choice;
  choice.enabled = lanes;
  sim_run_all(*model, runs, false, false, true, out, choice);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both engines on the same model in the same process. The seeds continue the process's sequence, so
// the two simulations differ; each is byte-identical to its own runs done one by one.
void BM_TenThousandRuns(benchmark::State &state) {
  std::string model;
  std::FILE *f = platform::private_temp_file("/tmp/viridane_bench_model_", model);
  if (!f) {
    state.SkipWithError("no temporary file");
    return;
  }
  const std::string text = ten_thousand_run_model(), out = model + ".gz";
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  double one_run = 0, lanes = 0;
  for (auto _ : state) {
    one_run += whole_simulation(model, out, false);
    lanes += whole_simulation(model, out, true);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["one_run_engine_s"] = one_run / n;
  state.counters["lanes_s"] = lanes / n;
  state.counters["speedup"] = lanes > 0 ? one_run / lanes : 0;
  state.SetLabel(std::string(lane_unit_name(widest_lane_unit())) + ", " +
                 std::to_string(platform::processor_count()) + " workers");
  platform::remove_file(model);
  platform::remove_file(out);
}
BENCHMARK(BM_TenThousandRuns)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

namespace {

// n bindings sharing S, each with its own partner at a thousandth of S's amount, and their unbindings:
// the model on which the step's judgement once cost the square of the bindings.
std::string shared_bindings_model(int n, int seconds) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    text += "S + P" + k + " -> C" + k + " | 0.1122;\nC" + k + " -> S + P" + k + " | 0.05;\n[P" + k +
            "] = 0.001 mM;\n";
  }
  return text + "[S] = 1 mM;\ndisplay (S, P0, C0);\nduration = " + std::to_string(seconds) + ";\n";
}

// Seconds of one whole simulation of an already compiled model, on the calling thread (as `viridane -a
// model -s` runs it) or on the pool, the step's judgement on or off.
double simulated_seconds(const SimModel &compiled, bool stochastic, StepJudgement judgement,
                         const std::string &out, bool sequential = true) {
  SimModel model = compiled;
  const auto start = std::chrono::steady_clock::now();
  sim_assign_colours(model);
  SimRuns runs;
  if (!sim_prepare_runs(model, runs)) return 0;
  sim_run_all(model, runs, sequential, false, stochastic, out, {}, judgement);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A name for the results of a benchmark, removed with it.
struct BenchOutput {
  std::string path;
  BenchOutput() {
    std::FILE *f = platform::private_temp_file("/tmp/viridane_bench_out_", path);
    if (f) std::fclose(f);
  }
  ~BenchOutput() { platform::remove_file(path); }
};

// Sets the counters of a judgement's cost: seconds with it and without, and their ratio.
void judgement_counters(benchmark::State &state, double judged, double unjudged) {
  const double iterations = static_cast<double>(state.iterations());
  state.counters["judged_s"] = judged / iterations;
  state.counters["unjudged_s"] = unjudged / iterations;
  state.counters["judged_over_unjudged"] = unjudged > 0 ? judged / unjudged : 0;
}

// What the judgement adds to a model of 500 or 1,000 bindings sharing one species (range 0), in either
// engine (range 1: 1 stochastic), over a duration of 1 s (the step's judgement has no second point to
// judge, only the engines run) or 2 s (range 2). The counters: seconds with the judgement and without,
// and their ratio.
void BM_JudgementOfSharedBindings(benchmark::State &state) {
  const int n = static_cast<int>(state.range(0));
  const bool stochastic = state.range(1) != 0;
  SimModel model;
  if (!sim_parse_text(shared_bindings_model(n, static_cast<int>(state.range(2))), model)) {
    state.SkipWithError("the model does not compile");
    return;
  }
  const BenchOutput out;
  double on = 0, off = 0;
  for (auto _ : state) {
    on += simulated_seconds(model, stochastic, StepJudgement::on, out.path);
    off += simulated_seconds(model, stochastic, StepJudgement::off, out.path);
  }
  judgement_counters(state, on, off);
}
BENCHMARK(BM_JudgementOfSharedBindings)
    ->ArgsProduct({{500, 1000}, {0, 1}, {1, 2}})
    ->ArgNames({"bindings", "stochastic", "seconds"})
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

// The cycle of enzymatic steps of BM_TenThousandRuns (range 2: its enzymes, ten or 33, 100 elementary
// reactions) run `runs` times (range 0; 1: the deterministic engine, else the stochastic one) on the
// pool, as `viridane -a` runs them, from one set of initial values (range 1: 0), where the runs share
// one judgement, or as a sweep of as many different initial values of S0 and E0 (range 1: 1), where
// each is judged. The duration is range 3 seconds. The counters: seconds with the judgement and
// without, and their ratio.
void BM_JudgementOfRuns(benchmark::State &state) {
  const int count = static_cast<int>(state.range(0));
  const bool sweep = state.range(1) != 0;
  const int enzymes = static_cast<int>(state.range(2));
  std::string text =
      enzyme_cycle(enzymes) + "display (S0, S5, S10);\nduration = " + std::to_string(state.range(3)) + ";\n";
  // The runs from groups of at most 128 values each (1000 = 40 x 25): species that take part in
  // nothing, or in a sweep S0 at 2 uM apart, then E0 at 0.01 uM apart.
  const char *swept[] = {"S0", "E0"};
  const double apart[] = {2, 0.01};
  int group = 0;
  for (int left = count; left > 1; ++group) {
    const int values = left % 40 == 0 && left > 128 ? 40 : left > 128 ? 25 : left;
    text += "[" + (sweep ? std::string(swept[group]) : "Runs" + std::to_string(group)) + "] = ";
    for (int r = 0; r < values; ++r)
      text += (r ? ", " : "") + (sweep ? std::to_string(apart[group] * (r + 1)) + " uM" : "0 mM");
    text += ";\n";
    left /= values;
  }
  if (!sweep || group < 1) text += "[S0] = 50 uM;\n";
  if (!sweep || group < 2) text += "[E0] = 0.1 uM;\n";
  SimModel model;
  if (!sim_parse_text(text, model)) {
    state.SkipWithError("the model does not compile");
    return;
  }
  const BenchOutput out;
  double on = 0, off = 0;
  for (auto _ : state) {
    on += simulated_seconds(model, count > 1, StepJudgement::on, out.path, false);
    off += simulated_seconds(model, count > 1, StepJudgement::off, out.path, false);
  }
  judgement_counters(state, on, off);
}
BENCHMARK(BM_JudgementOfRuns)
    ->Args({1, 0, 33, 100})
    ->Args({1, 0, 10, 100})
    ->Args({8, 0, 10, 100})
    ->Args({8, 1, 10, 100})
    ->Args({1000, 0, 10, 10})
    ->Args({1000, 1, 10, 10})
    ->ArgNames({"runs", "sweep", "enzymes", "seconds"})
    ->Unit(benchmark::kSecond)
    ->Iterations(3)
    ->UseRealTime();

// The judgement's own parts on the sweep of BM_JudgementOfRuns: its continuous model solved from every
// set of counts (range 0: 1) or the deterministic runs that judge the sets in groups on the widest lanes
// (range 0: 0). Seconds of one thread per set.
void BM_JudgementParts(benchmark::State &state) {
  std::string text = enzyme_cycle() + "display (S0, S5, S10);\nduration = 10;\n[S0] = ";
  for (int r = 0; r < 40; ++r) text += (r ? ", " : "") + std::to_string(2 * (r + 1)) + " uM";
  text += ";\n[E0] = ";
  for (int r = 0; r < 25; ++r) text += (r ? ", " : "") + std::to_string(0.01 * (r + 1)) + " uM";
  text += ";\n";
  SimModel model;
  SimRuns runs;
  EngineModel engine;
  if (!sim_parse_text(text, model) || !sim_prepare_runs(model, runs) ||
      !build_engine_model(model, runs.point_count, engine)) {
    state.SkipWithError("the model does not compile");
    return;
  }
  const std::vector<std::uint32_t> shown = {0};
  const ContinuousModel continuous(engine, shown);
  const StepLaneModel lanes = build_step_lane_model(engine);
  const LaneUnit unit = widest_lane_unit();
  const unsigned width = step_lane_count(unit);
  double sets = 0;
  for (auto _ : state) {
    for (std::uint32_t first = 0; first < runs.run_count; first += width) {
      const unsigned count = std::min<std::uint32_t>(width, runs.run_count - first);
      if (state.range(0)) {
        for (unsigned j = 0; j < count; ++j) {
          ContinuousSolution solution(continuous, runs.runs[first + j].counts);
          for (std::uint32_t p = 0; p < runs.point_count; ++p) benchmark::DoNotOptimize(solution.at(p));
        }
      } else {
        std::vector<const std::uint32_t *> counts;
        for (unsigned j = 0; j < count; ++j) counts.push_back(runs.runs[first + j].counts);
        sim_run_step_lanes(
            lanes, unit, counts.data(), count, kJudgementFloor,
            [](void *, std::uint32_t, const double *, std::size_t) {}, nullptr, nullptr);
      }
      sets += count;
    }
  }
  state.counters["s_per_set"] =
      benchmark::Counter(sets, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(state.range(0) ? "continuous model" : std::string("lanes, ") + lane_unit_name(unit));
}
BENCHMARK(BM_JudgementParts)->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
