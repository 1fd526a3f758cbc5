// The settings record, its file and the line and list files of the settings folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/settings_folder.h"
#include "app/settings_record.h"
#include "base/ini_file.h"
#include "base/line_file.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
namespace s = settings;

// Returns copy `which` (0 or 1) of the two kSize-byte records that make up a saved image.
std::string Half(const std::string& image, int which) {
  return image.substr(which * SettingsRecord::kSize, SettingsRecord::kSize);
}

// A missing file yields kNoFile and defaults. The start-up save writes them as two identical
// copies and returns true, and a fresh read checks each default value.
TEST(SettingsRecordTest, FreshStartWritesTheDefaultsTwice) {
  TempDir dir;
  const fs::path file = dir / "mzsini1.ini";
  LoadedSettings loaded = ReadSettingsFile(file);
  EXPECT_EQ(loaded.source, SettingsSource::kNoFile);
  Result<bool> saved = SaveSettingsAtStartup(file, loaded);
  ASSERT_TRUE(saved.ok());
  EXPECT_TRUE(*saved);

  const std::string image = ReadFileBytes(file);
  ASSERT_EQ(image.size(), 2 * SettingsRecord::kSize);
  EXPECT_EQ(Half(image, 0), Half(image, 1));

  // Reads the file back so that the checks cover the stored bytes rather than the in-memory
  // record.
  const SettingsRecord record = ReadSettingsFile(file).record;
  EXPECT_TRUE(record.Switch(s::kBackupOnSave));
  EXPECT_TRUE(record.Switch(s::kNoIndexForWordImport));
  EXPECT_TRUE(record.Switch(s::kNewEntryBlank));
  EXPECT_EQ(record.auto_save_minutes(), 0);
  EXPECT_EQ(record.Integer(s::kSearchHitBackground), 0x6A240A);
  EXPECT_EQ(record.Integer(s::kSearchHitText), 0x0000FF);
  EXPECT_EQ(record.Integer(s::kTransitionEffect), 50);
  EXPECT_EQ(record.Byte(s::kTransitionTarget), 1);
  EXPECT_TRUE(record.Switch(s::kPdfReader));
  EXPECT_EQ(record.Byte(s::kSearchDisplay), 1);
  EXPECT_TRUE(record.Switch(s::kHidePageJump));
  EXPECT_TRUE(record.Switch(s::kPictureImportAsPage));
  EXPECT_TRUE(record.Switch(s::kPageImportNameFromFile));
  // Black menu background with black text: the text turns white.
  EXPECT_EQ(record.Integer(s::kMenuText), 0xFFFFFF);
  // The start-up save does not stamp the version.
  EXPECT_EQ(record.version(), "1.0");
}

// A default record carrying `version` as its version text, which decides the upgrade steps applied
// on read.
SettingsRecord RecordOfVersion(std::string_view version) {
  SettingsRecord record;
  record.SetText(s::kVersion, version);
  return record;
}

// Two back-to-back copies of the record's bytes, shaped like a saved file for FromBytes.
std::string ImageOf(SettingsRecord record) {
  std::string image(reinterpret_cast<const char*>(record.bytes().data()), SettingsRecord::kSize);
  return image + image;
}

// All tab switches are set. Reading resets them only for 5.2.5; 5.2.6 and 8.9.6 keep every one on.
TEST(SettingsRecordTest, TabSwitchesResetOnlyBefore526) {
  struct Case {
    const char* version;
    bool reset;
  };
  for (const Case& c : {Case{"5.2.5", true}, Case{"5.2.6", false}, Case{"8.9.6", false}}) {
    SettingsRecord old = RecordOfVersion(c.version);
    for (size_t offset = s::kHideCatalogueTab; offset <= s::kTabsAsButtons; ++offset) {
      old.SetSwitch(offset, true);
    }
    const SettingsRecord read = SettingsRecord::FromBytes(ImageOf(old));
    for (size_t offset = s::kHideCatalogueTab; offset <= s::kTabsAsButtons; ++offset) {
      EXPECT_EQ(read.Switch(offset), !c.reset) << c.version << " offset " << offset;
    }
  }
}

// A 7.5.0 record passes every upgrade step for older versions, named in the trailing comments.
// Bytes 715 and 1080 belong to no setting and must survive untouched.
TEST(SettingsRecordTest, UpgradeOfAnOldRecordKeepsUnknownBytes) {
  SettingsRecord old = RecordOfVersion("7.5.0");
  old.SetInteger(s::kOldSpacingValue, 7);
  old.SetByte(s::kStartSkin, 3);
  old.SetByte(s::kPdfReader, 0);
  old.SetInteger(s::kPageFlipWidth, 640);
  old.SetByte(s::kTabsAsButtons, 1);
  old.SetByte(715, 0x5A);   // no setting lives here
  old.SetByte(1080, 0xA5);  // nor here
  old.SetInteger(s::kMenuBackground, 0x123456);
  old.SetInteger(s::kMenuText, 0x123456);
  old.SetInteger(s::kSearchHitText, 0x00FF00);

  const SettingsRecord read = SettingsRecord::FromBytes(ImageOf(old));
  // The old integer 7 becomes the float 7.0 at the new spacing offset.
  EXPECT_EQ(read.Float(s::kSpacingValue), 7.0);      // before 7.6.1
  EXPECT_EQ(read.Byte(s::kStartSkin), 0);            // before 7.6.52
  EXPECT_TRUE(read.Switch(s::kPdfReader));           // before 8.9.5
  EXPECT_EQ(read.Integer(s::kPageFlipWidth), 0);     // before 7.9.1
  EXPECT_TRUE(read.Switch(s::kTabsAsButtons));       // 5.2.6 and later keep it
  EXPECT_EQ(read.Integer(s::kTransitionEffect), 0);  // 6.7.2 and later keep it
  EXPECT_EQ(read.Byte(715), 0x5A);
  EXPECT_EQ(read.Byte(1080), 0xA5);
  // Background and text were both 0x123456, and the upgraded text is 0, as for equal non-zero
  // colours in the menu rule.
  EXPECT_EQ(read.Integer(s::kMenuText), 0x000000);
  EXPECT_EQ(read.Integer(s::kSearchHitText), 0x00FF00);
  EXPECT_EQ(read.version(), "7.5.0");
}

// Cases: both 0 gives 0xFFFFFF; equal non-zero values, negative ones too, give 0; different values
// keep the text.
TEST(SettingsRecordTest, MenuTextColourRule) {
  struct Case {
    int32_t background;
    int32_t text;
    int32_t expected;
  };
  for (const Case& c : {Case{0, 0, 0xFFFFFF}, Case{0x00FF00, 0x00FF00, 0}, Case{-5, -5, 0},
                        Case{0x00FF00, 0x0000FF, 0x0000FF}}) {
    SettingsRecord record = RecordOfVersion("8.9.6");
    record.SetInteger(s::kMenuBackground, c.background);
    record.SetInteger(s::kMenuText, c.text);
    record.ApplyMenuTextColourRule();
    EXPECT_EQ(record.Integer(s::kMenuText), c.expected) << c.background;
  }
}

// With true as the third argument, the save stamps the version and clears part of the tail, so
// byte 1200 reads 0. Both copies still match.
TEST(SettingsRecordTest, DeliberateSaveClearsTheTailAndStampsTheVersion) {
  TempDir dir;
  SettingsRecord record = RecordOfVersion("8.0.0");
  record.SetByte(1200, 9);
  record.SetByte(s::kPdfSpecialFonts, 1);
  ASSERT_TRUE(SaveSettingsFile(dir / "mzsini1.ini", record, true).ok());
  const std::string image = ReadFileBytes(dir / "mzsini1.ini");
  EXPECT_EQ(Half(image, 0), Half(image, 1));
  const SettingsRecord read = SettingsRecord::FromBytes(image);
  EXPECT_EQ(read.version(), "8.9.6");
  EXPECT_EQ(read.Byte(1200), 0);
  EXPECT_EQ(read.Byte(s::kPdfSpecialFonts), 1);  // 1130 is just before the cleared range
}

// Files of 0, 100 or 1200 bytes give kUnusableFile and defaults. The start-up save returns false
// and the file keeps its bytes.
TEST(SettingsRecordTest, ShortFileGivesDefaultsAndIsNotOverwritten) {
  for (size_t size : {size_t{0}, size_t{100}, size_t{1200}}) {
    TempDir dir;
    const fs::path file = dir / "mzsini1.ini";
    const std::string bytes(size, '\x07');
    WriteFileBytes(file, bytes);
    LoadedSettings loaded = ReadSettingsFile(file);
    EXPECT_EQ(loaded.source, SettingsSource::kUnusableFile);
    EXPECT_EQ(loaded.record.version(), "1.0");
    EXPECT_TRUE(loaded.record.Switch(s::kBackupOnSave));
    Result<bool> saved = SaveSettingsAtStartup(file, loaded);
    ASSERT_TRUE(saved.ok());
    EXPECT_FALSE(*saved);
    EXPECT_EQ(ReadFileBytes(file), bytes) << size;
  }
}

// 1201 bytes, one past the largest size refused above, are enough for FromBytes to read a setting.
TEST(SettingsRecordTest, FileJustLongEnoughIsRead) {
  SettingsRecord old = RecordOfVersion("8.9.6");
  old.SetInteger(s::kDocumentBackground, 0x334455);
  const std::string image = ImageOf(old).substr(0, 1201);
  EXPECT_EQ(SettingsRecord::FromBytes(image).Integer(s::kDocumentBackground), 0x334455);
}

// A length byte of 200 is capped to the version field's width minus its length byte.
TEST(SettingsRecordTest, LengthByteLargerThanItsFieldIsClamped) {
  SettingsRecord record;
  record.SetByte(s::kVersion.offset, 200);
  EXPECT_EQ(record.version().size(), s::kVersion.width - 1);
}

// SetPictureChoice records the name in the picture lines at once, but ChosenPicture returns a path
// only when a file exists. The banner is found as windowtb with the chosen name's extension,
// matched regardless of case, so "my banner.JPG" finds windowtb.jpg.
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

// saopnum holds the last slot used. At 29 the next entry lands in slot 30 and the one after wraps
// to slot 1, leaving saopnum at 1.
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

// exists_ reports any path listed in missing_ as absent, so a test decides which books are gone
// without touching the disk.
class RecentFilesTest : public ::testing::Test {
 protected:
  RecentFiles::FileExists exists_ = [this](const fs::path& path) {
    return missing_.count(path.string()) == 0;
  };
  std::set<std::string> missing_;
  TempDir dir_;
};

// Add trims surrounding spaces, so " /b.mzs " matches the existing entry, which moves to the front
// instead of appearing twice.
TEST_F(RecentFilesTest, ReopenedBookMovesToTheFront) {
  RecentFiles recent;
  for (const char* name : {"/a.mzs", "/b.mzs", "/c.mzs", "/d.mzs", "/e.mzs"}) {
    recent.Add(name);
  }
  recent.Add(" /b.mzs ");  // entry 4
  EXPECT_EQ(recent.entries(),
            (std::vector<std::string>{"/b.mzs", "/e.mzs", "/d.mzs", "/c.mzs", "/a.mzs"}));
}

// After ten adds, Save and Load keep nine entries, newest first, dropping /book0.mzs. A full list
// is written without an "end" line.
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

// Rebuild drops entries whose file is missing and returns captions numbered from &1, newest first.
// Save then writes only the survivors, with "end" after this short list.
TEST_F(RecentFilesTest, ShortListEndsWithEndAndDropsMissingFiles) {
  RecentFiles recent;
  recent.Add("/Old.mzs");
  recent.Add("/gone.mzs");
  recent.Add("/New.mzs");
  missing_.insert("/gone.mzs");
  EXPECT_EQ(recent.Rebuild(exists_), (std::vector<std::string>{"&1 /New.mzs", "&2 /Old.mzs"}));
  ASSERT_TRUE(recent.Save(dir_ / "reopenf1.re").ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "reopenf1.re"), "/New.mzs\n/Old.mzs\nend\n");
}

// With both flags true, RememberBook only removes the book from the list and writes no
// recent-files file, though PathsIni history still records it. With the last flag false, the book
// is added and the file written. A path ending in .exe is not added.
TEST_F(RecentFilesTest, ReadOnlyWindowOnlyRemovesAndWritesNothing) {
  SettingsFolder folder(dir_.path());
  RecentFiles recent;
  recent.Add("/a.mzs");
  recent.Add("/b.mzs");
  RememberBook(folder, recent, "/a.mzs", true, true, exists_);
  EXPECT_EQ(recent.entries(), (std::vector<std::string>{"/b.mzs"}));
  EXPECT_FALSE(fs::exists(folder.RecentFiles()));
  // The history still records the opening.
  EXPECT_EQ(IniReadString(folder.PathsIni(), "saopfile", "1", ""), "/a.mzs");
  RememberBook(folder, recent, "/c.mzs", true, false, exists_);
  EXPECT_EQ(ReadFileBytes(folder.RecentFiles()), "/c.mzs\n/b.mzs\nend\n");
  RememberBook(folder, recent, "/x/book.exe", true, false, exists_);
  EXPECT_EQ(recent.entries().front(), "/c.mzs");
}

}  // namespace
}  // namespace mz
