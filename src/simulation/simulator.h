// The simulator run mode ("-a") and the loading and simulating of one model file.
#pragma once

#include <string>

// The simulator's command line; argv[0] is the program path. Answers the exit code (0 or 1).
int simulator_main(int argc, char **argv);

// Loads, compiles and simulates one model file and writes its results to output_path ("-" for
// standard output). False when the model cannot be opened, holds an error or is too large to simulate.
bool simulate_model(const std::string &model_path, const std::string &output_path, bool sequential,
                    bool statistics, bool verbose, bool stochastic);
