// The desktop shortcut of a published book: a desktop entry that desktop-file-validate
// accepts, whose command line keeps odd paths whole, written once.
#include "app/desktop_shortcut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A blank is handled by the surrounding quotes alone; $, backtick, double quote and backslash each
// get a backslash, and % is doubled; the program path is quoted as well.
TEST(DesktopShortcutTest, ExecQuotesEveryReservedCharacter) {
  const struct {
    const char* book;
    const char* argument;
  } cases[] = {
      {"/books/a b.mzs", "\"/books/a b.mzs\""},
      {"/books/$HOME`x`.mzs", "\"/books/\\$HOME\\`x\\`.mzs\""},
      {"/books/100%.mzs", "\"/books/100%%.mzs\""},
      {"/books/q\"\\.mzs", "\"/books/q\\\"\\\\.mzs\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DesktopEntryExec("/usr/bin/mzbook", c.book),
              std::string("\"/usr/bin/mzbook\" ") + c.argument)
        << c.book;
  }
}

TEST(DesktopShortcutTest, WritesAValidEntryOnceAndRefusesPathNames) {
  TempDir temp;
  const fs::path folder = temp.path() / "applications";
  // The file name keeps its blank, and the caption carries a newline.
  Result<bool> made = CreateBookShortcut(folder, "唐诗 选读", "唐诗选读\n第二行", "/usr/bin/mzbook",
                                         "/home/u/唐诗 选读.mzs");
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(*made);
  const fs::path entry = folder / "唐诗 选读.desktop";
  const std::string text = ReadFileBytes(entry);
  // The newline in the caption becomes a blank in Name=.
  EXPECT_NE(text.find("Name=唐诗选读 第二行\n"), std::string::npos);
  EXPECT_NE(text.find("Exec=\"/usr/bin/mzbook\" \"/home/u/唐诗 选读.mzs\"\n"), std::string::npos);
  // The validator runs only where it is installed.
  if (std::system("command -v desktop-file-validate > /dev/null") == 0) {
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "'").c_str()), 0);
  }

  WriteFileBytes(entry, "the user's own");
  made = CreateBookShortcut(folder, "唐诗 选读", "x", "/usr/bin/mzbook", "/b.mzs");
  ASSERT_TRUE(made.ok());
  // An existing file of that name is never replaced: the call succeeds with false and the user's
  // bytes stay as they were.
  EXPECT_FALSE(*made);
  EXPECT_EQ(ReadFileBytes(entry), "the user's own");

  // Empty names, and names that would leave the folder or point into a subfolder, are rejected as
  // invalid arguments.
  for (const char* bad : {"../escape", "a/b", "", ".."}) {
    EXPECT_TRUE(CreateBookShortcut(folder, bad, "x", "/p", "/b").status().IsInvalidArgument())
        << bad;
  }
}

}  // namespace
}  // namespace mz
