// The snapshot a save takes into the book settings record, and the reset of a damaged
// record at open: checked on the bytes of the saved book file.
#include "app/book_settings_snapshot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "base/gbk.h"
#include "storage/book_format.h"
#include "storage/book_reader.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// A settings record whose every byte says where it lies, so that a byte copied to the
// wrong place or not copied shows.
SettingsRecord NumberedRecord() {
  // Every byte is set to offset*7+3, cut to 8 bits; offset 40 gives 283, stored as 27.
  // Neighbouring bytes always differ by 7 mod 256, so a copy shifted by one byte shows. The two
  // texts then overwrite their own bytes.
  SettingsRecord record = SettingsRecord::Defaults();
  for (size_t offset = 0; offset < SettingsRecord::kSize; ++offset) {
    record.SetByte(offset, static_cast<uint8_t>(offset * 7 + 3));
  }
  // This is twelve characters at two GBK bytes each, 24 bytes, so the book's 20-byte title prefix
  // keeps only the first ten.
  record.SetText(settings::kFloatingText, *gbk::FromUtf8("作者的悬浮窗文字十一个字"));
  record.SetText(settings::kCatalogueFontName, *gbk::FromUtf8("宋体"));
  return record;
}

// The settings record of the book saved at `path`, as it lies in the file.
BookSettingsRecord RecordOnDisk(const fs::path& path) {
  // The whole file is read, and kBookSettingsRecordSize bytes are sliced from where the header
  // places the record.
  const std::string bytes = ReadFileBytes(path);
  const uint64_t at = SettingsRecordPosition(testing::ReadBookHeader(path), 0);
  return BookSettingsRecord::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()) + at, kBookSettingsRecordSize));
}

class SnapshotTest : public ::testing::Test {
 protected:
  // temp_ is declared before workbench_, so MakeFolder() can use it. This workbench is built
  // without a random source.
  SnapshotTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {}

  WorkingFolder MakeFolder() {
    auto folder = WorkingFolder::Create(temp_.path(), LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Each call inserts one more entry named "entry" into the same catalogue and marks the book
  // changed. It then saves to books_/name and returns that path.
  fs::path SaveOneEntry(const std::string& name) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    EXPECT_TRUE(workbench_.catalogue()
                    .Insert(Place::AtRoot(CatalogueTree::kVisible), "entry", record)
                    .ok());
    workbench_.MarkChanged();
    const fs::path path = books_.path() / name;
    EXPECT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
    return path;
  }

  TempDir temp_;
  TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(SnapshotTest, ASaveCopiesEverySnapshotFieldAndTheWindowIntoTheBook) {
  const SettingsRecord software = NumberedRecord();
  // The software settings are handed over by address, and the local record lives on through the
  // save below.
  workbench_.set_software_settings(&software);
  // The save calls this source for the window geometry it stores.
  workbench_.set_window_layout_source([] {
    return WindowLayoutSnapshot{.left = 11,
                                .top = 22,
                                .width = 900,
                                .height = 700,
                                .maximised = false,
                                .catalogue_panel_width = 260,
                                .attachment_panel_height = 90,
                                .banner_height = 400,
                                .summary_box_height = 55};
  });
  // A copy taken before the save, used to show which fields the snapshot leaves alone.
  const BookSettingsRecord before = workbench_.blocks().settings;
  const BookSettingsRecord saved = RecordOnDisk(SaveOneEntry("snapshot.mzs"));

  // For every byte of every field in both lists, the book byte at book_offset+i must equal the
  // software byte at settings_offset+i.
  for (const auto& fields : {SoftwareSnapshotFields(), WindowColourFields()}) {
    for (const SnapshotField& field : fields) {
      for (size_t i = 0; i < field.width; ++i) {
        EXPECT_EQ(saved.bytes()[field.book_offset + i], software.Byte(field.settings_offset + i))
            << "book byte " << field.book_offset + i;
      }
    }
  }
  EXPECT_EQ(*gbk::ToUtf8(saved.title_prefix()), "作者的悬浮窗文字十一");  // cut to 20 bytes
  EXPECT_EQ(*gbk::ToUtf8(saved.catalogue_font_name()), "宋体");
  // The font size and colour are taken from the software record as integers.
  EXPECT_EQ(saved.catalogue_font_size(), software.Integer(settings::kCatalogueFontSize));
  EXPECT_EQ(saved.catalogue_font_colour(),
            static_cast<uint32_t>(software.Integer(settings::kCatalogueFontColour)));
  EXPECT_EQ(saved.window_left(), 11);
  EXPECT_EQ(saved.window_top(), 22);
  EXPECT_EQ(saved.window_width(), 900);
  EXPECT_EQ(saved.window_height(), 700);
  EXPECT_EQ(saved.catalogue_panel_width(), 260);
  EXPECT_EQ(saved.attachment_panel_height(), 90);
  // A banner height of 400 comes back as 255. The field table in book_settings_test gives
  // banner_height a single byte.
  EXPECT_EQ(saved.banner_height(), 255);
  EXPECT_EQ(saved.summary_box_height(), 55);
  // What the dialog sets is not touched by the snapshot.
  EXPECT_EQ(saved.title_text(), before.title_text());
  EXPECT_EQ(saved.toolbar_hidden(), before.toolbar_hidden());
  EXPECT_EQ(saved.hidden_menu_key(), before.hidden_menu_key());
}

// This builds a book record from the author's record with the three Take functions, then lays it
// over a reader's record.
TEST(AuthorsLookTest, TheBooksCopyReplacesExactlyTheSnapshotFields) {
  // The author's record, taken into a book, and a reader whose record differs in every
  // byte: the look has the author's bytes where the book holds them, the reader's
  // everywhere else.
  const SettingsRecord author = NumberedRecord();
  BookSettingsRecord book;
  TakeSoftwareSnapshot(author, book);
  TakeWindowColours(author, book);
  TakeCatalogueFont(author, book);
  SettingsRecord reader = SettingsRecord::Defaults();
  for (size_t offset = 0; offset < SettingsRecord::kSize; ++offset) {
    // offset*7+4 is the author's byte plus one mod 256, so every reader byte differs from the
    // author's, and each byte of the look shows whose it is.
    reader.SetByte(offset, static_cast<uint8_t>(offset * 7 + 4));
  }
  const SettingsRecord look = AuthorsLook(reader, book);

  // taken marks each software-record byte that either field list copies, plus the four bytes each
  // of the catalogue font size and colour.
  std::vector<bool> taken(SettingsRecord::kSize, false);
  for (const auto& fields : {SoftwareSnapshotFields(), WindowColourFields()}) {
    for (const SnapshotField& field : fields) {
      for (size_t i = 0; i < field.width; ++i) {
        taken[field.settings_offset + i] = true;
      }
    }
  }
  for (size_t offset : {settings::kCatalogueFontSize, settings::kCatalogueFontColour}) {
    for (size_t i = 0; i < 4; ++i) {
      taken[offset + i] = true;
    }
  }
  // Only the marked bytes are compared one by one; the reader's own bytes are sampled through the
  // fields below.
  for (size_t offset = 0; offset < SettingsRecord::kSize; ++offset) {
    if (taken[offset]) {
      EXPECT_EQ(look.Byte(offset), author.Byte(offset)) << "author's byte " << offset;
    }
  }
  // Outside the copied fields and texts the reader keeps their own.
  EXPECT_EQ(look.Integer(settings::kDocumentBackground),
            reader.Integer(settings::kDocumentBackground));
  EXPECT_EQ(look.auto_save_minutes(), reader.auto_save_minutes());
  // The floating text comes back cut to ten characters, because it passed through the book's
  // 20-byte title prefix.
  EXPECT_EQ(*gbk::ToUtf8(look.Text(settings::kFloatingText)), "作者的悬浮窗文字十一");
  EXPECT_EQ(*gbk::ToUtf8(look.Text(settings::kCatalogueFontName)), "宋体");
}

TEST_F(SnapshotTest, AMaximisedWindowIsStoredWithTheMaximisedTop) {
  workbench_.set_window_layout_source(
      [] { return WindowLayoutSnapshot{.left = 5, .top = 300, .maximised = true}; });
  const BookSettingsRecord saved = RecordOnDisk(SaveOneEntry("maximised.mzs"));
  // The stored top is kMaximisedTop, whatever top the layout reports.
  EXPECT_EQ(saved.window_top(), BookSettingsRecord::kMaximisedTop);
}

// The author saves, then a Save As with read-only chosen writes a read-only book. A reader with
// other settings opens it and saves a copy, which still carries the author's 0x123456, so no new
// snapshot was taken from the reader.
TEST_F(SnapshotTest, AReadOnlyBookKeepsTheAuthorsSnapshot) {
  SettingsRecord author = SettingsRecord::Defaults();
  author.SetInteger(settings::kSearchHitBackground, 0x123456);
  workbench_.set_software_settings(&author);
  SaveOneEntry("author.mzs");
  const fs::path path = books_.path() / "read-only.mzs";
  workbench_.set_chosen_opening_mode(OpeningMode::kReadOnly);
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSaveAs).ok());

  SettingsRecord reader = SettingsRecord::Defaults();
  reader.SetInteger(settings::kSearchHitBackground, 0x654321);
  workbench_.set_software_settings(&reader);
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  ASSERT_TRUE(workbench_.read_only());
  ASSERT_TRUE(workbench_.SaveTo(books_.path() / "copy.mzs", WriterMode::kSaveAs).ok());
  EXPECT_EQ(RecordOnDisk(books_.path() / "copy.mzs").search_hit_background(), 0x123456u);
}

TEST_F(SnapshotTest, ANewBookTakesItsPageTransitionFromTheSoftwareSettings) {
  SettingsRecord software = SettingsRecord::Defaults();
  software.SetByte(settings::kTransitionTarget, 3);
  software.SetInteger(settings::kTransitionEffect, 14);
  workbench_.set_software_settings(&software);
  // NewBook copies the transition target and effect from the software settings into the new book's
  // record.
  ASSERT_TRUE(workbench_.NewBook().ok());
  EXPECT_EQ(workbench_.blocks().settings.transition_target(), 3);
  EXPECT_EQ(workbench_.blocks().settings.transition_effect(), 14);
}

TEST_F(SnapshotTest, ADamagedSettingsRecordIsResetAtOpenWithTheWindowColours) {
  BookSettingsRecord& settings = workbench_.blocks().settings;
  // The title, the toolbar and a hidden File menu are set so that the reset can be seen clearing
  // them.
  settings.set_title_and_notice(*gbk::FromUtf8("标题"), *gbk::FromUtf8("提示"));
  settings.set_toolbar_hidden(true);
  settings.set_menu_hidden(HiddenMenu::kFile, true);
  const fs::path path = SaveOneEntry("damaged.mzs");

  // The notes file name loses its ".bj", as when a save stopped before the record was
  // complete; the checksums are stamped again so that only the record is wrong.
  std::string bytes = ReadFileBytes(path);
  BookHeader header = testing::ReadBookHeader(path);
  // 268 bytes into the record, 21 bytes are zeroed.
  const uint64_t at = SettingsRecordPosition(header, 0) + 268;
  std::memset(bytes.data() + at, 0, 21);
  WriteFileBytes(path, bytes);
  // The header was read before the bytes changed. Restamping the checksum gets the open past the
  // checksum test and on to the record check.
  ASSERT_TRUE(StampFileChecksum(path, 0, header).ok());

  SettingsRecord software = SettingsRecord::Defaults();
  software.SetInteger(settings::kMainWindowColour, 0x00AA00);
  software.SetInteger(settings::kMenuText, 0x0000BB);
  workbench_.set_software_settings(&software);
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  // The open still succeeds; the last prompt shown is kSettingsIncompleteMessage.
  EXPECT_EQ(prompts_.texts().back(), std::string(kSettingsIncompleteMessage));
  const BookSettingsRecord& reset = workbench_.blocks().settings;
  EXPECT_EQ(reset.title_text(), "");
  EXPECT_FALSE(reset.toolbar_hidden());
  EXPECT_FALSE(reset.menu_hidden(HiddenMenu::kFile));
  // The reset writes a notes file name that contains ".bj" again.
  EXPECT_NE(reset.notes_file_name().find(".bj"), std::string::npos);
  // The window colours of the reset record come from the software settings in force at open time.
  EXPECT_EQ(reset.main_window_colour(), 0x00AA00u);
  EXPECT_EQ(reset.menu_text_colour(), 0x0000BBu);
  // The catalogue survives the reset: its one entry is still there.
  EXPECT_EQ(workbench_.catalogue().visible_count(), 1u);
}

}  // namespace
}  // namespace mz
