// Work on many independent items spread over several threads, with the results taken
// in item order on the calling thread: what a user sees (progress, messages) comes in
// the same order as a one-thread run, whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>

namespace mz {

// One per core, at least one.
size_t CoreCount();

// Calls work(i) for every i in [0, count) on `threads` worker threads (0: one per
// core; 1: all on the calling thread, no thread is started), and take(i) on the
// calling thread for i = 0, 1, ... in order, each once work(i) has returned. take
// returning false stops the run: no work is started after that, work already started
// finishes, and take is not called again. Returns the number of items taken.
// REQUIRES: work(i) touches only what belongs to item i, or what is safe to share;
// take(i) may read what work(i) left.
size_t RunInOrder(size_t count, size_t threads, const std::function<void(size_t)>& work,
                  const std::function<bool(size_t)>& take);

}  // namespace mz
