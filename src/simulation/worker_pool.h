// Runs a number of independent tasks on a fixed number of worker threads.
#pragma once

#include <cstddef>
#include <functional>

// Calls task(i) once for every i below count, on at most `workers` threads (the caller's thread when
// workers is 1 or no thread can be started), and returns when every task has finished. The tasks must
// not depend on each other: they are taken in index order but finish in any order.
void run_on_pool(std::size_t count, unsigned workers, const std::function<void(std::size_t)> &task);
