#include "simulation/simulator.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "common/status_line.h"
#include "platform/file_identity.h"
#include "platform/platform.h"
#include "platform/save_seam.h"
#include "simulation/results_file.h"
#include "simulation/sim_model.h"
#include "simulation/sim_progress.h"
#include "simulation/sim_runs.h"

SimulationOutcome simulate_model(const std::string &model_path, const std::string &output_path,
                                 bool sequential, bool statistics, bool verbose, bool stochastic,
                                 ModelFile file) {
  ResultsOutput output(output_path);
  return simulate_model(model_path, output, sequential, statistics, verbose, stochastic, file);
}

SimulationOutcome simulate_model(const std::string &model_path, ResultsOutput &output, bool sequential,
                                 bool statistics, bool verbose, bool stochastic, ModelFile file) {
  auto model = std::make_unique<SimModel>();
  switch (sim_load_model(model_path, *model)) {
    case ModelLoad::unreadable:
      return SimulationOutcome::failed;
    case ModelLoad::refused:
      return SimulationOutcome::refused;
    case ModelLoad::loaded:
      break;
  }
  model->lines_shown = file == ModelFile::users;
  // No whole second, no recorded point: the viewer would open on nothing and say nothing.
  if (model->steps / kSimStepsPerSecond == 0) {
    status_message("Simulation length is 0 s: the model needs a duration (\"duration = <seconds>;\")");
    return SimulationOutcome::refused;
  }
  sim_assign_colours(*model);
  if (verbose) sim_dump_model(*model);
  SimRuns runs;
  if (!sim_prepare_runs(*model, runs)) return SimulationOutcome::refused;
  if (verbose || statistics) {
    std::fprintf(stderr, "#simulations = %u, #species = %u, #reactions = %u\n", runs.run_count, model->sink(),
                 static_cast<unsigned>(model->reactions.size()));
  }
  if (sim_run_all(*model, runs, sequential, verbose || statistics, stochastic, output))
    return SimulationOutcome::simulated;
  return simulation_stop_requested() ? SimulationOutcome::stopped : SimulationOutcome::refused;
}

namespace {

void usage(const char *program) {
  std::fprintf(stderr,
               "usage: %s model\t[-v(erbose)]\n\t\t\t[-o(ut) output-file]\n\t\t\t[-d(etrministic)]\n\t\t\t["
               "-s(equential)]\n\t\t\t[-npt (number of cores)]: prints the number of processors\n",
               program);
}

// Why the results must not replace output, known before anything is made ("" when nothing stands in
// the way so far). A read-only file is replaced only when the user says so, and nobody is asked here.
std::string output_refusal(const std::string &output, const std::string &model) {
  if (output == "-") return "";
  if (platform::file_identity(output).same_file(platform::file_identity(model))) return "it is the model file";
  if (platform::read_only_file(output)) return "it is read-only";
  return "";
}

enum Switch { OUT, VERBOSE, COMPILE, DETERMINISTIC, NPT, SEQUENTIAL, NONE };

// The first switch of which the whole argument is a prefix.
Switch select_switch(const char *arg) {
  static const char *const names[] = {"-out",           "-verbose", "-compile",
                                      "-deterministic", "-npt",     "-sequential"};
  const std::size_t length = std::strlen(arg);
  for (int i = 0; i < NONE; ++i) {
    if (length <= std::strlen(names[i]) && !std::strncmp(arg, names[i], length))
      return static_cast<Switch>(i);
  }
  return NONE;
}

}  // namespace

int simulator_main(int argc, char **argv) {
  const unsigned processors = platform::processor_count();
  const char *program = argc > 0 ? argv[0] : "viridane";
  if (argc < 2) {
    usage(program);
    return 1;
  }
  std::string output = "data.gz";
  const char *model = nullptr;
  bool stochastic = true, sequential = false, verbose = false, compile = false, npt = false;
  for (int i = 1; i < argc; ++i) {
    const char *arg = argv[i];
    if (arg[0] != '-') {
      model = arg;
      continue;
    }
    switch (select_switch(arg)) {
      case OUT:
        if (i + 1 >= argc) {
          usage(program);
          return 1;
        }
        output = argv[++i];
        break;
      case VERBOSE:
        verbose = true;
        break;
      case COMPILE:
        compile = true;
        break;
      case DETERMINISTIC:
        stochastic = false;
        break;
      case NPT:
        npt = true;
        break;
      case SEQUENTIAL:
        sequential = true;
        break;
      case NONE:
        std::fprintf(stderr, "unknown switch: '%s'\n", arg);
        usage(program);
        return 1;
    }
  }
  if (!model) {
    usage(program);
    return 1;
  }
  if (npt) std::fprintf(stderr, "%d parallel threads\n", static_cast<int>(processors));
  if (compile) {
    std::fprintf(stderr, "compile_model has been removed.\n");
    return 1;
  }
  // A reader of the output that leaves fails the write with its reason; the program goes on to say so.
  // One that comes late is waited for, as by any tool of the command line: no window waits meanwhile.
  platform::ignore_broken_pipes();
  platform::set_streams_wait(true);
  const std::string refusal = output_refusal(output, model);
  if (!refusal.empty()) {
    std::fprintf(stderr, "Cannot save '%s': %s\n", output.c_str(), refusal.c_str());
    return 1;
  }
  // The output is made before the model is read and simulated: a name that cannot be written is said
  // at once, not after the runs.
  ResultsOutput results(output);
  if (!results.ok()) {
    std::fprintf(stderr, "Cannot save '%s': %s\n", output.c_str(), results.reason().c_str());
    return 1;
  }
  switch (simulate_model(model, results, sequential, false, verbose, stochastic)) {
    case SimulationOutcome::simulated:
      if (!results.note().empty())
        std::fprintf(stderr, "Saved '%s': %s\n", output.c_str(), results.note().c_str());
      return 0;
    case SimulationOutcome::failed:
      std::fprintf(stderr, "Cannot open '%s'\n", model);
      return 1;
    default:  // its own message is given
      return 1;
  }
}
