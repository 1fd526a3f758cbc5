// Opening and saving books through the workbench, with scripted answers.
#include "app/workbench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "base/gbk.h"
#include "documents/rich_text_store.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/data_store.h"
#include "support/book_file_edit.h"
#include "support/failure_cases.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// workbench_ is declared last, so temp_ and the scripted prompt, progress and dialog helpers are
// built before its initialiser calls MakeFolder and passes them in.
class WorkbenchTest : public ::testing::Test {
 protected:
  WorkbenchTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {}

  WorkingFolder MakeFolder() {
    auto folder = WorkingFolder::Create(temp_.path(), LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Adds a rich-text entry whose document lives in the content store.
  NodeHandle AddEntry(const std::string& name_utf8, const std::string& text,
                      NodeHandle parent = {}) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    DataStore store(workbench_.working_folder().StorePath(Store::kContent));
    // The text is chunk-encoded and appended to the working folder's content store; the item's pos
    // and length are copied into the record so ReadEntryPiece can find it.
    auto item = store.AppendItem(EncodeChunked(text, Compression::kDefault, SystemRandom()));
    EXPECT_TRUE(item.ok());
    record.set_content_pos(item->pos);
    record.set_content_length(item->length);
    record.set_content_location(1);
    // A default NodeHandle is invalid, so leaving parent out puts the entry at the visible root.
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    auto node = workbench_.catalogue().Insert(place, *gbk::FromUtf8(name_utf8), record);
    EXPECT_TRUE(node.ok());
    // Marks the workbench changed, so saving and the close and open questions see unsaved work.
    workbench_.MarkChanged();
    return *node;
  }

  std::string Content(size_t index) {
    const EntryRecord* record = workbench_.catalogue().RecordAtIndex(index);
    auto text = ReadEntryPiece(*record, EntryPiece::kContent, workbench_.data_sources());
    // A failed read becomes "<message>" rather than stopping the test, so the expectation prints
    // the reason beside the expected text.
    return text.ok() ? *text : "<" + text.status().message() + ">";
  }

  // Two entries, "one" and "two", are saved as book.mzs; afterwards the state is kSaved and
  // Content(1) is "two".
  fs::path SavedBook() {
    AddEntry("第一章", "one");
    AddEntry("第二章", "two");
    const fs::path path = books_ / "book.mzs";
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

// The four states follow whether there is a book path and whether there are unsaved changes;
// NewBook returns to kNew with an empty catalogue.
TEST_F(WorkbenchTest, TracksTheChangeState) {
  EXPECT_EQ(workbench_.change_state(), ChangeState::kNew);
  workbench_.MarkChanged();
  EXPECT_EQ(workbench_.change_state(), ChangeState::kNewChanged);
  const fs::path path = SavedBook();
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSaved);
  EXPECT_EQ(workbench_.book_path(), path);
  workbench_.MarkChanged();
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSavedChanged);
  ASSERT_TRUE(workbench_.NewBook().ok());
  EXPECT_EQ(workbench_.change_state(), ChangeState::kNew);
  EXPECT_EQ(workbench_.catalogue().visible_count(), 0u);
}

// Nodes are indexed in tree order: the parent at 0, its child at 1 with depth 1, the last root
// entry at 2; each content is read back from the reopened book's data sources.
TEST_F(WorkbenchTest, SavedBookReopensWithItsTreeAndData) {
  const NodeHandle parent = AddEntry("上级", "parent text");
  AddEntry("下级", "child text", parent);
  AddEntry("末尾", "last text");
  const fs::path path = books_ / "tree.mzs";
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok()) << prompts_.texts().back();
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  const Catalogue& catalogue = workbench_.catalogue();
  ASSERT_EQ(catalogue.visible_count(), 3u);
  EXPECT_EQ(*gbk::ToUtf8(catalogue.name(catalogue.NodeAtIndex(1))), "下级");
  EXPECT_EQ(catalogue.Depth(catalogue.NodeAtIndex(1)), 1u);
  EXPECT_EQ(Content(0), "parent text");
  EXPECT_EQ(Content(1), "child text");
  EXPECT_EQ(Content(2), "last text");
  EXPECT_EQ(workbench_.entry_limit().limit(), 30000u);
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSaved);
}

// An empty book is refused with a told message; once an entry exists, the dialog is asked again
// while the chosen name, with ".mzs" added, names an existing file.
TEST_F(WorkbenchTest, SaveCommandAsksForAFirstNameAndRefusesToReplaceABook) {
  prompts_.Tell("start");
  ASSERT_FALSE(workbench_.SaveCommand().ok());
  EXPECT_EQ(prompts_.texts().back(), "没数据可保存，请先添加数据!");

  AddEntry("a", "a");
  WriteFileBytes(books_ / "taken.mzs", "someone's book");
  dialogs_.Script(books_ / "taken");  // exists once ".mzs" is added: asked again
  dialogs_.Script(books_ / "fresh");
  ASSERT_TRUE(workbench_.SaveCommand().ok());
  // The existing book keeps its bytes, and the second answer becomes the book path.
  EXPECT_EQ(ReadFileBytes(books_ / "taken.mzs"), "someone's book");
  EXPECT_EQ(workbench_.book_path(), books_ / "fresh.mzs");
  EXPECT_EQ(dialogs_.requests().size(), 2u);
  EXPECT_NE(std::find(prompts_.texts().begin(), prompts_.texts().end(),
                      "文件已存在，请另存一个不同名的文件!"),
            prompts_.texts().end());
}

// In the kSaved state SaveCommand does not rewrite the book, as the unchanged write time shows.
TEST_F(WorkbenchTest, AnUnchangedBookIsNotWrittenAgain) {
  const fs::path path = SavedBook();
  const auto before = fs::last_write_time(path);
  ASSERT_TRUE(workbench_.SaveCommand().ok());
  EXPECT_EQ(fs::last_write_time(path), before);
}

// The stranger's file has the saved book's length, so the length alone cannot tell them apart; the
// save is refused, the file is left as it is, and the failure is recorded.
TEST_F(WorkbenchTest, ABookReplacedOnDiskIsNotSavedOver) {
  const fs::path path = SavedBook();
  // Another program puts a different file of the same length in its place.
  const std::string original = ReadFileBytes(path);
  fs::remove(path);
  WriteFileBytes(path, std::string(original.size(), 'x'));
  workbench_.MarkChanged();
  EXPECT_FALSE(workbench_.SaveCommand().ok());
  EXPECT_EQ(ReadFileBytes(path), std::string(original.size(), 'x'));
  EXPECT_TRUE(workbench_.last_save_failed());
  // Saving under another name still works, and the data is all there.
  ASSERT_TRUE(workbench_.SaveTo(books_ / "rescued.mzs", WriterMode::kSaveAs).ok());
  ASSERT_TRUE(workbench_.OpenBook(books_ / "rescued.mzs").ok());
  EXPECT_EQ(Content(1), "two");
}

TEST_F(WorkbenchTest, RefusesDamagedAndForeignFilesWithTheirMessages) {
  const fs::path path = SavedBook();
  const std::string good = ReadFileBytes(path);
  // Messages join the reason after a full-width colon, and the too-short reason adds the byte
  // count, e.g. "（100字节）" for a 100-byte file.
  struct Case {
    const char* name;
    std::string bytes;
    std::string message;
    bool not_a_book = false;  // no book at all, rather than a damaged one
  } cases[] = {
      {"foreign.mzs", std::string(4000, 'z'),
       std::string(kNotABookMessage) + "：" + std::string(kNoMarkerReason), true},
      {"empty.mzs", "", std::string(kNotABookMessage) + "：" + std::string(kTooShortReason) + "（0字节）",
       true},
      {"short.mzs", good.substr(0, 100),
       std::string(kNotABookMessage) + "：" + std::string(kTooShortReason) + "（100字节）", true},
      {"cut.mzs", good.substr(0, good.size() - 300), std::string(kChecksumMessage)},
      {"flipped.mzs", good.substr(0, 400) + char(good[400] ^ 0x10) + good.substr(401),
       std::string(kChecksumMessage)},
      {"unsaved.mzs",
       std::string(good.substr(0, 112)) + std::string(5, '\xFF') + good.substr(117, 13) +
           std::string(20, '\xFF') + good.substr(150),
       std::string(kBookIncompleteMessage)},
  };
  // "cut" drops the last 300 bytes, "flipped" changes one bit of byte 400, and "unsaved"
  // overwrites bytes 112–116 and 130–149 with 0xFF; each file must be refused with exactly its
  // message.
  for (const Case& c : cases) {
    WriteFileBytes(books_ / c.name, c.bytes);
    const Status opened = workbench_.OpenBook(books_ / c.name);
    EXPECT_FALSE(opened.ok()) << c.name;
    // Only the first three cases are not books at all; the rest are damaged books.
    EXPECT_EQ(opened.IsNotABook(), c.not_a_book) << c.name;
    EXPECT_EQ(prompts_.texts().back(), c.message) << c.name;
  }
}

// A first open-password byte of 7 must be caught as damage before any password is asked for.
TEST_F(WorkbenchTest, ABookWithADamagedOpenPasswordBlockIsRefused) {
  const fs::path path = SavedBook();
  ASSERT_TRUE(testing::RewriteBookHeader(path, [](BookHeader& header) {
                header.mutable_open_password_block()[0] = 7;
              }).ok());
  EXPECT_FALSE(workbench_.OpenBook(path).ok());
  EXPECT_EQ(prompts_.texts().back(), kBookDamagedMessage);
  EXPECT_TRUE(prompts_.password_requests().empty());
}

// Opening a .bak1 copy takes the book name old.mzs, and the .bak1 file no longer exists
// afterwards; No dropped the unsaved "new" entry, so the backup's two entries remain.
TEST_F(WorkbenchTest, OpenCommandOffersToSaveAndOpensABackupUnderItsBookName) {
  const fs::path path = SavedBook();
  fs::copy_file(path, books_ / "old.bak1");
  AddEntry("new", "unsaved");
  prompts_.Script(MessageAnswer::kNo);  // do not save the changes
  dialogs_.Script(books_ / "old.bak1");
  ASSERT_TRUE(workbench_.OpenCommand().ok());
  EXPECT_EQ(workbench_.book_path(), books_ / "old.mzs");
  EXPECT_FALSE(fs::exists(books_ / "old.bak1"));
  EXPECT_EQ(workbench_.catalogue().visible_count(), 2u);

  workbench_.MarkChanged();
  // Cancelling the save question stops the open, so the book path stays unchanged.
  prompts_.Script(MessageAnswer::kCancel);
  EXPECT_FALSE(workbench_.OpenCommand().ok());
  EXPECT_EQ(workbench_.book_path(), books_ / "old.mzs") << "cancel keeps the book";
}

// Each row reopens the saved book, which drops earlier rows' changes; at most one question is
// asked, the document's store runs only on Yes, and "saved" compares the book's bytes before and
// after.
TEST_F(WorkbenchTest, MaybeSaveAsksOnceAndSavesOnlyOnYes) {
  const fs::path path = SavedBook();
  struct Case {
    const char* name;
    bool change;                          // the book has unsaved changes
    bool document;                        // an edit is pending in the editor
    std::optional<MessageAnswer> answer;  // none: no question expected
    bool store_fails;
    SaveAnswer expected;
    bool saved;  // the book file was written
  };
  // With nothing to save MaybeSave returns kSave unasked; a failing store turns Yes into kCancel
  // and nothing is written.
  const Case cases[] = {
      {"nothing to save", false, false, std::nullopt, false, SaveAnswer::kSave, false},
      {"yes saves", true, false, MessageAnswer::kYes, false, SaveAnswer::kSave, true},
      {"no discards", true, false, MessageAnswer::kNo, false, SaveAnswer::kDiscard, false},
      {"cancel", true, false, MessageAnswer::kCancel, false, SaveAnswer::kCancel, false},
      {"a pending edit alone asks", false, true, MessageAnswer::kYes, false, SaveAnswer::kSave,
       true},
      {"a failing store cancels", false, true, MessageAnswer::kYes, true, SaveAnswer::kCancel,
       false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(workbench_.OpenBook(path).ok()) << c.name;
    const std::string before = ReadFileBytes(path);
    const size_t asked_before = prompts_.texts().size();
    bool stored = false;
    SaveQuestion question{std::string(kPasswordNeedsSaveQuestion), {}};
    if (c.change) {
      workbench_.catalogue().set_name(workbench_.catalogue().NodeAtIndex(0), "changed");
      workbench_.MarkChanged();
    }
    if (c.document) {
      question.document.modified = true;
      question.document.store = [&] {
        stored = true;
        if (c.store_fails) {
          return Status::Error("full");
        }
        // A successful store changes the catalogue itself, which is why a pending edit alone ends
        // with the book written.
        workbench_.catalogue().set_name(workbench_.catalogue().NodeAtIndex(0), "changed");
        workbench_.MarkChanged();
        return Status::Ok();
      };
    }
    if (c.answer) {
      prompts_.Script(*c.answer);
    }
    EXPECT_EQ(workbench_.MaybeSave(question), c.expected) << c.name;
    EXPECT_EQ(prompts_.texts().size() - asked_before, c.answer ? 1u : 0u) << c.name;
    if (c.answer) {
      EXPECT_EQ(prompts_.texts().back(), kPasswordNeedsSaveQuestion) << c.name;
    }
    EXPECT_EQ(stored, c.document && c.answer == MessageAnswer::kYes) << c.name;
    EXPECT_EQ(ReadFileBytes(path) != before, c.saved) << c.name;
  }
}

// Storing into a saved book moves it to kSavedChanged, and LoadRichText reads the same document
// back.
TEST_F(WorkbenchTest, StoringRichTextMarksTheBookChanged) {
  const fs::path path = SavedBook();
  ASSERT_EQ(workbench_.change_state(), ChangeState::kSaved);
  rich::RichText text;
  text.paragraphs.push_back({{}, {rich::Run{"新的内容", {}, {}, {}}}});
  const NodeHandle node = workbench_.catalogue().NodeAtIndex(1);
  ASSERT_TRUE(workbench_.StoreRichText(node, text, false).ok());
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSavedChanged);
  EXPECT_EQ(LoadRichText(workbench_.catalogue().record(node), workbench_.data_sources()).value(),
            text);
}

TEST_F(WorkbenchTest, FailedRichTextStoreShowsTheSaveReportAndKeepsTheDocument) {
  const NodeHandle node = AddEntry("第一章", "one");
  // The whole record is kept, so any content position or length left half-updated by the failed
  // append would show.
  const EntryRecord before = workbench_.catalogue().record(node);
  // A folder where the content store should be: nothing can be appended.
  const fs::path store = workbench_.working_folder().StorePath(Store::kContent);
  fs::remove(store);
  fs::create_directory(store);
  rich::RichText text;
  text.paragraphs.push_back({{}, {rich::Run{"abc", {}, {}, {}}}});
  EXPECT_FALSE(workbench_.StoreRichText(node, text, false).ok());
  EXPECT_EQ(workbench_.catalogue().record(node), before);
  ASSERT_FALSE(prompts_.shown().empty());
  EXPECT_TRUE(prompts_.shown().back().text.starts_with("出错G ")) << prompts_.shown().back().text;
  EXPECT_NE(prompts_.shown().back().text.find(" sd"), std::string::npos);
}

// What the window and the tool branch on: a cancelled question or dialog is Cancelled
// and was not told; a refusal the workbench told is marked shown.
TEST_F(WorkbenchTest, CommandFailuresCarryTheirCodeAndWhetherTheyWereShown) {
  // ExpectFailures checks each case's status code and whether it was shown against prompts_; a
  // cancelled dialog or question is kCancelled and shows nothing.
  const testing::FailureCase cases[] = {
      {"save of an empty book", [&] { return workbench_.SaveCommand(); }, StatusCode::kRefused,
       true},
      {"open, file dialog cancelled", [&] { return workbench_.OpenCommand(); },
       StatusCode::kCancelled, false},
      {"save, file dialog cancelled",
       [&] {
         // Adding an entry first gets SaveCommand past the empty-book refusal to the unscripted
         // dialog, which comes back cancelled.
         AddEntry("a", "a");
         return workbench_.SaveCommand();
       },
       StatusCode::kCancelled, false},
      {"open, save question cancelled",
       [&] {
         // The previous case's entry leaves the book changed, so OpenCommand asks the save
         // question and the scripted Cancel answers it.
         prompts_.Script(MessageAnswer::kCancel);
         return workbench_.OpenCommand();
       },
       StatusCode::kCancelled, false},
      {"save as, file dialog cancelled", [&] { return workbench_.SaveAsCommand(); },
       StatusCode::kCancelled, false},
  };
  testing::ExpectFailures(cases, prompts_);

  // A book that cannot be opened has been told, whatever its reason.
  WriteFileBytes(books_ / "foreign.mzs", std::string(4000, 'z'));
  // The foreign file's failure is marked shown like any refusal to open.
  const Status foreign = workbench_.OpenBook(books_ / "foreign.mzs");
  EXPECT_FALSE(foreign.ok());
  EXPECT_TRUE(foreign.shown());
}

TEST_F(WorkbenchTest, AFullContentStoreIsToldPlainlyAndReachesTheCallerAsTooLarge) {
  const NodeHandle node = AddEntry("第一章", "one");
  const fs::path store = workbench_.working_folder().StorePath(Store::kContent);
  // Growing the store to 10 bytes under kMaxManagedBytes makes appending the new document pass the
  // limit.
  fs::resize_file(store, kMaxManagedBytes - 10);  // sparse, costs no disk
  rich::RichText text;
  text.paragraphs.push_back({{}, {rich::Run{"abc", {}, {}, {}}}});
  const Status status = workbench_.StoreRichText(node, text, false);
  // The limit comes back as TooLarge and is shown as kTooLargeMessage, not as the error report a
  // failed append gets.
  EXPECT_TRUE(status.IsTooLarge());
  EXPECT_TRUE(status.shown());
  ASSERT_FALSE(prompts_.texts().empty());
  EXPECT_EQ(prompts_.texts().back(), kTooLargeMessage) << "the limit, not an error report";
}

}  // namespace
}  // namespace mz
