// A fixed set of threads that run submitted tasks, oldest first.
//
// The caller keeps each task's future and takes the results in whatever order it needs
// (an import takes them in the order of its files). A pool of no threads runs every
// task inside Submit, in the caller's thread: the same results, one at a time.
//
// Destroying the pool drops the tasks that have not started (their futures report a
// broken promise) and waits for the running ones.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace mz {

class WorkerPool {
 public:
  explicit WorkerPool(size_t threads);
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;
  ~WorkerPool();

  size_t threads() const { return threads_.size(); }

  template <typename T>
  std::future<T> Submit(std::function<T()> task) {
    auto packaged = std::make_shared<std::packaged_task<T()>>(std::move(task));
    std::future<T> result = packaged->get_future();
    Enqueue([packaged] { (*packaged)(); });
    return result;
  }

  // The threads a machine's cores keep busy (at least 1).
  static size_t CoreCount();

 private:
  void Enqueue(std::function<void()> task);
  void Work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace mz
