#include "simulation/simulation_launch.h"

#include <atomic>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>

#include "common/status_line.h"
#include "platform/platform.h"
#include "simulation/sim_progress.h"
#include "simulation/simulator.h"

namespace {

// Set from the start of a simulation until its thread has simulated and deleted the model file: the
// simulator's tables serve one simulation at a time.
std::atomic<bool> simulation_running{false};

struct SimulationRequest {
  std::string model_path;
  std::string data_path;
  std::string program_path;
  SimulationDoneCallback done;
  void *data;
  bool stochastic;
  bool dark_mode;
};

void simulation_thread_body(std::unique_ptr<SimulationRequest> request) {
  const bool simulated =
      simulate_model(request->model_path, request->data_path, false, false, false, request->stochastic);
  platform::remove_file(request->model_path);
  // Before the done callback, which lets the editor offer the next simulation.
  simulation_running = false;
  if (request->done) request->done(request->data);
  // An argument vector, not a command line: paths with blanks reach the viewer whole.
  if (simulated)
    platform::spawn_and_wait(viewer_arguments(request->program_path, request->data_path, request->dark_mode));
}

}  // namespace

std::vector<std::string> viewer_arguments(const std::string &program_path, const std::string &data_path,
                                          bool dark_mode) {
  std::vector<std::string> argv = {program_path, "-v", data_path, "-d"};
  if (dark_mode) argv.push_back("-r");
  return argv;
}

int start_simulation_thread(const std::string &model_path, const std::string &data_path,
                            const std::string &program_path, SimulationDoneCallback done, void *data,
                            bool stochastic, bool dark_mode) {
  bool idle = false;
  if (!simulation_running.compare_exchange_strong(idle, true)) {
    status_message("A simulation is already running");
    return EBUSY;
  }
  // The editor polls from now on: it must not see the end of the previous simulation.
  reset_simulation_progress(0);
  auto request = std::make_unique<SimulationRequest>(
      SimulationRequest{model_path, data_path, program_path, done, data, stochastic, dark_mode});
  try {
    std::thread(simulation_thread_body, std::move(request)).detach();
  } catch (const std::system_error &e) {
    simulation_running = false;
    return e.code().value() ? e.code().value() : EAGAIN;
  }
  return 0;
}
