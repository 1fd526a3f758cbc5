// The about pictures and the e-book information of a book: kept in the book's
// configuration folder, carried through save and reopen, and read as untrusted input.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/about_pictures.h"
#include "app/book_version_file.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/random.h"
#include "storage/block_codec.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Writes the bytes through the atomic writer, creating any missing folders, and returns the same
// path so a test can write a sample and pass it on in one expression.
fs::path WriteSample(const fs::path& path, const std::string& bytes) {
  EXPECT_TRUE(WriteFileAtomically(path, bytes, MissingFolder::kCreate).ok());
  return path;
}

class BookAboutTest : public ::testing::Test {
 protected:
  // Starts each test with one visible entry marked as changed, so a later SaveTo has a catalogue
  // to write.
  BookAboutTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    EXPECT_TRUE(
        workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), "一", record).ok());
    workbench_.MarkChanged();
  }

  WorkingFolder MakeFolder() {
    auto folder = WorkingFolder::Create(temp_.path(), LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Builds a new BookConfiguration over the workbench's current configuration file on every call,
  // so after OpenBook the tests read the reopened book's settings rather than an earlier view.
  BookConfiguration configuration() { return BookConfiguration(workbench_.ConfigurationFile()); }

  testing::TempDir temp_;
  testing::TempDir files_;
  // Initialised from files_, which works only because files_ is declared above it; members are
  // constructed in declaration order.
  fs::path book_ = files_.path() / "book.mzs";
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  // Declared last because its constructor takes references to prompts_, progress_ and dialogs_,
  // and MakeFolder uses temp_; all of them must already be constructed.
  Workbench workbench_;
};

TEST_F(BookAboutTest, PicturesAndInformationTravelWithTheBook) {
  // The upper-case extension is deliberate: after the round trip the stored copy is named
  // btpic.jpg, with a lower-case extension.
  const fs::path background = WriteSample(files_.path() / "背景.JPG", "jpeg bytes");
  const fs::path logo = WriteSample(files_.path() / "logo.ico", "icon bytes");
  ASSERT_TRUE(SetAboutPicture(configuration(), AboutPicture::kBackground, background).ok());
  ASSERT_TRUE(SetAboutPicture(configuration(), AboutPicture::kLogo, logo).ok());
  BookVersionFields fields;
  fields.file_version = "2.0.0.1";
  fields.product_name = "读书笔记集";
  fields.company_name = "某出版社";
  fields.original_file_name = "notes";
  ASSERT_TRUE(WriteBookVersionFields(configuration(), fields, SystemRandom()).ok());
  // An executable published from the book is named by them.
  const VersionInformation version = workbench_.ExecutableVersion();
  EXPECT_EQ(version.title, "读书笔记集");
  EXPECT_EQ(version.author, "某出版社");
  EXPECT_EQ(version.version, "2.0.0.1");

  // Saving and reopening the same path shows that the pictures and fields live in the
  // configuration folder that the book file carries.
  ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book_).ok());

  const fs::path shown = AboutPictureFile(configuration(), AboutPicture::kBackground);
  EXPECT_EQ(shown.filename(), "btpic.jpg");
  EXPECT_EQ(*ReadFile(shown), "jpeg bytes");
  EXPECT_EQ(*ReadFile(AboutPictureFile(configuration(), AboutPicture::kLogo)), "icon bytes");
  Result<BookVersionFields> read = ReadBookVersionFields(configuration());
  ASSERT_TRUE(read.ok()) << read.status().message();
  EXPECT_EQ(*read, fields);
  EXPECT_EQ(configuration().version_information_path(), "inipzs.files/bookinfo/bookinfo.zip");
}

TEST_F(BookAboutTest, ANewPictureReplacesTheOldAndRemovalClearsIt) {
  const fs::path about = configuration().files_folder() / "about";
  // The second call, with a different format, must remove btpic.gif rather than leave two
  // background files side by side.
  ASSERT_TRUE(SetAboutPicture(configuration(), AboutPicture::kBackground,
                              WriteSample(files_.path() / "a.gif", "gif"))
                  .ok());
  ASSERT_TRUE(SetAboutPicture(configuration(), AboutPicture::kBackground,
                              WriteSample(files_.path() / "b.bmp", "bmp"))
                  .ok());
  EXPECT_FALSE(fs::exists(about / "btpic.gif"));
  EXPECT_TRUE(fs::exists(about / "btpic.bmp"));

  // Refused with nothing changed: a format the window does not show, a missing file.
  EXPECT_FALSE(SetAboutPicture(configuration(), AboutPicture::kBackground,
                               WriteSample(files_.path() / "c.ico", "ico"))
                   .ok());
  // The logo was never set, so the missing file leaves its path empty, as the next checks confirm.
  EXPECT_FALSE(
      SetAboutPicture(configuration(), AboutPicture::kLogo, files_.path() / "missing.png").ok());
  EXPECT_TRUE(fs::exists(about / "btpic.bmp"));
  EXPECT_TRUE(AboutPictureFile(configuration(), AboutPicture::kLogo).empty());

  ASSERT_TRUE(RemoveAboutPicture(configuration(), AboutPicture::kBackground).ok());
  EXPECT_FALSE(fs::exists(about / "btpic.bmp"));
  // Removal deletes the file and also clears the stored path, so the book no longer names it.
  EXPECT_EQ(configuration().about_background_path(), "");
}

TEST_F(BookAboutTest, AStoredPathOnlyNamesAFileInTheAboutFolder) {
  // A book may store any path: only its last component counts, inside "about".
  WriteSample(configuration().files_folder() / "about" / "btpic.png", "png");
  // Placed at the top of the temporary folder, where a stored "../../" path could reach it if it
  // were followed.
  WriteSample(temp_.path() / "outside.png", "outside");
  // The first two stored paths differ in folder, but both end in btpic.png, which exists in
  // "about", so both are found; "../../outside.png" ends in outside.png, which is not in "about";
  // ".." and "" name no file.
  const struct {
    const char* stored;
    bool found;
  } cases[] = {
      {"inipzs.files\\about\\btpic.png", true},
      {"C:\\somewhere\\else\\btpic.png", true},
      {"../../outside.png", false},
      {"..", false},
      {"", false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(configuration().set_about_background_path(c.stored).ok());
    const fs::path file = AboutPictureFile(configuration(), AboutPicture::kBackground);
    EXPECT_EQ(!file.empty(), c.found) << c.stored;
  }
}

TEST_F(BookAboutTest, VersionFileReadsDefaultsForWhatItLacksAndRefusesJunk) {
  // A book with no version file yet reads as all default fields rather than as an error.
  EXPECT_EQ(*ReadBookVersionFields(configuration()), BookVersionFields());

  // An exported file from elsewhere with only some keys and an empty file version.
  const std::string partial = "[softinfo]\r\nProductName=产品\r\nFILEVERSIONINFO=\r\n";
  const fs::path good =
      WriteSample(files_.path() / "good.eif",
                  EncodeBlock(*gbk::FromUtf8(partial), Compression::kDefault, SystemRandom()));
  ASSERT_TRUE(ImportBookVersionFile(configuration(), good).ok());
  BookVersionFields expected;
  expected.product_name = "产品";
  EXPECT_EQ(*ReadBookVersionFields(configuration()), expected);

  // Junk and oversized files are refused; the book keeps what it had.
  const fs::path junk = WriteSample(files_.path() / "junk.eif", std::string(300, '\x7f'));
  const fs::path huge =
      WriteSample(files_.path() / "huge.eif", std::string(kLargestBookVersionFile + 1, 'x'));
  for (const fs::path& refused : {junk, huge, files_.path() / "missing.eif"}) {
    EXPECT_FALSE(ImportBookVersionFile(configuration(), refused).ok()) << refused;
    // Each refusal must leave the fields from the good import untouched.
    EXPECT_EQ(*ReadBookVersionFields(configuration()), expected) << refused;
  }
}

}  // namespace
}  // namespace mz
