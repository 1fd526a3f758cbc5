// The settings record and its file.
#include "app/settings_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;
namespace s = settings;

// Returns copy `which` (0 or 1) of the record from a saved image, which holds two records of
// SettingsRecord::kSize bytes back to back, so copy 1 starts at byte kSize.
std::string Half(const std::string& image, int which) {
  return image.substr(which * SettingsRecord::kSize, SettingsRecord::kSize);
}

// With no file, ReadSettingsFile reports kNoFile and hands back the defaults.
// SaveSettingsAtStartup then writes them and returns true, giving a file of exactly two identical
// copies.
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

  // The file is read again so that the default checks below cover what comes back from disk, not
  // the record held in memory.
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

// Builds a default record whose version text is `version`. The reader picks its upgrade steps from
// this text.
SettingsRecord RecordOfVersion(std::string_view version) {
  SettingsRecord record;
  record.SetText(s::kVersion, version);
  return record;
}

// Repeats the record's kSize bytes twice, in the same two-copy layout a saved file has, so
// FromBytes reads it as it would a file.
std::string ImageOf(SettingsRecord record) {
  std::string image(reinterpret_cast<const char*>(record.bytes().data()), SettingsRecord::kSize);
  return image + image;
}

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

// A 7.5.0 record goes through each upgrade step for older versions, and the trailing comments name
// the version each step applies below. Bytes 715 and 1080 hold no setting and must come through
// unchanged.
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
  // The integer 7 at the old offset comes back as the float 7.0 at the new spacing setting.
  EXPECT_EQ(read.Float(s::kSpacingValue), 7.0);      // before 7.6.1
  EXPECT_EQ(read.Byte(s::kStartSkin), 0);            // before 7.6.52
  EXPECT_TRUE(read.Switch(s::kPdfReader));           // before 8.9.5
  EXPECT_EQ(read.Integer(s::kPageFlipWidth), 0);     // before 7.9.1
  EXPECT_TRUE(read.Switch(s::kTabsAsButtons));       // 5.2.6 and later keep it
  EXPECT_EQ(read.Integer(s::kTransitionEffect), 0);  // 6.7.2 and later keep it
  EXPECT_EQ(read.Byte(715), 0x5A);
  EXPECT_EQ(read.Byte(1080), 0xA5);
  EXPECT_EQ(read.Integer(s::kMenuText), 0x000000);
  EXPECT_EQ(read.Integer(s::kSearchHitText), 0x00FF00);
  EXPECT_EQ(read.version(), "7.5.0");
}

// Equal background and text of 0 give text 0xFFFFFF. Equal non-zero values, including negative
// ones, give 0. Differing values leave the text unchanged.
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

// A save whose third argument is true stamps the current version and zeroes part of the tail: byte
// 1200, set to 9, reads back 0.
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

// Files of 0, 100 and 1200 bytes are too short. The read reports kUnusableFile with defaults, and
// the start-up save returns false and leaves the bytes as they were, so defaults do not replace
// the file.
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

// Only the first 1201 bytes are given, one more than the largest size rejected above, and the
// setting still reads back.
TEST(SettingsRecordTest, FileJustLongEnoughIsRead) {
  SettingsRecord old = RecordOfVersion("8.9.6");
  old.SetInteger(s::kDocumentBackground, 0x334455);
  const std::string image = ImageOf(old).substr(0, 1201);
  EXPECT_EQ(SettingsRecord::FromBytes(image).Integer(s::kDocumentBackground), 0x334455);
}

// The length byte at the start of the version field claims 200 characters. version() caps the text
// at the field's width less that one length byte.
TEST(SettingsRecordTest, LengthByteLargerThanItsFieldIsClamped) {
  SettingsRecord record;
  record.SetByte(s::kVersion.offset, 200);
  EXPECT_EQ(record.version().size(), s::kVersion.width - 1);
}

}  // namespace
}  // namespace mz
