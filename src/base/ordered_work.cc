/*
 * Worker threads pull item indexes from a shared atomic counter and set a per-item finished flag
 * under a mutex. The calling thread waits on a condition variable for the next index's flag and
 * then calls take, strictly in index order.
 */
#include "base/ordered_work.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace mz {

size_t CoreCount() {
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

size_t RunInOrder(size_t count, size_t threads, const std::function<void(size_t)>& work,
                  const std::function<bool(size_t)>& take) {
  if (threads == 0) {
    threads = CoreCount();
  }
  // A count of 0 makes threads 0, so the serial loop returns 0 without calling anything.
  threads = std::min(threads, count);
  if (threads <= 1) {
    for (size_t i = 0; i < count; ++i) {
      work(i);
      if (!take(i)) {
        return i + 1;
      }
    }
    return count;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable finished_one;
  std::vector<char> finished(count, 0);  // guarded by mutex

  auto worker = [&] {
    while (!stop.load()) {
      // fetch_add hands each index to exactly one worker; an index past count ends that worker.
      const size_t i = next.fetch_add(1);
      if (i >= count) {
        return;
      }
      work(i);
      {
        std::lock_guard lock(mutex);
        finished[i] = 1;
      }
      finished_one.notify_one();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (size_t t = 0; t < threads; ++t) {
    pool.emplace_back(worker);
  }
  size_t taken = 0;
  while (taken < count) {
    {
      std::unique_lock lock(mutex);
      // Waits only for the next index in order; later items that finish early just leave their
      // flag set.
      finished_one.wait(lock, [&] { return finished[taken] != 0; });
    }
    if (!take(taken++)) {
      // `taken` already counts the refused item, as the serial path's i + 1 does. Workers check
      // stop before taking a new index.
      stop = true;
      break;
    }
  }
  for (std::thread& thread : pool) {
    thread.join();
  }
  return taken;
}

}  // namespace mz
