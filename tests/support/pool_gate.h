// A gate on the worker pools' tasks: from a given task number on, each waits as it is taken until the
// test lets it through, or until whoever runs the pool is asked to give up (a simulation asked to
// stop). Work so held is under way and cannot end before the test has looked at it, however fast the
// machine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <mutex>

#include "common/worker_pool.h"

namespace test_support {

class PoolGate {
 public:
  // Tasks numbered below first pass; give_way, when given, is asked while a task waits and lets it go
  // once it answers true.
  explicit PoolGate(std::size_t first = 1, bool (*give_way)() = nullptr) {
    State &s = state();
    {
      std::lock_guard<std::mutex> lock(s.mutex);
      s.open_below = first;
      s.give_way = give_way;
    }
    set_pool_task_seam(at_task);
  }
  // Lets every task go. A pool that took the seam before keeps calling it, and its tasks then pass.
  ~PoolGate() {
    set_pool_task_seam(nullptr);
    let_through(kAll);
  }
  PoolGate(const PoolGate &) = delete;
  PoolGate &operator=(const PoolGate &) = delete;

  // Lets the tasks numbered below number through.
  void let_through(std::size_t number) {
    State &s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (number > s.open_below) s.open_below = number;
    s.changed.notify_all();
  }
  void open() { let_through(kAll); }

  // Whether a task waits at the gate, waiting for one at most `within`.
  bool wait_until_held(std::chrono::milliseconds within = std::chrono::minutes(2)) {
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.changed.wait_for(lock, within, [&] { return s.held > 0; });
  }

 private:
  static constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
  // Never destroyed: a pool still running when a test ends may call the seam later.
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::size_t open_below = kAll;
    bool (*give_way)() = nullptr;
    int held = 0;
  };
  static State &state() {
    static State *s = new State;
    return *s;
  }
  static void at_task(std::size_t i) {
    State &s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (i < s.open_below) return;
    ++s.held;
    s.changed.notify_all();
    // What give_way asks about is not told through the gate: it is looked at every few milliseconds.
    while (i >= s.open_below && !(s.give_way && s.give_way()))
      s.changed.wait_for(lock, std::chrono::milliseconds(5));
    --s.held;
  }
};

}  // namespace test_support
