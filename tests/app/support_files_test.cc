// Finding the shipped read-only files relative to the program's binary: an installed
// layout, the build folder's layout, a file beside the binary, and nothing at all.
#include "app/support_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

struct LayoutCase {
  const char* what;
  std::vector<std::string> files;  // relative to the scratch root
  std::string program_folder;      // relative to the scratch root
  std::string expected;            // relative to the scratch root; empty: not found
};

TEST(SupportFilesTest, FindsTheFileRelativeToTheProgram) {
  const LayoutCase cases[] = {
      {"installed prefix", {"usr/share/mzbook/guide.md"}, "usr/bin", "usr/share/mzbook/guide.md"},
      {"build folder", {"build/share/mzbook/guide.md"}, "build/cli", "build/share/mzbook/guide.md"},
      {"beside the binary", {"tests/guide.md"}, "tests", "tests/guide.md"},
      {"the share folder wins over a copy beside the binary",
       {"p/share/mzbook/guide.md", "p/bin/guide.md"},
       "p/bin",
       "p/share/mzbook/guide.md"},
      {"another program's share folder is not ours", {"usr/share/other/guide.md"}, "usr/bin", ""},
      {"nothing shipped", {}, "usr/bin", ""},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    for (const std::string& file : c.files) {
      fs::create_directories((dir.path() / file).parent_path());
      WriteFileBytes(dir.path() / file, "guide");
    }
    fs::create_directories(dir.path() / c.program_folder);
    const fs::path found = FindSupportFile(dir.path() / c.program_folder, "guide.md");
    if (c.expected.empty()) {
      EXPECT_TRUE(found.empty()) << found;
    } else {
      EXPECT_EQ(found, (dir.path() / c.expected).lexically_normal());
    }
  }
}

TEST(SupportFilesTest, AFolderWithTheNameIsNotAFile) {
  TempDir dir;
  fs::create_directories(dir.path() / "share/mzbook/guide.md");
  fs::create_directories(dir.path() / "bin");
  EXPECT_TRUE(FindSupportFile(dir.path() / "bin", "guide.md").empty());
}

TEST(SupportFilesTest, TheRunningProgramFolderHoldsThisTest) {
  const fs::path folder = RunningProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(fs::exists(folder / "support_files_test"));
}

}  // namespace
}  // namespace mz
