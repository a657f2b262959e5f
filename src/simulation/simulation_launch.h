// A simulation started from the editor: simulated on a background thread, then shown by the program
// itself in viewer mode.
#pragma once

#include <string>
#include <vector>

// Called once per started simulation, on the background thread, after the model file is deleted and
// before the viewer starts, whether the simulation succeeded or not.
using SimulationDoneCallback = void (*)(void *data);

// Starts the background thread and returns at once: 0 when it started, else an error number (and the
// callback is not called). While a simulation started so has not yet called its done callback, another
// is refused with "A simulation is already running" on the status line and EBUSY. The thread simulates
// model_path into data_path, deletes model_path, calls done(data), and when the simulation succeeded starts
// program_path as viewer on data_path and waits for it. The thread is detached.
int start_simulation_thread(const std::string &model_path, const std::string &data_path,
                            const std::string &program_path, SimulationDoneCallback done, void *data,
                            bool stochastic, bool dark_mode);

// The viewer's argument vector: program, "-v", the data path, "-d", and "-r" in dark mode.
std::vector<std::string> viewer_arguments(const std::string &program_path, const std::string &data_path,
                                          bool dark_mode);
