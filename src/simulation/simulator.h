// The simulator run mode ("-a") and the loading and simulating of one model file.
#pragma once

#include <string>

// The simulator's command line; argv[0] is the program path. Answers the exit code (0 or 1).
int simulator_main(int argc, char **argv);

enum class SimulationOutcome {
  simulated,
  failed,   // the model file cannot be opened or read; nothing is said
  refused,  // the model holds an error, is too large, simulates no time, or the results could not be
            // written; its message says so
  stopped,  // a stop was asked for (sim_progress.h); no results are written
};

// Whose model file it is, for what is said of its statements after the runs: the lines of a file the
// user gave are named, those of the editor's own model file, which the user never sees, are not.
enum class ModelFile { users, editors };

// Loads, compiles and simulates one model file and writes its results to output_path ("-" for
// standard output).
SimulationOutcome simulate_model(const std::string &model_path, const std::string &output_path,
                                 bool sequential, bool statistics, bool verbose, bool stochastic,
                                 ModelFile file = ModelFile::users);
// The same into an output opened before the model is read (results_file.h).
class ResultsOutput;
SimulationOutcome simulate_model(const std::string &model_path, ResultsOutput &output, bool sequential,
                                 bool statistics, bool verbose, bool stochastic,
                                 ModelFile file = ModelFile::users);
