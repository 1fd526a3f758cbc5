// The appearance settings outside the record, and the dialog's table of record fields.
#include "app/appearance_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/settings_record.h"
#include "app/software_settings.h"
#include "base/line_file.h"
#include "base/random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Each test gets its own empty temporary tree. The settings folder lies inside dir_, and source
// files to import are written into sources_, which is separate so that imports copy from outside
// the folder.
class AppearanceFilesTest : public ::testing::Test {
 protected:
  TempDir dir_;
  SettingsFolder folder_{dir_ / "MZebookset"};
  TempDir sources_;
};

TEST_F(AppearanceFilesTest, PictureReplacesTheOldOneAndWritesItsLine) {
  WriteFileBytes(sources_ / "sky.JPG", "jpeg bytes");
  WriteFileBytes(sources_ / "wood.bmp", "bitmap bytes");
  ASSERT_TRUE(StorePicture(folder_, kCatalogueBackgroundPicture, sources_ / "sky.JPG").ok());
  ASSERT_TRUE(StorePicture(folder_, kCatalogueBackgroundPicture, sources_ / "wood.bmp").ok());
  // sky.JPG would have been kept as softmlimg.jpg. Its absence shows the earlier picture of the
  // slot is deleted, not only overwritten.
  EXPECT_FALSE(fs::exists(folder_.PictureFolder() / "softmlimg.jpg")) << "the old picture goes";
  EXPECT_EQ(ReadFileBytes(folder_.PictureFolder() / "softmlimg.bmp"), "bitmap bytes");
  EXPECT_EQ(*line_file::Read(folder_.PictureLines(), 3), "wood.bmp");
  EXPECT_EQ(folder_.ChosenPicture(PictureChoice::kCatalogueBackground),
            folder_.PictureFolder() / "softmlimg.bmp");
  EXPECT_EQ(FindPicture(folder_, kCatalogueBackgroundPicture),
            folder_.PictureFolder() / "softmlimg.bmp");

  ASSERT_TRUE(RemovePicture(folder_, kCatalogueBackgroundPicture).ok());
  EXPECT_FALSE(FindPicture(folder_, kCatalogueBackgroundPicture).has_value());
  EXPECT_EQ(*line_file::Read(folder_.PictureLines(), 3), "");
}

TEST_F(AppearanceFilesTest, OnlyPictureFormatsAreTaken) {
  struct Case {
    const char* name;
    PictureSlot slot;
    bool taken;
  };
  // Which formats are accepted depends on the slot. A .swf is taken for the banner but refused for
  // the window background. A .png is refused for the toolbar background. A name without an
  // extension is refused everywhere it is tried here.
  const Case cases[] = {
      {"a.gif", kWebBackgroundPicture, true},     {"a.swf", kBannerPicture, true},
      {"a.swf", kWindowBackgroundPicture, false}, {"a.png", kToolbarBackgroundPicture, false},
      {"noext", kLeftPageBackground, false},      {"a.bmp", kWholePageBackground, true},
  };
  for (const Case& c : cases) {
    WriteFileBytes(sources_ / c.name, "x");
    EXPECT_EQ(StorePicture(folder_, c.slot, sources_ / c.name).ok(), c.taken) << c.name;
    EXPECT_EQ(FindPicture(folder_, c.slot).has_value(), c.taken) << c.name;
    (void)RemovePicture(folder_, c.slot);
  }
  // The web background's form code ignores case ("x.BMP" gives 1). jpg gives 2, gif gives 3, and
  // any other extension, png included, gives 0.
  EXPECT_EQ(WebBackgroundForm("x.BMP"), 1);
  EXPECT_EQ(WebBackgroundForm("x.jpg"), 2);
  EXPECT_EQ(WebBackgroundForm("x.gif"), 3);
  EXPECT_EQ(WebBackgroundForm("x.png"), 0);
}

TEST_F(AppearanceFilesTest, BooksetSectionsAndLinksRoundTrip) {
  // Read before anything is written, the overlay comes back with its own defaults (opacity 160,
  // font 宋体) and reports itself undefined.
  EXPECT_EQ(ReadSignatureOverlay(folder_).opacity, 160) << "the overlay's own default";
  EXPECT_EQ(ReadSignatureOverlay(folder_).font_name, "宋体");
  EXPECT_FALSE(ReadSignatureOverlay(folder_).defined());

  SignatureOverlay overlay;
  overlay.text = "版权所有";
  overlay.font_style = "[fsbold][fsItalic]";
  overlay.picture = "sign.gif";
  overlay.width = 120;
  overlay.top = 9;
  overlay.opacity = 200;
  overlay.white_transparent = true;
  ASSERT_TRUE(WriteSignatureOverlay(folder_, overlay).ok());
  EXPECT_EQ(ReadSignatureOverlay(folder_), overlay);

  const BooksetValues values{"https://example.org",   "主页", "1",
                             "https://example.org/h", "样书", "/music"};
  ASSERT_TRUE(WriteBooksetValues(folder_, values).ok());
  EXPECT_EQ(ReadBooksetValues(folder_), values);
  // Bookset values and the signature overlay share one file. Writing one section must leave the
  // other as it was.
  EXPECT_EQ(ReadSignatureOverlay(folder_), overlay) << "other sections stay";

  const LinkSettings links{"https://a.example", "https://b.example", true, false, true};
  ASSERT_TRUE(WriteLinkSettings(folder_, links).ok());
  EXPECT_EQ(ReadLinkSettings(folder_), links);
  // The link settings (two texts and three flags) are written to the "mzwz" file in the picture
  // folder, which then holds six lines.
  EXPECT_EQ(ReadLocalLines(folder_.PictureFolder() / "mzwz")->size(), 6u);
}

TEST_F(AppearanceFilesTest, SnippetsAndTemplateWriteOnlyWhatHasText) {
  // The second snippet holds only spaces and a line break, so it counts as blank. No htmlset2 file
  // is written for it, and it reads back as an empty string.
  ASSERT_TRUE(WriteSiteSnippets(folder_, {"<p>头</p>\n<p>二</p>", "   \n", "<meta name=k>"}).ok());
  EXPECT_TRUE(fs::exists(folder_.path() / "inifile" / "htmlset1"));
  EXPECT_FALSE(fs::exists(folder_.path() / "inifile" / "htmlset2")) << "blank: no file";
  EXPECT_EQ(ReadSiteSnippets(folder_),
            (std::array<std::string, 3>{"<p>头</p>\n<p>二</p>", "", "<meta name=k>"}));
  // Writing all snippets empty removes files written earlier, not just skips them.
  ASSERT_TRUE(WriteSiteSnippets(folder_, {"", "", ""}).ok());
  EXPECT_FALSE(fs::exists(folder_.path() / "inifile" / "htmlset1"));

  ASSERT_TRUE(WriteSummaryTemplate(folder_, "作者：\n出版：").ok());
  EXPECT_EQ(ReadSummaryTemplate(folder_), "作者：\n出版：");
  // An empty template deletes the template file instead of leaving an empty one.
  ASSERT_TRUE(WriteSummaryTemplate(folder_, "").ok());
  EXPECT_FALSE(fs::exists(folder_.SummaryTemplate()));
}

// Export gathers the record, the executable icon, remembered paths, pictures and link settings
// into one pack. Import into a newly prepared folder must reproduce each one. The record is
// compared byte for byte.
TEST_F(AppearanceFilesTest, ExportedSettingsImportIntoAFreshFolder) {
  SettingsRecord record = SettingsRecord::Defaults();
  record.SetText(settings::kFloatingText, "Shelf");
  ASSERT_TRUE(SaveSettingsFile(folder_.RecordFile(), record, true).ok());
  WriteFileBytes(folder_.ExecutableIcon(), "icon");
  ASSERT_TRUE(folder_.Remember(RememberedPath::kBackupFolder, "/backups").ok());
  WriteFileBytes(sources_ / "wood.bmp", "bitmap");
  ASSERT_TRUE(StorePicture(folder_, kWindowBackgroundPicture, sources_ / "wood.bmp").ok());
  ASSERT_TRUE(WriteLinkSettings(folder_, {"https://a.example", "", true, true, false}).ok());
  const fs::path pack = sources_ / "all.set";
  RandomSource& random = SystemRandom();
  ASSERT_TRUE(ExportSettings(folder_, pack, random).ok());
  // Export builds temporary copies (such as mzsini1.ini) in the picture folder and removes them
  // when the pack is written.
  EXPECT_FALSE(fs::exists(folder_.PictureFolder() / "mzsini1.ini")) << "the copies go again";

  TempDir fresh_dir;
  const SettingsFolder fresh(fresh_dir / "MZebookset");
  ASSERT_TRUE(fresh.Prepare().ok());
  ASSERT_TRUE(ImportSettings(fresh, pack).ok());
  EXPECT_EQ(ReadFileBytes(fresh.RecordFile()), ReadFileBytes(folder_.RecordFile()));
  EXPECT_EQ(ReadFileBytes(fresh.ExecutableIcon()), "icon");
  EXPECT_EQ(fresh.Remembered(RememberedPath::kBackupFolder), "/backups");
  EXPECT_EQ(ReadFileBytes(*FindPicture(fresh, kWindowBackgroundPicture)), "bitmap");
  EXPECT_EQ(ReadLinkSettings(fresh), ReadLinkSettings(folder_));
}

TEST_F(AppearanceFilesTest, ImportRefusesWhatIsNoSettingsPackAndChangesNothing) {
  ASSERT_TRUE(folder_.Prepare().ok());
  WriteFileBytes(sources_ / "wood.bmp", "bitmap");
  ASSERT_TRUE(StorePicture(folder_, kBannerPicture, sources_ / "wood.bmp").ok());
  // Three refused inputs: 3000 bytes of 0x7f, an empty file and a path that does not exist.
  WriteFileBytes(sources_ / "junk.set", std::string(3000, '\x7f'));
  WriteFileBytes(sources_ / "empty.set", "");
  for (const char* name : {"junk.set", "empty.set", "missing.set"}) {
    EXPECT_FALSE(ImportSettings(folder_, sources_ / name).ok()) << name;
    EXPECT_TRUE(FindPicture(folder_, kBannerPicture).has_value()) << name;
    // A failed import must leave the existing picture in place and no "mzsinid-import" folder
    // behind, whichever way it fails.
    EXPECT_FALSE(fs::exists(folder_.path() / "mzsinid-import")) << name;
  }
}

TEST_F(AppearanceFilesTest, RestoreDefaultsRemovesTheRecordAndTheAppearance) {
  ASSERT_TRUE(folder_.Prepare().ok());
  SettingsRecord record = SettingsRecord::Defaults();
  ASSERT_TRUE(SaveSettingsFile(folder_.RecordFile(), record, true).ok());
  WriteFileBytes(sources_ / "wood.bmp", "bitmap");
  ASSERT_TRUE(StorePicture(folder_, kBannerPicture, sources_ / "wood.bmp").ok());
  RestoreDefaultSettings(folder_);
  EXPECT_FALSE(fs::exists(folder_.RecordFile()));
  EXPECT_FALSE(fs::exists(folder_.PictureFolder()));
  EXPECT_FALSE(fs::exists(folder_.PictureLines()));
  // With the record file gone, reading reports that there is no file at all rather than returning
  // defaults from a damaged one.
  EXPECT_EQ(ReadSettingsFile(folder_.RecordFile()).source, SettingsSource::kNoFile);
}

TEST(SoftwareSettingsTest, FieldsLieInTheRecordAndNeverShareAByte) {
  std::set<size_t> used;
  for (const SettingField& field : SoftwareSettingFields()) {
    // A field takes one byte unless it is a colour or number (4 bytes) or text (its own declared
    // width).
    size_t width = 1;
    switch (field.kind) {
      case SettingKind::kColour:
      case SettingKind::kNumber:
        width = 4;
        break;
      case SettingKind::kText:
        width = field.width;
        break;
      default:
        break;
    }
    ASSERT_GT(width, 0u) << field.caption;
    // Every field must end at or before settings::kClearedOnSave. Each byte of every field is
    // inserted into `used`, and insert returns false for a byte that an earlier field already
    // claimed.
    EXPECT_LE(field.offset + width, settings::kClearedOnSave) << field.caption;
    for (size_t at = field.offset; at < field.offset + width; ++at) {
      EXPECT_TRUE(used.insert(at).second) << field.caption << " overlaps at " << at;
    }
    EXPECT_FALSE(SettingPageCaption(field.page).empty());
  }
}

TEST(SoftwareSettingsTest, TransitionListAndStoredValues) {
  struct Case {
    int entry;
    int stored;
  };
  // Pairs of list entry and stored value, checked both ways. Entries up to 10 are stored as
  // themselves. 11 is stored as 12 and 20 as 21, so the stored values skip 11. The last entry, 21
  // (random), is stored as 50.
  for (const Case& c : {Case{0, 0}, Case{10, 10}, Case{11, 12}, Case{20, 21}, Case{21, 50}}) {
    EXPECT_EQ(StoredTransition(c.entry), c.stored) << TransitionCaption(c.entry);
    EXPECT_EQ(TransitionListEntry(c.stored), c.entry) << c.stored;
  }
  EXPECT_EQ(TransitionCaption(11), "11-模糊到清晰");
  EXPECT_EQ(TransitionCaption(21), "随机效果");
  // A stored value that no entry produces, such as 11 or a negative value, is shown as the random
  // entry 21.
  EXPECT_EQ(TransitionListEntry(11), 21) << "11 is never stored: shown as random";
  EXPECT_EQ(TransitionListEntry(-4), 21);
}

TEST(SoftwareSettingsTest, UnsetMarginsShowTheirUsualValues) {
  namespace s = settings;
  // Zero means the margin is unset, and each margin shows its own usual value: 20 for left, top
  // and entry-name bottom, 10 for right, and 0 for text bottom. A nonzero value is shown
  // unchanged.
  EXPECT_EQ(ShownMargin(s::kTextLeftMargin, 0), 20);
  EXPECT_EQ(ShownMargin(s::kTextRightMargin, 0), 10);
  EXPECT_EQ(ShownMargin(s::kTextTopMargin, 0), 20);
  EXPECT_EQ(ShownMargin(s::kEntryNameBottomMargin, 0), 20);
  EXPECT_EQ(ShownMargin(s::kTextBottomMargin, 0), 0);
  EXPECT_EQ(ShownMargin(s::kTextRightMargin, 7), 7);
}

}  // namespace
}  // namespace mz
