#include "simulation/simulation_launch.h"

#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/status_line.h"
#include "platform/destination.h"
#include "platform/platform.h"
#include "simulation/sim_progress.h"
#include "simulation/simulator.h"

namespace {

// Set from the start of a simulation until its thread has handed its results over: the simulator's
// tables serve one simulation at a time, and the next one's results take the same name.
std::atomic<bool> simulation_running{false};

// How often a thread waiting for its viewer looks whether the viewer has ended; it wakes at once
// when it is asked to end.
constexpr std::chrono::milliseconds kViewerPoll{100};

// Shared by the background threads and the thread that ends them.
std::mutex launch_mutex;
std::condition_variable launch_wake;
bool ending = false;  // guarded by launch_mutex

struct Launch {
  std::thread thread;
  std::atomic<bool> finished{false};
};

// The threads not yet joined; touched only by the thread that starts and ends simulations. Never
// destroyed: a process that ends without end_simulation_threads ends its threads with it, and none
// of them meets a destroyed record on the way.
std::vector<std::unique_ptr<Launch>> &launches() {
  static auto *list = new std::vector<std::unique_ptr<Launch>>();
  return *list;
}

struct SimulationRequest {
  std::string model_path;
  std::string data_path;
  std::string program_path;
  SimulationDoneCallback done;
  void *data;
  bool stochastic;
  bool dark_mode;
};

void wait_for_viewer(long viewer) {
  std::unique_lock<std::mutex> lock(launch_mutex);
  int code;
  while (!ending && !platform::process_ended(viewer, code)) launch_wake.wait_for(lock, kViewerPoll);
}

// Hands the results to a viewer as an open descriptor and removes their name: no later start, closing
// viewer or clean-up can take them from it, and once it ends, or the program dies, nothing is left.
// Answers the viewer's process id, or -1 when none started.
long hand_over_results(const SimulationRequest &request) {
  const platform::Destination results(request.data_path);
  const int descriptor = results.is_regular() ? results.open(O_RDONLY | O_CLOEXEC) : -1;
  platform::remove_file(request.data_path);
  if (descriptor < 0) return -1;
  long viewer = -1;
  {
    // Under the lock: once the end is asked for, no viewer starts.
    std::lock_guard<std::mutex> lock(launch_mutex);
    // An argument vector, not a command line: a program path with blanks reaches the system whole.
    if (!ending)
      viewer = platform::spawn_process(viewer_arguments(request.program_path, request.dark_mode), descriptor);
  }
  platform::close_descriptor(descriptor);
  return viewer;
}

void simulation_thread_body(std::unique_ptr<SimulationRequest> request, Launch *launch) {
  const SimulationOutcome outcome = simulate_model(request->model_path, request->data_path, false, false,
                                                   false, request->stochastic, ModelFile::editors);
  platform::remove_file(request->model_path);
  long viewer = -1;
  if (outcome == SimulationOutcome::simulated)
    viewer = hand_over_results(*request);
  else
    platform::remove_file(request->data_path);
  // Only now may the editor offer the next simulation, which writes its results under the same name.
  simulation_running = false;
  if (request->done) request->done(request->data);
  if (viewer >= 0) wait_for_viewer(viewer);
  launch->finished = true;
}

}  // namespace

std::vector<std::string> viewer_arguments(const std::string &program_path, bool dark_mode) {
  std::vector<std::string> argv = {program_path, "-v", kHandedResults};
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
  std::vector<std::unique_ptr<Launch>> &list = launches();
  for (auto it = list.begin(); it != list.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = list.erase(it);
    } else {
      ++it;
    }
  }
  // The editor polls from now on: it must not see the end of the previous simulation.
  reset_simulation_progress(0);
  auto request = std::make_unique<SimulationRequest>(
      SimulationRequest{model_path, data_path, program_path, done, data, stochastic, dark_mode});
  list.push_back(std::make_unique<Launch>());
  try {
    list.back()->thread = std::thread(simulation_thread_body, std::move(request), list.back().get());
  } catch (const std::system_error &e) {
    list.pop_back();
    simulation_running = false;
    return e.code().value() ? e.code().value() : EAGAIN;
  }
  return 0;
}

void end_simulation_threads() {
  {
    std::lock_guard<std::mutex> lock(launch_mutex);
    ending = true;
  }
  request_simulation_stop();
  launch_wake.notify_all();
  std::vector<std::unique_ptr<Launch>> &list = launches();
  for (std::unique_ptr<Launch> &launch : list) launch->thread.join();
  list.clear();
  clear_simulation_stop();
  std::lock_guard<std::mutex> lock(launch_mutex);
  ending = false;
}
