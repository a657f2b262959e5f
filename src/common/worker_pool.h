// Runs a number of independent tasks on a fixed number of worker threads.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

// Calls task(i) once for every i below count, on at most `workers` threads (the caller's thread when
// workers is 1 or no thread can be started), and returns when every task has finished. The tasks must
// not depend on each other: they are taken in index order but finish in any order.
void run_on_pool(std::size_t count, unsigned workers, const std::function<void(std::size_t)> &task);

// For tests: called on the worker that takes task i, before it runs it; null in the program. A test
// holds tasks there, keeping work under way at a known point until it lets them go. Set it while no
// pool runs.
using PoolTaskSeam = void (*)(std::size_t i);
void set_pool_task_seam(PoolTaskSeam seam);

// Tasks first .. first + count - 1, run together.
struct TaskChunk {
  std::size_t first = 0, count = 0;
};

// Splits count tasks into chunks of at most max_chunk, in order, for `workers` workers that each take
// one chunk at a time: as few rounds as chunks of that size allow, and as many chunks as there are
// workers in every round while the tasks last, so that none waits while another holds several; chunk
// sizes differ by one at most.
std::vector<TaskChunk> split_into_chunks(std::size_t count, std::size_t max_chunk, unsigned workers);
