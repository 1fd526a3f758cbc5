#include "base/ordered_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace mz {
namespace {

// Each item's result depends on its index alone; the results are taken in order for any
// number of threads, including more threads than items and more than cores.
TEST(RunInOrderTest, TakesEveryItemInOrderForAnyThreadCount) {
  constexpr size_t kCount = 500;
  for (size_t threads : {size_t{0}, size_t{1}, size_t{2}, size_t{7}, size_t{600}}) {
    std::vector<std::string> results(kCount);
    std::vector<size_t> taken;
    const size_t count = RunInOrder(
        kCount, threads, [&](size_t i) { results[i] = std::to_string(i * i); },
        [&](size_t i) {
          EXPECT_EQ(results[i], std::to_string(i * i)) << "taken before its work was done";
          taken.push_back(i);
          return true;
        });
    EXPECT_EQ(count, kCount) << threads;
    ASSERT_EQ(taken.size(), kCount) << threads;
    for (size_t i = 0; i < kCount; ++i) {
      ASSERT_EQ(taken[i], i) << threads;
    }
  }
}

TEST(RunInOrderTest, NothingToDo) {
  bool called = false;
  EXPECT_EQ(RunInOrder(
                0, 4, [&](size_t) { called = true; },
                [&](size_t) {
                  called = true;
                  return true;
                }),
            0u);
  EXPECT_FALSE(called);
}

// take returning false stops the run: nothing is taken after it. On the calling thread
// alone no item after it is worked on either (with workers, how far they ran ahead is
// theirs to choose).
TEST(RunInOrderTest, StopsWhenTakeRefuses) {
  for (size_t threads : {size_t{1}, size_t{3}}) {
    std::atomic<size_t> worked{0};
    std::vector<size_t> taken;
    const size_t count = RunInOrder(
        1000, threads, [&](size_t) { worked.fetch_add(1); },
        [&](size_t i) {
          taken.push_back(i);
          return i < 9;
        });
    EXPECT_EQ(count, 10u) << threads;
    EXPECT_EQ(taken.size(), 10u) << threads;
    if (threads == 1) {
      EXPECT_EQ(worked.load(), 10u);
    }
  }
}

}  // namespace
}  // namespace mz
