// The program for the end-to-end tests that look at a simulation while it runs: in the editor, every
// task of a simulation's pool after the first waits until the simulation is asked to stop (a quit, or
// the editor's end), so the simulation is still under way whenever the test looks, however fast the
// machine. The viewer and the simulator run as in the program. Built for the tests only.
#include <cstring>

#include "editor/shell/run_modes.h"
#include "simulation/sim_progress.h"
#include "support/pool_gate.h"

int main(int argc, char **argv) {
  const bool editor = argc < 2 || (std::strcmp(argv[1], "-v") != 0 && std::strcmp(argv[1], "-a") != 0);
  if (editor) {
    static test_support::PoolGate gate(1, simulation_stop_requested);
  }
  return viridane_main(argc, argv);
}
