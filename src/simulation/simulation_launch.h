// A simulation started from the editor: simulated on a background thread, then shown by the program
// itself in viewer mode.
#pragma once

#include <string>
#include <vector>

// Called once per started simulation, on the background thread, whether the simulation succeeded or
// not, once the model file is deleted and the results are handed over (or deleted).
using SimulationDoneCallback = void (*)(void *data);

// Starts the background thread and returns at once: 0 when it started, else an error number (and the
// callback is not called). While a simulation started so has not yet called its done callback, another
// is refused with "A simulation is already running" on the status line and EBUSY. The thread simulates
// model_path into data_path and deletes model_path; when the simulation succeeded it opens data_path,
// starts program_path as viewer on the open file, its descriptor 3, and deletes the name; then it calls
// done(data) and waits for the viewer. Results that no viewer could show (none could be started, or it
// ended with a failure) are kept under the first free name "viridane_results_N.gz" beside data_path,
// which the status line gives with the reason. What it says of the model's statements names no line of
// model_path. Simulations are started and ended from one thread.
int start_simulation_thread(const std::string &model_path, const std::string &data_path,
                            const std::string &program_path, SimulationDoneCallback done, void *data,
                            bool stochastic, bool dark_mode);

// Ends every thread that start_simulation_thread started and joins it: a running simulation stops
// between steps and writes no results (its done callback still comes), a thread that would start the
// viewer does not, and one waiting for its viewer stops waiting (the viewer goes on by itself).
// Returns within a few milliseconds of the engines' stop.
void end_simulation_threads();

// The results as the viewer finds them: its descriptor 3.
constexpr const char kHandedResults[] = "/dev/fd/3";

// The viewer's argument vector: program, "-v", the handed results, and "-r" in dark mode.
std::vector<std::string> viewer_arguments(const std::string &program_path, bool dark_mode);
