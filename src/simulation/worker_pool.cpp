/*
 * Runs tasks by having the caller's thread and up to workers - 1 started threads each claim the
 * next index from a shared atomic counter until count is reached, then joining the started
 * threads.
 */
#include "simulation/worker_pool.h"

#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

void run_on_pool(std::size_t count, unsigned workers, const std::function<void(std::size_t)> &task) {
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) task(i);
  };
  std::size_t extra = workers > 1 ? workers - 1 : 0;
  // The caller's thread also works, so count - 1 extra threads suffice: count 3 with workers 8
  // starts 2, and count 0 starts none.
  if (extra > count) extra = count ? count - 1 : 0;
  std::vector<std::thread> threads;
  threads.reserve(extra);
  for (std::size_t t = 0; t < extra; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error &) {
      break;  // fewer workers: the caller's thread takes what is left
    }
  }
  work();
  for (std::thread &t : threads) t.join();
}
