// Runs held at the worker pool's gate, for the tests that stop a simulation while it runs.
#pragma once

#include <chrono>
#include <thread>

#include "simulation/sim_progress.h"
#include "support/pool_gate.h"

// Whether the runs are under way: a task waits at the gate, and the first has counted some of its
// steps. Waits for that at most two minutes.
inline bool runs_under_way(test_support::PoolGate &gate) {
  if (!gate.wait_until_held()) return false;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (simulation_progress() == 0) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}
