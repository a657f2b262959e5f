#include "simulation/sim_runs.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <set>
#include <string_view>
#include <unordered_map>

#include "common/status_line.h"
#include "common/worker_pool.h"
#include "platform/platform.h"
#include "platform/save_message.h"
#include "simulation/read_message.h"
#include "simulation/results_file.h"
#include "simulation/sim_engine.h"
#include "simulation/sim_lanes.h"
#include "simulation/sim_progress.h"
#include "simulation/step_judgement.h"
#include "simulation/step_lanes.h"

void SimSeeder::seed(std::uint64_t state[2]) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!place_.seeded) {
    state[0] = 0x0044E2068BF01FB7ull;
    state[1] = 0x012BB113D13EAF7Full;
    place_.seeded = true;
    return;
  }
  std::uint64_t &x = place_.x;
  x = x * 1103515245u + 12345u;
  x = x * 1103515245u + 12345u;
  state[0] = x;
  x = x * 1103515245u + 12345u;
  state[1] = x;
}

SimSeeder::Place SimSeeder::place() {
  std::lock_guard<std::mutex> lock(mutex_);
  return place_;
}

void SimSeeder::go_to(Place place) {
  std::lock_guard<std::mutex> lock(mutex_);
  place_ = place;
}

SimSeeder &sim_seeder() {
  static SimSeeder seeder;
  return seeder;
}

std::uint32_t sim_hue_colour(float h) {
  const float s = 0.95f, v = 0.9f;
  const int sector = static_cast<int>(h);
  const float f = h - static_cast<float>(sector);
  const float p = (1 - s) * v;
  const float q = (1 - s * f) * v;
  const float t = (1 - s * (1 - f)) * v;
  float r, g, b;
  switch (sector) {
    case 0:
      r = v, g = t, b = p;
      break;
    case 1:
      r = q, g = v, b = p;
      break;
    case 2:
      r = p, g = v, b = t;
      break;
    case 3:
      r = p, g = q, b = v;
      break;
    case 4:
      r = t, g = p, b = v;
      break;
    default:
      r = v, g = p, b = q;
      break;
  }
  auto byte = [](float c) { return static_cast<std::uint32_t>(c * 255) & 0xFFu; };
  return byte(r) << 24 | byte(g) << 16 | byte(b) << 8;
}

void sim_assign_colours(SimModel &model) {
  std::uint32_t uncoloured = 0;
  bool any = false;
  for (const SimSpecies &s : model.species) {
    if (!s.display) continue;
    any = true;
    if (s.colour == 0xFFFFFFFFu) ++uncoloured;
  }
  if (!any) return;
  std::uint32_t k = 0;
  for (SimSpecies &s : model.species) {
    if (!s.display) {
      s.colour = 0xFFFFFFFFu;
    } else if (s.colour == 0xFFFFFFFFu) {
      s.colour = sim_hue_colour(static_cast<float>(6.0 * k++ / uncoloured));
    }
  }
}

namespace {

// a x b, or false when the product does not fit in a 64-bit number no larger than limit.
bool multiply(std::uint64_t a, std::uint64_t b, std::uint64_t limit, std::uint64_t &out) {
  if (a && b > limit / a) return false;
  out = a * b;
  return true;
}

}  // namespace

bool sim_prepare_runs(SimModel &model, SimRuns &runs) {
  runs = SimRuns();
  std::vector<SimSpecies> &species = model.species;
  const std::uint32_t n = static_cast<std::uint32_t>(species.size());
  runs.point_count = model.steps / runs.steps_per_point;

  // A group starts at a species that no other species links to, and walks the forward links. Starting
  // anywhere else would count a list's tail twice when it was created before the list's head.
  std::vector<bool> linked_to(n, false);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t next = species[i].next;
    if (next < n && next != i) linked_to[next] = true;
  }
  for (SimSpecies &s : species) s.visited = 0;
  std::vector<std::vector<std::uint32_t>> members;
  auto walk = [&](std::uint32_t head) {
    std::vector<std::uint32_t> group;
    for (std::uint32_t m = head; m < n && !species[m].visited; m = species[m].next) {
      species[m].visited = 1;
      group.push_back(m);
    }
    members.push_back(std::move(group));
  };
  for (std::uint32_t i = 0; i < n; ++i) {
    if (!species[i].visited && !linked_to[i]) walk(i);
  }
  for (std::uint32_t i = 0; i < n; ++i) {  // only lists that loop back on themselves remain
    if (!species[i].visited) walk(i);
  }

  std::vector<std::uint32_t> sizes;
  std::uint64_t run_count = 1;
  for (const std::vector<std::uint32_t> &group : members) {
    std::uint32_t size = 1;
    for (std::uint32_t m : group) {
      if (species[m].count > size) size = species[m].count;
    }
    for (std::uint32_t m : group) {
      SimSpecies &s = species[m];
      const std::uint32_t last = s.copies[s.count ? s.count - 1 : 0];
      for (std::uint32_t v = s.count; v < size; ++v) s.copies[v] = last;
      s.count = size;
    }
    sizes.push_back(size);
    if (!multiply(run_count, size, std::numeric_limits<std::uint32_t>::max(), run_count)) {
      status_message("Too many runs: the initial values make more than %u combinations",
                     std::numeric_limits<std::uint32_t>::max());
      return false;
    }
  }

  const std::uint64_t limit = std::numeric_limits<std::size_t>::max() / sizeof(std::uint32_t);
  std::uint64_t block = 0, results = 0, counts = 0;
  if (!multiply(n, runs.point_count, limit, block) || !multiply(block, run_count, limit, results) ||
      !multiply(n + 1, run_count, limit, counts)) {
    status_message("Simulation too large: %llu runs of %u species over %u points",
                   static_cast<unsigned long long>(run_count), n, runs.point_count);
    return false;
  }
  try {
    runs.results.assign(results, 0);
    runs.counts.assign(counts, 0);
    runs.runs.resize(run_count);
  } catch (const std::bad_alloc &) {
    const std::uint32_t points = runs.point_count;
    runs = SimRuns();
    status_message("Simulation too large: %llu runs of %u species over %u points",
                   static_cast<unsigned long long>(run_count), n, points);
    return false;
  }
  runs.run_count = static_cast<std::uint32_t>(run_count);
  reset_simulation_progress(static_cast<double>(run_count) * model.steps);

  for (std::uint64_t r = 0; r < run_count; ++r) {
    SimRun &run = runs.runs[r];
    sim_seeder().seed(run.rng);
    run.results = runs.results.data() + r * block;
    run.counts = runs.counts.data() + r * (n + 1);
  }

  // The first group varies slowest: run r takes value (r / (B / S)) mod S of a group of size S, B being
  // the product of the sizes of that group and all later ones.
  std::uint64_t later = run_count;
  for (std::size_t g = 0; g < members.size(); ++g) {
    const std::uint64_t size = sizes[g];
    const std::uint64_t stride = later / size;
    for (std::uint64_t r = 0; r < run_count; ++r) {
      const std::uint32_t v = static_cast<std::uint32_t>((r / stride) % size);
      for (std::uint32_t m : members[g]) runs.runs[r].counts[m] = species[m].copies[v];
    }
    later = stride;
    runs.groups.push_back(members[g].front());
    if (size > 1) ++runs.variable_groups;
    for (std::size_t i = 1; i < members[g].size(); ++i) species[members[g][i]].count = 1;
  }
  return true;
}

namespace {

void release_arrays(SimRuns &runs) {
  runs.results = std::vector<std::uint32_t>();
  runs.counts = std::vector<std::uint32_t>();
  for (SimRun &run : runs.runs) run.results = run.counts = nullptr;
}

ResultsLayout results_layout(const SimModel &model, const SimRuns &runs) {
  ResultsLayout l;
  l.run_count = runs.run_count;
  l.species_count = model.sink();
  l.point_count = runs.point_count;
  for (std::uint32_t i = 0; i < model.sink(); ++i) {
    const SimSpecies &s = model.species[i];
    if (s.display) l.curves.push_back({s.name, s.colour, i});
  }
  for (std::uint32_t head : runs.groups) {
    const SimSpecies &s = model.species[head];
    if (s.count != 1)
      l.groups.push_back({s.name, std::vector<std::uint32_t>(s.copies.begin(), s.copies.begin() + s.count)});
  }
  l.results = runs.results.data();
  return l;
}

// The displayed species: what the step's judgement looks at.
StepJudging judging_of(const SimModel &model) {
  StepJudging judging;
  for (std::uint32_t i = 0; i < model.sink(); ++i)
    if (model.species[i].display) judging.shown.push_back(i);
  return judging;
}

// The stochastic runs that start from the same counts share one judgement: for each run, the index of
// its judgement, and for each judgement, the first of its runs.
struct AlikeRuns {
  std::vector<std::uint32_t> of_run, first;
};

AlikeRuns alike_runs(const SimRuns &runs, std::uint32_t width) {
  AlikeRuns alike;
  std::unordered_map<std::size_t, std::vector<std::uint32_t>> by_hash;
  const std::size_t bytes = width * sizeof(std::uint32_t);
  for (std::uint32_t r = 0; r < runs.runs.size(); ++r) {
    const std::uint32_t *counts = runs.runs[r].counts;
    const std::size_t hash =
        std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char *>(counts), bytes));
    std::vector<std::uint32_t> &judgements = by_hash[hash];
    std::uint32_t found = StepVerdict::kNone;
    for (std::uint32_t j : judgements) {
      if (!std::memcmp(runs.runs[alike.first[j]].counts, counts, bytes)) {
        found = j;
        break;
      }
    }
    if (found == StepVerdict::kNone) {
      found = static_cast<std::uint32_t>(alike.first.size());
      alike.first.push_back(r);
      judgements.push_back(found);
    }
    alike.of_run.push_back(found);
  }
  return alike;
}

// The judgements of the stochastic runs, one for each set of starting counts, in groups that each
// run side by side on the lanes (step_lanes.h), as few groups as the lanes allow: a group costs about
// the same whatever its size.
class StochasticJudgements {
 public:
  StochasticJudgements(const EngineModel &engine, const StepJudging &judging, const SimRuns &runs,
                       const AlikeRuns &alike, LaneUnit unit)
      : engine_(engine),
        judging_(judging),
        runs_(runs),
        alike_(alike),
        unit_(unit),
        lanes_(build_step_lane_model(engine, &judging.continuous->weights())),
        verdicts_(alike.first.size()) {
    const std::size_t sets = alike.first.size(), most = step_lane_count(unit);
    const std::size_t groups = (sets + most - 1) / most;
    for (std::size_t g = 0, first = 0; g < groups; ++g) {
      const std::size_t size = sets / groups + (g < sets % groups);
      groups_.push_back({first, size});
      first += size;
    }
  }

  std::size_t tasks() const { return groups_.size(); }
  void judge(std::size_t g) {
    if (simulation_stop_requested()) return;
    const TaskChunk group = groups_[g];
    std::vector<const std::uint32_t *> counts;
    for (std::size_t j = 0; j < group.count; ++j)
      counts.push_back(runs_.runs[alike_.first[group.first + j]].counts);
    // Each set's solution first, all by one solver, whose memory stays warm; then the sets' runs side
    // by side against them.
    ContinuousSolution solver(*judging_.continuous);
    std::vector<SolvedSeconds> solved(group.count);
    for (std::size_t j = 0; j < group.count; ++j) {
      solved[j].solve(solver, counts[j], lanes_.point_count, simulation_stop_requested);
      if (simulation_stop_requested()) return;
    }
    std::vector<StepJudge> judges;
    judges.reserve(group.count);
    for (const SolvedSeconds &one : solved) judges.emplace_back(judging_, one);
    if (!sim_run_step_lanes(lanes_, unit_, counts.data(), static_cast<unsigned>(group.count), kJudgementFloor,
                            observe, &judges, add_simulation_progress))
      return;
    for (std::size_t j = 0; j < group.count; ++j) verdicts_[group.first + j] = judges[j].verdict(engine_);
  }
  // Each run's verdict, that of its counts.
  void give(SimRuns &runs) const {
    for (std::size_t r = 0; r < alike_.of_run.size(); ++r) runs.runs[r].step = verdicts_[alike_.of_run[r]];
  }

 private:
  static void observe(void *context, std::uint32_t point, const double *amounts, std::size_t stride) {
    auto &judges = *static_cast<std::vector<StepJudge> *>(context);
    for (std::size_t j = 0; j < judges.size(); ++j) judges[j].at(point, amounts + j, stride);
  }

  const EngineModel &engine_;
  const StepJudging &judging_;
  const SimRuns &runs_;
  const AlikeRuns &alike_;
  const LaneUnit unit_;
  const StepLaneModel lanes_;
  std::vector<TaskChunk> groups_;
  std::vector<StepVerdict> verdicts_;
};

// Runs `before` tasks, then `tasks`, all on one pool: the judgements that go beside the runs start
// first, so that no worker is left with one at the end.
template <class Before, class Task>
void run_on_pool_after(std::size_t before_count, const Before &before, std::size_t count, const Task &task,
                       unsigned workers) {
  run_on_pool(before_count + count, workers, [&](std::size_t i) {
    if (i < before_count)
      before(i);
    else
      task(i - before_count);
  });
}

// The stochastic runs in groups of lanes, after the judgements. A group of one takes the one-run
// engine, which is quicker alone; every other group costs about the same whatever its size, so the
// pool's chunks keep every worker busy in as few rounds as the lane count allows.
template <class Judge>
void run_lanes(const EngineModel &engine, SimRuns &runs, unsigned workers, LaneUnit unit,
               std::size_t judgements, const Judge &judge) {
  const LaneModel lanes = build_lane_model(engine);
  const std::vector<TaskChunk> chunks = split_into_chunks(runs.runs.size(), lane_count(unit), workers);
  auto task = [&](std::size_t c) {
    if (simulation_stop_requested()) return;
    const TaskChunk chunk = chunks[c];
    unsigned held;
    if (chunk.count == 1) {
      held = sim_run_stochastic(engine, runs.runs[chunk.first], add_simulation_progress);
    } else {
      SimRun *group[kMaxLanes];
      for (std::size_t j = 0; j < chunk.count; ++j) group[j] = &runs.runs[chunk.first + j];
      held = sim_run_stochastic_lanes(lanes, unit, group, static_cast<unsigned>(chunk.count),
                                      add_simulation_progress);
    }
    for (std::size_t j = 0; j < chunk.count; ++j) runs.runs[chunk.first + j].held = held >> j & 1;
  };
  run_on_pool_after(judgements, judge, chunks.size(), task, workers);
}

// "<line>: <reaction>, ... and N more: <what> in <n> of <runs> runs: inexact", the line left out where
// the user never saw the model file.
StatusNote inexact_note(const SimModel &model, const SimRuns &runs, const std::set<std::uint32_t> &statements,
                        std::uint32_t marked, const char *what) {
  StatusNote note;
  for (std::uint32_t statement : statements) {
    if (statement >= model.statements.size()) continue;
    const SimStatement &s = model.statements[statement];
    note.about.push_back((model.lines_shown ? std::to_string(s.line) + ": " : std::string()) + s.subject);
  }
  note.said = read_message("%s in %u of %u runs: inexact", what, marked, runs.run_count);
  return note;
}

// What the fixed step made inexact: the runs whose results it puts more than 5% off the continuous
// model, and the statements of the reactions named for them, in the order of the text; then the runs
// whose continuous model could not be solved to the end, where the seconds before leave them within
// the bound: that model passes the largest count (where the run itself held none, which is said of
// it), or its solver stops (the first such run's words).
void step_notes(const SimModel &model, const SimRuns &runs, std::vector<StatusNote> &notes) {
  std::set<std::uint32_t> statements;
  std::uint32_t marked = 0, past_maximum = 0, failed = 0;
  const StepVerdict *first_failed = nullptr;
  for (const SimRun &run : runs.runs) {
    if (run.step.unjudged()) {
      // A run that held its counts says so itself.
      if (run.step.unsolved == StepVerdict::Unsolved::past_maximum) {
        past_maximum += !run.held;
      } else {
        if (!failed++) first_failed = &run.step;
      }
    }
    if (!run.step.inexact()) continue;
    ++marked;
    if (run.step.reaction < model.reactions.size())
      statements.insert(model.reactions[run.step.reaction].statement);
  }
  if (marked)
    notes.push_back(
        inexact_note(model, runs, statements, marked, "results over 5% off at the 1/10000 s step"));
  if (past_maximum)
    notes.push_back(
        {{},
         read_message("Results not judged in %u of %u runs: the continuous model passes %u molecules",
                      past_maximum, runs.run_count, kMaxCount)});
  if (failed)
    notes.push_back(
        {{},
         read_message("Results not judged in %u of %u runs: the continuous model is unsolved past %u s (%s)",
                      failed, runs.run_count,
                      first_failed->unsolved_from ? first_failed->unsolved_from - 1 : 0,
                      first_failed->reason.c_str())});
}

// The status line's words for results that cannot be written, with the system's reason.
void cannot_save(const ResultsOutput &output) {
  status_message("%s", platform::failure_message("Cannot save", output.path(), output.reason()).c_str());
}

}  // namespace

bool sim_run_all(const SimModel &model, SimRuns &runs, bool sequential, bool verbose, bool stochastic,
                 const std::string &output, const StochasticLanes &lanes, StepJudgement judgement) {
  // Made before the runs: a name that cannot be written is said at once.
  ResultsOutput results(output);
  return sim_run_all(model, runs, sequential, verbose, stochastic, results, lanes, judgement);
}

bool sim_run_all(const SimModel &model, SimRuns &runs, bool sequential, bool verbose, bool stochastic,
                 ResultsOutput &output, const StochasticLanes &lanes, StepJudgement judgement) {
  if (!output.ok()) {
    cannot_save(output);
    release_arrays(runs);
    return false;
  }
  const auto start = std::chrono::steady_clock::now();
  EngineModel engine;
  if (!build_engine_model(model, runs.point_count, engine)) {
    status_message("Cannot simulate: an elementary reaction names no species or has no valid rate");
    return false;
  }
  const std::size_t count = runs.runs.size();
  const unsigned workers = sequential ? 1 : platform::processor_count();
  StepJudging judging = judging_of(model);
  // Without a displayed species there is no result to be off.
  const bool judged = judgement == StepJudgement::on && !judging.shown.empty();
  std::unique_ptr<ContinuousModel> continuous;
  if (judged) {
    continuous = std::make_unique<ContinuousModel>(engine, judging.shown);
    judging.continuous = continuous.get();
  }
  LaneUnit unit = lanes.unit.value_or(widest_lane_unit());
  if (!lane_unit_supported(unit)) unit = widest_lane_unit();
  // The stochastic runs' judgements, once for each set of starting counts, as work of the pool.
  std::unique_ptr<AlikeRuns> alike;
  std::unique_ptr<StochasticJudgements> judgements;
  if (judged && stochastic) {
    alike = std::make_unique<AlikeRuns>(alike_runs(runs, model.sink() + 1));
    judgements = std::make_unique<StochasticJudgements>(engine, judging, runs, *alike, unit);
    add_simulation_work(static_cast<double>(alike->first.size()) * model.steps);
  }
  const std::size_t judge_tasks = judgements ? judgements->tasks() : 0;
  auto judge = [&](std::size_t g) { judgements->judge(g); };
  if (stochastic && lanes.enabled) {
    run_lanes(engine, runs, workers, unit, judge_tasks, judge);
  } else {
    // Two stochastic runs per task when there are enough runs to keep every worker busy anyway.
    const bool pairs = stochastic && count >= 2u * workers;
    auto task = [&](std::size_t t) {
      if (simulation_stop_requested()) return;
      if (!stochastic) {
        runs.runs[t].held =
            sim_run_deterministic(engine, runs.runs[t], add_simulation_progress, judged ? &judging : nullptr);
      } else if (!pairs) {
        runs.runs[t].held = sim_run_stochastic(engine, runs.runs[t], add_simulation_progress);
      } else if (2 * t + 1 < count) {
        const unsigned h =
            sim_run_stochastic_pair(engine, runs.runs[2 * t], runs.runs[2 * t + 1], add_simulation_progress);
        runs.runs[2 * t].held = h & 1;
        runs.runs[2 * t + 1].held = h >> 1 & 1;
      } else {
        runs.runs[2 * t].held = sim_run_stochastic(engine, runs.runs[2 * t], add_simulation_progress);
      }
    };
    run_on_pool_after(judge_tasks, judge, pairs ? (count + 1) / 2 : count, task, workers);
  }
  if (simulation_stop_requested()) {
    release_arrays(runs);
    return false;
  }
  if (judgements) judgements->give(runs);
  if (verbose) {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::fprintf(stderr, "\nSimulated time: %d s, Simulation time: %.4g s\n",
                 static_cast<int>(model.steps / kSimStepsPerSecond), elapsed.count());
  }
  // Said once per simulation, all together: each counts every run it is true of.
  std::vector<StatusNote> notes;
  step_notes(model, runs, notes);
  std::uint32_t held = 0;
  for (const SimRun &run : runs.runs) held += run.held;
  if (held)
    notes.push_back({{},
                     read_message("Molecule counts reached %u in %u of %u runs and were held there",
                                  kMaxCount, held, runs.run_count)});
  status_notes(notes);
  const bool written = output.write(results_layout(model, runs));
  if (!written) cannot_save(output);
  release_arrays(runs);
  return written;
}
