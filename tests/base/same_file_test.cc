// One answer to "is this the same file?" for every writer that may replace what it reads.
#include "base/same_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

TEST(SameFileTest, TellsOneFileFromAnotherByWhatThePathsName) {
  testing::TempDir dir;
  const fs::path book = dir / "book.mzs";
  const fs::path other = dir / "other.mzs";
  std::ofstream(book) << "b";
  std::ofstream(other) << "o";
  fs::create_symlink(book, dir / "link.mzs");
  fs::create_hard_link(book, dir / "hard.mzs");
  fs::create_directory(dir / "sub");
  struct Case {
    fs::path a;
    fs::path b;
    bool same;
  } cases[] = {
      {book, book, true},
      {book, dir / "link.mzs", true},  // a symbolic link to it
      {book, dir / "hard.mzs", true},  // a hard link: the same inode
      {book, dir / "sub" / ".." / "book.mzs", true},
      {book, other, false},
      {dir / "new.mzs", dir / "sub" / ".." / "new.mzs", true},  // not there yet
      {dir / "new.mzs", dir / "new2.mzs", false},
      {book, fs::path(), false},
      {fs::path(), fs::path(), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SameFile(c.a, c.b), c.same) << c.a << " and " << c.b;
    EXPECT_EQ(SameFile(c.b, c.a), c.same) << c.b << " and " << c.a;
  }
}

TEST(SameFileTest, ARelativePathIsTheSameAsItsAbsoluteForm) {
  testing::TempDir dir;
  const fs::path previous = fs::current_path();
  fs::current_path(dir.path());
  const bool same_missing = SameFile("later.mzs", dir / "later.mzs");
  std::ofstream("here.mzs") << "x";
  const bool same_existing = SameFile("here.mzs", dir / "here.mzs");
  fs::current_path(previous);
  EXPECT_TRUE(same_missing);
  EXPECT_TRUE(same_existing);
}

}  // namespace
}  // namespace mz
