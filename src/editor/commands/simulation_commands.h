// The Simulation menu's commands: the engine choice, the duration, and starting a simulation of the
// current network with its progress bar; the curves viewer then shows the results.
#pragma once

#include <string>
#include <vector>

#include "platform/process_files.h"


// The model and results files of this program's simulations, in the working directory (the profile
// folder). They carry the process id, so that editors sharing a profile folder never share them.
std::string simulation_model_file();
std::string simulation_results_file();
// The names of those files of any editor, with the results' temporary file while they are written.
std::vector<platform::ProcessFileName> simulation_file_names();

// Called once by the simulation's background thread when it has finished; hands the end over to the
// event-loop thread, which makes the start item active again and hides the progress bar.
void simulation_done_cb(void *data);
// The progress poll: the bar shows the simulation's progress, every 0.01 s while it is shown.
void simulation_progress_timer(void *data);
// The duration form's ok callback: the whole number of seconds in its field becomes the current
// canvas's duration; anything else but an empty field is refused with a report, and the duration stays.
void set_duration_value_cb(const char *const *values, int count);
