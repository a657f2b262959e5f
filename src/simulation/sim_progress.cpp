/*
 * Keeps the simulation's progress and stop request in process-wide atomics. Workers add the steps
 * they finish, the total grows as work is found, and the editor reads their ratio.
 * reset_simulation_progress starts each count.
 */
#include "simulation/sim_progress.h"

#include <atomic>

namespace {
// Doubles: a float counter stops counting exactly past 2^24 steps.
std::atomic<double> progress_counter{0.0};
std::atomic<double> total_work{0.0};
}  // namespace

void add_simulation_progress(float steps) {
  double old = progress_counter.load(std::memory_order_relaxed);
  // A failed exchange, spurious or not, reloads old with the current value and retries, so no
  // thread's steps are lost.
  while (!progress_counter.compare_exchange_weak(old, old + steps, std::memory_order_relaxed)) {
  }
}

float simulation_progress() {
  const double total = total_work.load(std::memory_order_relaxed);
  // The negated test also catches NaN, and a zero total answers 0 instead of dividing by it.
  if (!(total > 0)) return 0.0f;
  const double done = progress_counter.load(std::memory_order_relaxed) / total;
  // Clamped: 150 steps done of a total of 100 reads as 1.
  return static_cast<float>(done < 1.0 ? done : 1.0);
}

void reset_simulation_progress(double total) {
  progress_counter.store(0.0, std::memory_order_relaxed);
  total_work.store(total, std::memory_order_relaxed);
}

void add_simulation_work(double work) {
  double old = total_work.load(std::memory_order_relaxed);
  while (!total_work.compare_exchange_weak(old, old + work, std::memory_order_relaxed)) {
  }
}

namespace {
std::atomic<bool> stop_requested{false};
}  // namespace

void request_simulation_stop() { stop_requested.store(true); }

void clear_simulation_stop() { stop_requested.store(false); }

bool simulation_stop_requested() { return stop_requested.load(std::memory_order_relaxed); }
