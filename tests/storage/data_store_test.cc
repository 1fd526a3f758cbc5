// Data stores: items appended whole, the size limit refused with its own code, and an
// item cut off by a failure taken back.
#include "storage/data_store.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::TempDir;

TEST(DataStoreTest, AppendsItemsAndReadsThemBack) {
  TempDir dir;
  const DataStore store(dir / "store");
  Result<StoreItemRef> first = store.AppendItem("first");
  Result<StoreItemRef> second = store.AppendItem("second item");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->pos, 1u);
  EXPECT_EQ(second->pos, 4u + 5 + 1);
  EXPECT_EQ(*store.ReadItem(*second), "second item");
  EXPECT_TRUE(store.ReadRaw(*store.Size() - 2, 3).status().IsDamaged());
  EXPECT_TRUE(store.ReadItem(StoreItemRef{0, 1}).status().IsInvalidArgument());
}

TEST(DataStoreTest, GrowingPastTheLimitIsTooLargeAndLeavesTheStore) {
  TempDir dir;
  const fs::path path = dir / "store";
  const DataStore store(path);
  ASSERT_TRUE(store.AppendRaw("x").ok());
  // A sparse file just below the limit.
  fs::resize_file(path, kMaxManagedBytes - 3);
  Result<StoreItemRef> item = store.AppendItem("abc");  // word + 3 bytes: 4 too many
  ASSERT_FALSE(item.ok());
  EXPECT_TRUE(item.status().IsTooLarge());
  EXPECT_EQ(item.status().message(), kTooLargeMessage);
  EXPECT_EQ(*store.Size(), kMaxManagedBytes - 3);
  EXPECT_TRUE(store.AppendRaw("abc").ok());  // exactly up to the limit
  EXPECT_EQ(*store.Size(), kMaxManagedBytes);
}

TEST(DataStoreTest, ItemCutOffByAFullDiskIsTakenBack) {
  TempDir dir;
  const DataStore store(dir / "store");
  ASSERT_TRUE(store.AppendItem("kept").ok());
  Result<StoreItemRef> item = Status::Error("not run");
  {
    FileSizeLimit limit(64);
    item = store.AppendItem(std::string(1000, 'n'));
  }
  ASSERT_FALSE(item.ok());
  EXPECT_TRUE(item.status().IsIoError()) << item.status().message();
  EXPECT_EQ(*store.Size(), 8u);
}

}  // namespace
}  // namespace mz
