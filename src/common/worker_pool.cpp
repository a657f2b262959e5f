/*
 * Runs indexed tasks on several threads and plans chunks of work for them. Every worker, the
 * caller's thread included, takes the next index from one shared atomic counter until none is
 * left.
 */
#include "common/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

std::atomic<PoolTaskSeam> task_seam{nullptr};

}  // namespace

void set_pool_task_seam(PoolTaskSeam seam) { task_seam.store(seam); }

void run_on_pool(std::size_t count, unsigned workers, const std::function<void(std::size_t)> &task) {
  std::atomic<std::size_t> next{0};
  const PoolTaskSeam seam = task_seam.load();
  auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
      if (seam) seam(i);
      task(i);
    }
  };
  std::size_t extra = workers > 1 ? workers - 1 : 0;
  // There are never more threads than tasks: with count 3 and workers 8, extra drops from 7 to 2,
  // so the caller and two threads take one task each.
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
  // The caller works as well and then joins every thread, so the call returns only after all tasks
  // have run.
  work();
  for (std::thread &t : threads) t.join();
}

std::vector<TaskChunk> split_into_chunks(std::size_t count, std::size_t max_chunk, unsigned workers) {
  std::vector<TaskChunk> chunks;
  if (!count) return chunks;
  if (!max_chunk) max_chunk = 1;
  if (!workers) workers = 1;
  const std::size_t round = max_chunk * workers;  // tasks that one round takes at most
  const std::size_t rounds = (count + round - 1) / round;
  // With count 10, max_chunk 3 and workers 2, round is 6 and rounds is 2, so n is 4; base 2 and
  // longer 2 give chunk sizes 3, 3, 2 and 2.
  const std::size_t n = std::min(count, rounds * workers);
  const std::size_t base = count / n, longer = count % n;
  std::size_t first = 0;
  for (std::size_t c = 0; c < n; ++c) {
    const std::size_t size = base + (c < longer);
    chunks.push_back({first, size});
    first += size;
  }
  return chunks;
}
