#include "simulation/simulation_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "common/status_line.h"
#include "platform/destination.h"
#include "platform/platform.h"
#include "platform/save_message.h"
#include "simulation/sim_progress.h"
#include "simulation/simulator.h"

namespace {

// Set from the start of a simulation until its thread has handed its results over: the simulator's
// tables serve one simulation at a time, and the next one's results take the same name.
std::atomic<bool> simulation_running{false};

// How often a thread waiting for its viewer looks whether the viewer has ended; it wakes at once
// when it is asked to end.
constexpr std::chrono::milliseconds kViewerPoll{100};

// How many kept results a folder may hold: past them, results that no viewer showed are not kept.
constexpr int kMostKeptResults = 10000;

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

// Waits until the viewer has ended (true, with its code) or the end of the threads is asked for
// (false: the viewer goes on by itself).
bool wait_for_viewer(long viewer, int &code) {
  std::unique_lock<std::mutex> lock(launch_mutex);
  while (!ending) {
    if (platform::process_ended(viewer, code)) return true;
    launch_wake.wait_for(lock, kViewerPoll);
  }
  return false;
}

// The results as the thread hands them over: open (-1 when they could not be opened), whether their
// name still stands (until a viewer holds them), and the viewer started on them (-1 for none, with the
// error number of the open or of the start that failed; 0 when none was to start).
struct HandOver {
  int results = -1;
  bool named = true;
  long viewer = -1;
  int error = 0;
};

// Hands the results to a viewer as an open descriptor and removes their name once it holds them: no
// later start, closing viewer or clean-up can take them from it, and once it ends, or the program
// dies, nothing is left. Results that no viewer holds keep their name, which keeping them needs.
// The thread keeps its own descriptor of them until the viewer has ended.
HandOver hand_over_results(const SimulationRequest &request) {
  HandOver handed;
  const platform::Destination results(request.data_path);
  errno = 0;
  handed.results = results.is_regular() ? results.open(O_RDONLY | O_CLOEXEC) : -1;
  if (handed.results < 0) {
    handed.error = errno ? errno : EIO;
    return handed;
  }
  // Under the lock: once the end is asked for, no viewer starts, and the results go with the program.
  std::lock_guard<std::mutex> lock(launch_mutex);
  // An argument vector, not a command line: a program path with blanks reaches the system whole.
  if (!ending) {
    handed.viewer =
        platform::spawn_process(viewer_arguments(request.program_path, request.dark_mode), handed.results);
    if (handed.viewer < 0) {
      handed.error = errno ? errno : EIO;
      return handed;
    }
  }
  platform::remove_file(request.data_path);
  handed.named = false;
  return handed;
}

// Copies the results the descriptor holds into the name reserved for them: "" when done, else why
// not, the name then given up (only the name reserved here: one that could not be reserved may hold
// results kept before).
std::string copy_results(int results, const std::string &name) {
  platform::SafeFile copy(name);
  std::vector<char> buffer(1 << 16);
  for (off_t at = 0; copy.ok();) {
    const ssize_t got = ::pread(results, buffer.data(), buffer.size(), at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) copy.fail(errno);
    if (got <= 0) break;
    copy.write(buffer.data(), static_cast<std::size_t>(got));
    at += got;
  }
  if (copy.commit()) return "";
  platform::remove_file(name);
  return copy.reason();
}

// Results that no viewer could show, given the first free name "viridane_results_N.gz" beside where
// they were written: as a second link while their own name stands (a link needs no descriptor, and
// takes no name already there), else copied from the descriptor held. A name of their own, which no
// later simulation takes; the status line says where they are and why.
void keep_results(const HandOver &handed, const std::string &data_path, const std::string &why) {
  const std::string folder = platform::folder_of(data_path);
  for (int n = 1; n <= kMostKeptResults; ++n) {
    const std::string name = folder + "viridane_results_" + std::to_string(n) + ".gz";
    std::string failure;
    if (handed.named) {
      const int error = ::link(data_path.c_str(), name.c_str()) == 0 ? 0 : errno;
      if (error == EEXIST) continue;
      if (error) {
        // They stay under their own name, which the next simulation takes.
        status_message("%s", platform::failure_message("Results left in", data_path,
                                                       std::string(std::strerror(error)) + "; " + why)
                                 .c_str());
        return;
      }
      platform::remove_file(data_path);
    } else {
      // Reserved, so that no other editor's results take the name meanwhile.
      std::FILE *reserved = platform::create_exclusive(name);
      if (!reserved && errno == EEXIST) continue;
      if (!reserved) {
        failure = std::strerror(errno);
      } else {
        std::fclose(reserved);
        failure = copy_results(handed.results, name);
      }
    }
    // A walk that cannot be made (no descriptor left) still leaves the name to say.
    std::string shown = platform::Destination(name).path();
    if (shown.empty()) shown = name;
    if (failure.empty()) {
      status_message("%s", platform::failure_message("Results kept in", shown, why).c_str());
    } else {
      status_message(
          "%s", platform::failure_message("Cannot keep the results in", shown, failure + "; " + why).c_str());
    }
    return;
  }
  status_message("Cannot keep the results: %d kept results already; %s", kMostKeptResults, why.c_str());
}

void simulation_thread_body(std::unique_ptr<SimulationRequest> request, Launch *launch) {
  const SimulationOutcome outcome = simulate_model(request->model_path, request->data_path, false, false,
                                                   false, request->stochastic, ModelFile::editors);
  platform::remove_file(request->model_path);
  HandOver handed;
  if (outcome == SimulationOutcome::simulated)
    handed = hand_over_results(*request);
  else
    platform::remove_file(request->data_path);
  if (handed.error)
    keep_results(handed, request->data_path,
                 std::string(handed.results < 0 ? "they could not be opened for the viewer ("
                                                : "the viewer could not be started (") +
                     std::strerror(handed.error) + ")");
  // Only now may the editor offer the next simulation, which writes its results under the same name.
  simulation_running = false;
  if (request->done) request->done(request->data);
  int code = 0;
  // A viewer that ended with a failure (its own words on standard error say which) may have shown
  // nothing: its results stay.
  if (handed.viewer >= 0 && wait_for_viewer(handed.viewer, code) && code != 0)
    keep_results(handed, request->data_path, "the viewer ended with code " + std::to_string(code));
  platform::close_descriptor(handed.results);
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
