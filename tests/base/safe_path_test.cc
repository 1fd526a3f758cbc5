// The safe join: names taken from a book never reach outside the target folder.
#include "base/safe_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Each test gets a fresh temporary folder holding an empty "base" folder to join under. dir_ is
// declared before base_, so it exists when base_ is built from it.
class SafePathTest : public ::testing::Test {
 protected:
  SafePathTest() { fs::create_directory(base_); }

  TempDir dir_;
  const fs::path base_ = dir_ / "base";
};

TEST_F(SafePathTest, RefusesUnsafeNamesAndCreatesNothing) {
  fs::create_directory(dir_ / "outside");
  // link is a folder link out of base and real/file is a file link out; a check of the text alone
  // would pass both names.
  fs::create_directory_symlink(dir_ / "outside", base_ / "link");
  fs::create_directory(base_ / "real");
  fs::create_symlink(dir_ / "outside" / "x", base_ / "real" / "file");
  struct Case {
    std::string name;
    const char* why;
  };
  const Case cases[] = {
      {"", "empty"},
      {".", "nothing but a dot"},
      {"./\\.", "nothing but separators and dots"},
      {"/etc/passwd", "absolute"},
      {"\\abs", "absolute with a backslash"},
      {"C:\\x", "drive letter"},
      {"c:x", "drive-relative"},
      {"./C:/x", "drive letter after a dot"},
      {"a/../../x", "climbs out"},
      {"..", "parent"},
      {"a\\..\\b", "parent in the middle"},
      {"a/..", "parent at the end"},
      {std::string("a\0b", 3), "NUL"},
      {"link/x", "through a symbolic link"},
      {"link", "the link itself"},
      {"real/file", "a symbolic link as the last component"},
      {"\x81", "invalid GBK"},
  };
  for (const Case& c : cases) {
    Result<fs::path> joined = SafeJoin(base_, c.name);
    // The streamed path is built only when the assertion fails, that is when the join wrongly
    // succeeded, so joined then holds a value.
    ASSERT_FALSE(joined.ok()) << c.why << ": " << joined->string();
    // Every refusal, whatever its reason, starts its message with the same fixed prefix.
    EXPECT_EQ(joined.status().message().rfind("文件名不安全: ", 0), 0u) << c.why;
  }
  // Refusing creates nothing: outside stays empty, and base holds only the link and the real
  // folder made above.
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));
  EXPECT_EQ(std::distance(fs::directory_iterator(base_), fs::directory_iterator()), 2)
      << "only the link and the folder made above";
}

// Slash and backslash both separate; empty and "." components drop out. A colon after the first
// character, or "...", is just part of a name.
TEST_F(SafePathTest, JoinsRelativeNamesBelowBase) {
  fs::create_directories(base_ / "a" / "b");
  struct Case {
    std::string name;
    fs::path expected;
  };
  // The last case gives GBK bytes; the join converts them, so they compare equal to the path built
  // from the UTF-8 names.
  const Case cases[] = {
      {"a\\b\\c.htm", base_ / "a" / "b" / "c.htm"},
      {"a/b/c.htm", base_ / "a" / "b" / "c.htm"},
      {"./a//b\\.\\c.htm", base_ / "a" / "b" / "c.htm"},
      {"new/folder/x", base_ / "new" / "folder" / "x"},
      {"a/b:c", base_ / "a" / "b:c"},
      {"...", base_ / "..."},
      {"\xD6\xD0\xCE\xC4\\\xCE\xC4\xBC\xFE.htm", base_ / "中文" / "文件.htm"},
  };
  for (const Case& c : cases) {
    Result<fs::path> joined = SafeJoin(base_, c.name);
    ASSERT_TRUE(joined.ok()) << c.name << ": " << joined.status().message();
    EXPECT_EQ(*joined, c.expected) << c.name;
  }
  EXPECT_FALSE(fs::exists(base_ / "new")) << "joining creates nothing";
}

TEST_F(SafePathTest, Utf8VariantTakesNamesAsTheyAre) {
  // The UTF-8 variant uses the text without conversion but still splits on backslashes.
  Result<fs::path> joined = SafeJoinUtf8(base_, "中文\\文件.htm");
  ASSERT_TRUE(joined.ok()) << joined.status().message();
  EXPECT_EQ(*joined, base_ / "中文" / "文件.htm");
  // It refuses a name that climbs out of base just as the GBK join does.
  EXPECT_FALSE(SafeJoinUtf8(base_, "中文\\..\\..\\x").ok());
}

TEST_F(SafePathTest, ColonIsADriveOnlyAfterALeadingLetter) {
  // Captions used as file names may hold a colon; only "X:" at the start is a drive.
  for (const char* name : {"第一章: 概述.htm", "1:x", "::x", "ab:c", "中:x"}) {
    Result<fs::path> joined = SafeJoinUtf8(base_, name);
    ASSERT_TRUE(joined.ok()) << name << ": " << joined.status().message();
    EXPECT_EQ(*joined, base_ / name);
  }
  // A drive is refused alone, with a name, with a separator, or after a leading "./".
  for (const char* name : {"C:", "z:name", "Q:\\x", "./d:/x"}) {
    EXPECT_FALSE(SafeJoinUtf8(base_, name).ok()) << name;
  }
}

}  // namespace
}  // namespace mz
