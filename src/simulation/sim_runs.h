// The runs of one simulation: every combination of the model's initial values, their seeds, and
// running them all with one of the engines.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "simulation/sim_lanes.h"
#include "simulation/sim_model.h"
#include "simulation/sim_run.h"

struct SimRuns {
  std::uint32_t run_count = 1;
  std::uint32_t point_count = 0;
  std::uint32_t steps_per_point = kSimStepsPerSecond;
  // First species of every group, in the order that numbers the runs (the first varies slowest).
  std::vector<std::uint32_t> groups;
  // Groups with more than one value.
  std::uint32_t variable_groups = 0;
  // run_count x species x points values, written by the engines only.
  std::vector<std::uint32_t> results;
  // run_count x (species + 1) initial counts.
  std::vector<std::uint32_t> counts;
  std::vector<SimRun> runs;
};

// The random seeds of the runs. Only the very first run of the process gets the fixed pair; every
// later run, of this simulation or a later one, continues the sequence. Simulations prepared on several
// threads at once each get seeds of their own.
class SimSeeder {
 public:
  void seed(std::uint64_t state[2]);
  // Where the sequence stands, to take it up from there again: the start, or a place one was at.
  struct Place {
    bool seeded = false;
    std::uint64_t x = 3;
  };
  Place place();
  void go_to(Place place);

 private:
  std::mutex mutex_;
  Place place_;
};
// The process-wide seeder the run preparation uses.
SimSeeder &sim_seeder();

// Gives every displayed species without a colour one hue of an even spread; species not displayed get
// 0xFFFFFFFF. Nothing changes when no species is displayed.
void sim_assign_colours(SimModel &model);

// The colour 0xRRGGBB00 of hue h (0 to 6) at saturation 0.95 and value 0.9.
std::uint32_t sim_hue_colour(float h);

// Groups the species (a linked list is one group; values padded to the group's largest count), counts
// the runs, allocates the arrays, seeds every run and fills every run's initial counts. Afterwards only
// a group's first species keeps more than one value. False, with a message, when the simulation is
// too large to hold.
bool sim_prepare_runs(SimModel &model, SimRuns &runs);

// How sim_run_all runs the stochastic engine. The results are the same whatever is chosen.
struct StochasticLanes {
  // Runs side by side in vector lanes; false: every run on its own (or two interleaved), as before
  // there were lanes.
  bool enabled = true;
  // The unit of the lanes; unset, the widest this processor has. An unsupported unit is not used.
  std::optional<LaneUnit> unit;
};

// Whether the runs are judged for what the fixed step does to their results (step_judgement.h). Off
// only to measure what the judgement costs.
enum class StepJudgement { on, off };

// Runs every run with the chosen engine, on the calling thread (sequential) or on a pool of one worker
// per processor (the same results either way), prints the timing when verbose, writes the results file
// (output "-" for standard output) and frees the arrays. What made results inexact is said once each,
// all together (status_notes): the runs whose displayed results the step puts more than 5% off the
// continuous-time model, solved from each run's starting counts, with the reactions named for them; the
// runs whose continuous model could not be solved to the end; and the runs whose counts were held at
// the largest u32. The deterministic engine judges each run as it goes; the stochastic runs are judged
// once for each set of starting counts, beside the runs on the same pool, in groups on vector lanes
// (step_lanes.h). False, with no results written, when the runs could not be simulated or their
// results not written (each with a message), or a stop was asked for.
bool sim_run_all(const SimModel &model, SimRuns &runs, bool sequential, bool verbose, bool stochastic,
                 const std::string &output, const StochasticLanes &lanes = {},
                 StepJudgement judgement = StepJudgement::on);
// The same into an output opened before (one that cannot be written refuses the runs at once).
class ResultsOutput;
bool sim_run_all(const SimModel &model, SimRuns &runs, bool sequential, bool verbose, bool stochastic,
                 ResultsOutput &output, const StochasticLanes &lanes = {},
                 StepJudgement judgement = StepJudgement::on);
