/*
 * Runs submitted tasks on a fixed set of threads, oldest first. Enqueue appends to queue_ under
 * mutex_ and wakes one thread; each thread's Work loop waits on wake_, pops the front task and
 * runs it outside the lock. The destructor sets stopping_ and joins the threads.
 */
#include "import/worker_pool.h"

namespace mz {

WorkerPool::WorkerPool(size_t threads) {
  threads_.reserve(threads);
  for (size_t i = 0; i < threads; ++i) {
    threads_.emplace_back([this] { Work(); });
  }
}

WorkerPool::~WorkerPool() {
  // Unstarted tasks are moved out under the lock and destroyed only after the joins, so they never
  // run and their futures report a broken promise.
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) {
    thread.join();
  }
}

size_t WorkerPool::CoreCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

void WorkerPool::Enqueue(std::function<void()> task) {
  if (threads_.empty()) {
    task();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
}

void WorkerPool::Work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // stopping_ is checked before the queue, so a waking thread returns rather than starting
      // more work.
      if (stopping_) {
        return;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace mz
