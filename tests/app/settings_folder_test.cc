// The line and list files of the settings folder: pictures, remembered paths, the
// open/save history and the recent files.
#include "app/settings_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/ini_file.h"
#include "base/line_file.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Only the chosen name is recorded. ChosenPicture looks for windowtb with the name's extension in
// lower case, so "my banner.JPG" is found as windowtb.jpg once that file exists.
TEST(SettingsFolderTest, PictureChoiceFindsTheFileByExtension) {
  TempDir dir;
  SettingsFolder folder(dir.path());
  ASSERT_TRUE(folder.SetPictureChoice(PictureChoice::kBanner, "my banner.JPG").ok());
  EXPECT_FALSE(folder.ChosenPicture(PictureChoice::kBanner).has_value());  // no file yet
  fs::create_directories(folder.PictureFolder());
  WriteFileBytes(folder.PictureFolder() / "windowtb.jpg", "x");
  EXPECT_EQ(folder.ChosenPicture(PictureChoice::kBanner), folder.PictureFolder() / "windowtb.jpg");
  EXPECT_FALSE(folder.ChosenPicture(PictureChoice::kWindowBackground).has_value());
  // Line 2 holds the banner; lines 0 and 1 are padding.
  EXPECT_EQ(*line_file::Read(folder.PictureLines(), 2), "my banner.JPG");
}

TEST(SettingsFolderTest, RememberedPathsUseTheirLines) {
  TempDir dir;
  SettingsFolder folder(dir.path());
  ASSERT_TRUE(folder.Remember(RememberedPath::kBackupFolder, "/home/u/备份").ok());
  EXPECT_EQ(folder.Remembered(RememberedPath::kBackupFolder), "/home/u/备份");
  EXPECT_EQ(*line_file::Read(folder.PathLines(), 17), "/home/u/备份");
  EXPECT_EQ(folder.Remembered(RememberedPath::kIconFolder), "");
}

// The counter starts at 29, so the next path goes into slot 30. The one after wraps to slot 1, and
// the counter becomes 1.
TEST(OpenSaveHistoryTest, WrapsAfterThirtySlots) {
  TempDir dir;
  const fs::path ini = dir / "mzsinipz.ini";
  ASSERT_TRUE(IniWriteString(ini, "saopfile", "saopnum", "29").ok());
  ASSERT_TRUE(AddToOpenSaveHistory(ini, "/b/thirty.mzs").ok());
  ASSERT_TRUE(AddToOpenSaveHistory(ini, "/b/one.mzs").ok());
  EXPECT_EQ(IniReadString(ini, "saopfile", "30", ""), "/b/thirty.mzs");
  EXPECT_EQ(IniReadString(ini, "saopfile", "1", ""), "/b/one.mzs");
  EXPECT_EQ(IniReadInteger(ini, "saopfile", "saopnum", 0), 1);
}

class RecentFilesTest : public ::testing::Test {
 protected:
  // Any path listed in missing_ is reported as absent.
  RecentFiles::FileExists exists_ = [this](const fs::path& path) {
    return missing_.count(path.string()) == 0;
  };
  std::set<std::string> missing_;
  TempDir dir_;
};

TEST_F(RecentFilesTest, ReopenedBookMovesToTheFront) {
  RecentFiles recent;
  for (const char* name : {"/a.mzs", "/b.mzs", "/c.mzs", "/d.mzs", "/e.mzs"}) {
    recent.Add(name);
  }
  // The padded name is trimmed to match the existing /b.mzs, which moves to the front instead of
  // being added twice.
  recent.Add(" /b.mzs ");  // entry 4
  EXPECT_EQ(recent.entries(),
            (std::vector<std::string>{"/b.mzs", "/e.mzs", "/d.mzs", "/c.mzs", "/a.mzs"}));
}

// Ten additions keep the newest nine, book9 down to book1, and book0 is dropped. A full list is
// saved without the "end" line.
TEST_F(RecentFilesTest, TenBooksKeepNineAndNoEndLine) {
  RecentFiles recent;
  for (int i = 0; i < 10; ++i) {
    recent.Add("/book" + std::to_string(i) + ".mzs");
  }
  ASSERT_TRUE(recent.Save(dir_ / "reopenf1.re").ok());
  const RecentFiles read = RecentFiles::Load(dir_ / "reopenf1.re");
  ASSERT_EQ(read.entries().size(), 9u);
  EXPECT_EQ(read.entries().front(), "/book9.mzs");
  EXPECT_EQ(read.entries().back(), "/book1.mzs");
  EXPECT_EQ(ReadFileBytes(dir_ / "reopenf1.re").find("end"), std::string::npos);
}

TEST_F(RecentFilesTest, ShortListEndsWithEndAndDropsMissingFiles) {
  RecentFiles recent;
  recent.Add("/Old.mzs");
  recent.Add("/gone.mzs");
  recent.Add("/New.mzs");
  missing_.insert("/gone.mzs");
  // Rebuild drops the missing file and numbers the captions from the newest. Save then writes the
  // short list followed by "end".
  EXPECT_EQ(recent.Rebuild(exists_), (std::vector<std::string>{"&1 /New.mzs", "&2 /Old.mzs"}));
  ASSERT_TRUE(recent.Save(dir_ / "reopenf1.re").ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "reopenf1.re"), "/New.mzs\n/Old.mzs\nend\n");
}

TEST_F(RecentFilesTest, ReadOnlyWindowOnlyRemovesAndWritesNothing) {
  SettingsFolder folder(dir_.path());
  RecentFiles recent;
  recent.Add("/a.mzs");
  recent.Add("/b.mzs");
  // With the last flag true, the opened path is taken out of the list and no recent file is
  // written, but the open/save history still gets it.
  RememberBook(folder, recent, "/a.mzs", true, true, exists_);
  EXPECT_EQ(recent.entries(), (std::vector<std::string>{"/b.mzs"}));
  EXPECT_FALSE(fs::exists(folder.RecentFiles()));
  // The history still records the opening.
  EXPECT_EQ(IniReadString(folder.PathsIni(), "saopfile", "1", ""), "/a.mzs");
  // With the last flag false, /c.mzs goes to the front and the list is written with "end".
  RememberBook(folder, recent, "/c.mzs", true, false, exists_);
  EXPECT_EQ(ReadFileBytes(folder.RecentFiles()), "/c.mzs\n/b.mzs\nend\n");
  // A path ending in .exe is not put at the front of the list.
  RememberBook(folder, recent, "/x/book.exe", true, false, exists_);
  EXPECT_EQ(recent.entries().front(), "/c.mzs");
}

}  // namespace
}  // namespace mz
