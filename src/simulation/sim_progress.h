// The progress of the running simulation, written by every run worker and polled by the editor, and
// the request that ends it early.
#pragma once

// Adds simulated steps to the progress counter; safe to call from any number of threads at once.
void add_simulation_progress(float steps);

// The progress counter divided by the total work: 0 before any simulation was prepared, 1 when done.
float simulation_progress();

// Starts a new simulation's count: the counter back to 0 and the total work set.
void reset_simulation_progress(double total_work);
// Adds work to the total of the simulation under way (work found once it began).
void add_simulation_work(double work);

// Asks the running simulation to end early: the engines stop between steps, runs not yet begun are
// skipped and no results are written. The request stays until it is cleared, so a simulation that
// begins meanwhile ends at once too. Any thread may ask.
void request_simulation_stop();
void clear_simulation_stop();
bool simulation_stop_requested();
