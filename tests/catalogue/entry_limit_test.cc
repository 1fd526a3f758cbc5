// The entry limit.
#include "catalogue/entry_limit.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(EntryLimitTest, RisesOnceABookFileHasBeenOpened) {
  // By default the limit is 10000, and AllowsAdding is true only for counts below it. Opening a
  // book file raises the limit to 30000.
  EntryLimit limit;
  EXPECT_EQ(limit.limit(), 10000u);
  EXPECT_TRUE(limit.AllowsAdding(9999));
  EXPECT_FALSE(limit.AllowsAdding(10000));

  limit.NoteBookFileOpened();
  EXPECT_EQ(limit.limit(), 30000u);
  EXPECT_TRUE(limit.AllowsAdding(29999));
  EXPECT_FALSE(limit.AllowsAdding(30000));
}

TEST(EntryLimitTest, BigFileModeAllowsTheHigherLimit) {
  EntryLimit limit;
  // Big-file mode lets a count of 10000 through but still stops at 30000. Turning the mode off
  // brings back the lower bound.
  limit.set_big_file_mode(true);
  EXPECT_TRUE(limit.AllowsAdding(10000));
  EXPECT_FALSE(limit.AllowsAdding(30000));
  limit.set_big_file_mode(false);
  EXPECT_FALSE(limit.AllowsAdding(10000));
}

}  // namespace
}  // namespace mz
