// The working folder, its stores and the per-user working root.
#include "storage/working_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "storage/data_store.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;

// Keeps only the permission bits, with the file-type bits masked off, so results compare directly
// with 0700; a failed stat is reported and yields 0.
mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  return info.st_mode & 0777;
}

// Arguments come in the order the working name runs the fields: day, second, hour, minute,
// millisecond; the year and month are fixed and take no part in the name.
LocalTime At(int day, int second, int hour, int minute, int millisecond) {
  LocalTime time;
  time.year = 2026;
  time.month = 12;
  time.day = day;
  time.hour = hour;
  time.minute = minute;
  time.second = second;
  time.millisecond = millisecond;
  return time;
}

// Fields are written unpadded, so At(13, 29, 7, 30, 45) gives 13, 29, 7, 30 and 45 run together as
// "132973045", and names vary in length.
TEST(WorkingNameTest, RunsTheTimeFieldsTogetherWithoutLeadingZeros) {
  EXPECT_EQ(WorkingNameFromTime(At(3, 5, 0, 7, 9)), "35079");
  EXPECT_EQ(WorkingNameFromTime(At(13, 29, 7, 30, 45)), "132973045");
  EXPECT_EQ(WorkingNameFromTime(At(31, 59, 23, 59, 999)), "31592359999");
}

// A name already taken gets a counter appended, 1 and then 2, so three instances in one
// millisecond still get three folders, each private (0700).
TEST(WorkingFolderTest, InstancesStartedInTheSameMillisecondGetTwoFolders) {
  TempDir temp;
  const LocalTime now = At(13, 29, 7, 30, 45);
  auto first = WorkingFolder::Create(temp.path(), now);
  auto second = WorkingFolder::Create(temp.path(), now);
  auto third = WorkingFolder::Create(temp.path(), now);
  ASSERT_TRUE(first.ok() && second.ok() && third.ok());
  EXPECT_EQ(first->name(), "132973045");
  EXPECT_EQ(second->name(), "1329730451");
  EXPECT_EQ(third->name(), "1329730452");
  EXPECT_TRUE(fs::is_directory(second->path()));
  EXPECT_EQ(ModeOf(first->path()), 0700u);
}

TEST(WorkingFolderTest, IsHeldWhileTheInstanceLives) {
  TempDir temp;
  fs::path path;
  {
    auto folder = WorkingFolder::Create(temp.path(), LocalTime::Now());
    ASSERT_TRUE(folder.ok());
    path = folder->path();
    EXPECT_TRUE(IsWorkingFolderInUse(path));
    // Both `moved` and the moved-from `folder` end at the closing brace, so the check after it
    // follows both destructors, and the moved-from object must not release the lock early.
    WorkingFolder moved = std::move(*folder);
    EXPECT_TRUE(IsWorkingFolderInUse(path)) << "moving keeps the lock";
  }
  EXPECT_FALSE(IsWorkingFolderInUse(path));
  EXPECT_FALSE(IsWorkingFolderInUse(temp / "missing"));
}

TEST(WorkingFolderTest, NamesTheFiveStoresAfterTheWorkingName) {
  TempDir temp;
  auto folder = WorkingFolder::Create(temp.path(), At(1, 2, 3, 4, 5));
  ASSERT_TRUE(folder.ok());
  // At(1, 2, 3, 4, 5) gives the working name "12345"; the content store is that name alone, and
  // each other store puts a two-letter prefix before it.
  EXPECT_EQ(folder->StorePath(Store::kContent).filename(), "12345.tmp");
  EXPECT_EQ(folder->StorePath(Store::kLink).filename(), "lk12345.tmp");
  EXPECT_EQ(folder->StorePath(Store::kMusic).filename(), "mu12345.tmp");
  EXPECT_EQ(folder->StorePath(Store::kAttachment).filename(), "fj12345.tmp");
  EXPECT_EQ(folder->StorePath(Store::kSummary).filename(), "sx12345.tmp");
}

TEST(WorkingFolderTest, TruncatesAllFiveStores) {
  TempDir temp;
  auto folder = WorkingFolder::Create(temp.path(), LocalTime::Now());
  ASSERT_TRUE(folder.ok());
  // Each store gets an item first, so truncating has something to remove; afterwards every store
  // must still exist with size zero.
  for (Store store : kAllStores) {
    ASSERT_TRUE(DataStore(folder->StorePath(store)).AppendItem("data").ok());
  }
  ASSERT_TRUE(folder->TruncateStores().ok());
  for (Store store : kAllStores) {
    EXPECT_TRUE(fs::exists(folder->StorePath(store)));
    EXPECT_EQ(fs::file_size(folder->StorePath(store)), 0u);
  }
}

TEST(WorkingRootTest, IsPerUserAndPrivate) {
  TempDir temp;
  // A nested path that does not exist yet is accepted; the root is named for the calling user, so
  // users sharing a temp folder get separate roots.
  auto root = PrepareWorkingRoot(temp / "nested" / "tmp");
  ASSERT_TRUE(root.ok()) << root.status().message();
  EXPECT_EQ(root->filename(), "mztmp1-" + std::to_string(getuid()));
  EXPECT_EQ(ModeOf(*root), 0700u);
  // An existing root with loose permissions is tightened, not refused.
  ASSERT_EQ(chmod(root->c_str(), 0755), 0);
  ASSERT_TRUE(PrepareWorkingRoot(temp / "nested" / "tmp").ok());
  EXPECT_EQ(ModeOf(*root), 0700u);
}

TEST(WorkingRootTest, RefusesARootThatIsALinkOrNotOurs) {
  TempDir temp;
  const fs::path root = temp / ("mztmp1-" + std::to_string(getuid()));
  fs::create_directory(temp / "elsewhere");
  fs::create_directory_symlink(temp / "elsewhere", root);
  // A link in the root's place is refused, even though it points to a folder the user owns.
  EXPECT_FALSE(PrepareWorkingRoot(temp.path()).ok());
  if (getuid() == 0) {  // only root can give a folder away
    fs::remove(root);
    fs::create_directory(root);
    ASSERT_EQ(chown(root.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(PrepareWorkingRoot(temp.path()).ok());
  }
}

TEST(BrowseRootTest, NestsThreeRandomLevelsAndNeverReusesOne) {
  TempDir temp;
  testing::ScriptedRandom random({1, 2, 3, 1, 2, 3, 4, 5, 6});
  auto first = CreateBrowseRoot(temp.path(), random);
  ASSERT_TRUE(first.ok());
  // The script repeats the draws 1, 2, 3, yet every level of the second root differs from the
  // first's, so a repeated draw does not hand back a folder already made.
  EXPECT_EQ(*first, temp / "11235" / "3423" / "7868");
  auto second = CreateBrowseRoot(temp.path(), random);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, temp / "11238" / "3426" / "7871") << "the same draw is drawn again";
  // The journal line joins path, name, count and date with four commas each; only the date of the
  // time is kept, as year-month-day.
  EXPECT_EQ(BrowseRootJournalLine(*first, "4711", 3, At(5, 0, 0, 0, 0)),
            (temp / "11235" / "3423" / "7868").string() + ",,,,4711,,,,3,,,,2026-12-05");
}

TEST(ResourceFolderTest, BrowseBooksBringTheirOwn) {
  // Browse books use the resource root they are given, normal books the settings folder; both hold
  // a files folder of the same name.
  EXPECT_EQ(ResourceFolder(true, "/cfg/MZebookset", "/tmp/r"), "/tmp/r/mzsinid.files");
  EXPECT_EQ(ResourceFolder(false, "/cfg/MZebookset", "/tmp/r"), "/cfg/MZebookset/mzsinid.files");
}

TEST(DataStoreTest, AppendedItemsReadBackByTheirPositions) {
  TempDir temp;
  DataStore store(temp / "1.tmp");
  auto first = store.AppendItem("alpha");
  auto second = store.AppendItem(std::string("\0beta\xFF", 6));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(first->pos, 1u);
  EXPECT_EQ(first->length, 5u);
  // Each item is a four-byte word followed by its bytes, and positions start at 1: the first
  // item's 4 + 5 bytes end at byte 9, so the second starts at 10, and the file is 4 + 5 + 4 + 6 =
  // 19 bytes long.
  EXPECT_EQ(second->pos, 10u) << "4-byte word + 5 bytes, then 1-based";
  EXPECT_EQ(*store.ReadItem(*first), "alpha");
  EXPECT_EQ(*store.ReadItem(*second), std::string("\0beta\xFF", 6));
  EXPECT_EQ(ReadFileBytes(store.path()), std::string("\0\0\0\0alpha\0\0\0\0\0beta\xFF", 19));
}

TEST(DataStoreTest, ReadsNeverRunPastTheEnd) {
  TempDir temp;
  DataStore store(temp / "1.tmp");
  ASSERT_TRUE(store.AppendItem("abc").ok());
  // {1, 4} asks for one byte more than the item holds, and {0, 1} for a position below the first;
  // both are refused rather than read short.
  EXPECT_FALSE(store.ReadItem({1, 4}).ok());
  EXPECT_FALSE(store.ReadItem({0, 1}).ok());
  EXPECT_FALSE(store.ReadRaw(100, 1).ok());
  auto missing = DataStore(temp / "gone.tmp").ReadRaw(0, 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.status().message(), kDataFileDeletedMessage);
}

TEST(DataStoreTest, RefusesToGrowPastWhatPositionsCanAddress) {
  TempDir temp;
  DataStore store(temp / "big.tmp");
  ASSERT_TRUE(store.Truncate().ok());
  // The file is sized six bytes below the limit: appending "abc" needs 4 + 3 = 7 bytes, one too
  // many, while "ab" needs 6 and lands exactly on the limit.
  fs::resize_file(store.path(), kMaxManagedBytes - 6);  // sparse, costs no disk
  auto refused = store.AppendItem("abc");               // 4 + 3 bytes would pass the limit by one
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.status().message(), kTooLargeMessage);
  EXPECT_EQ(*store.Size(), kMaxManagedBytes - 6) << "a refused append changes nothing";
  EXPECT_TRUE(store.AppendItem("ab").ok()) << "exactly at the limit is still fine";
}

}  // namespace
}  // namespace mz
