// What gives a formula request up: a flag raised from another thread, polled in every long loop of the
// request: the gate database's read, the variants' build and the search.
#pragma once

#include <atomic>

struct GiveUp {
  // The loops that poll the flag besides the search, which polls it as it weighs gates.
  enum class Stage { Database, Variants };

  const std::atomic<bool> *flag = nullptr;  // null: never given up
  // Called at every poll when set, with the loop that polls; null in the program. A test raises the flag
  // from it at a known point of a loop.
  void (*polled)(Stage stage, void *data) = nullptr;
  void *data = nullptr;

  // Polls the flag from a loop of that stage.
  bool raised(Stage stage) const {
    if (polled) polled(stage, data);
    return up();
  }
  // Whether the flag is up, without counting as a poll.
  bool up() const { return flag && flag->load(std::memory_order_relaxed); }
};
