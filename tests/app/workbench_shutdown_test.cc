// Closing the program through the workbench, with scripted answers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/settings_folder.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/workbench.h"
#include "base/gbk.h"
#include "base/line_file.h"
#include "storage/book_reader.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteFileBytes;

// Each test starts with this instance (id 4242) in the working-folder journal and the open-book
// list, beside an open-book line for id 42420, which begins with 4242, so cleanup has to match
// whole ids.
class ShutdownTest : public ::testing::Test {
 protected:
  // workbench_ is declared last, so temp_, settings_ and the scripted helpers exist before
  // MakeFolder runs in its initialiser.
  ShutdownTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {
    files_.settings = &settings_;
    files_.recent = &recent_;
    files_.instance_id = "4242";
    EXPECT_TRUE(RecordWorkingFolder(settings_.WorkingFolderJournal(), folder(), "4242",
                                    OpeningMode::kNormal, LocalTime::Now())
                    .ok());
    EXPECT_TRUE(
        RecordOpenBook(settings_.OpenBookList(), "/b/a.mzs", "4242", LocalTime::Now()).ok());
    EXPECT_TRUE(
        RecordOpenBook(settings_.OpenBookList(), "/b/b.mzs", "42420", LocalTime::Now()).ok());
  }

  WorkingFolder MakeFolder() {
    fs::create_directories(temp_ / "root");
    // The settings folder is prepared inside the workbench's initialiser, before the constructor
    // body records lines in its files.
    EXPECT_TRUE(settings_.Prepare().ok());
    auto folder = WorkingFolder::Create(temp_ / "root", LocalTime::Now());
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }
  fs::path folder() const { return workbench_.working_folder().path(); }

  void AddEntry(const std::string& name) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    auto node = workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible),
                                              *gbk::FromUtf8(name), record);
    EXPECT_TRUE(node.ok());
    // Marks the book changed so that CloseRequest has unsaved work to ask about.
    workbench_.MarkChanged();
  }

  std::vector<std::string> OpenBookLines() { return *ReadLocalLines(settings_.OpenBookList()); }

  TempDir temp_;
  TempDir books_;
  SettingsFolder settings_{temp_ / "settings"};
  RecentFiles recent_;
  ExitFiles files_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(ShutdownTest, EmptyCatalogueAsksNothing) {
  // A fresh workbench has nothing unsaved: closing is allowed and nothing is asked.
  EXPECT_TRUE(workbench_.CloseRequest({}));
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(ShutdownTest, CancelKeepsTheProgramRunning) {
  AddEntry("第一章");
  prompts_.Script(MessageAnswer::kCancel);
  EXPECT_FALSE(workbench_.CloseRequest({}));
  ASSERT_EQ(prompts_.texts().size(), 1u);
  // With no book path yet, the question names the book as untitled.
  EXPECT_EQ(prompts_.texts()[0], "文件\"无标题\"已修改，是否保存?");
  EXPECT_EQ(workbench_.change_state(), ChangeState::kNewChanged);
  EXPECT_TRUE(fs::exists(folder()));
}

// No allows the exit; CleanUp then deletes the working folder and the journal, keeps only the
// other instance's open-book line and writes the recent list.
TEST_F(ShutdownTest, NoRemovesTheWorkingFolderAndThisInstancesLines) {
  AddEntry("第一章");
  recent_.Add("/b/a.mzs");
  prompts_.Script(MessageAnswer::kNo);
  ASSERT_TRUE(workbench_.CloseRequest({}));
  workbench_.CleanUp(files_);
  EXPECT_FALSE(fs::exists(folder()));
  EXPECT_FALSE(fs::exists(settings_.WorkingFolderJournal()));
  EXPECT_EQ(OpenBookLines().size(), 1u);  // only instance 42420's line is left
  EXPECT_EQ(RecentFiles::Load(settings_.RecentFiles()).entries(),
            (std::vector<std::string>{"/b/a.mzs"}));
}

TEST_F(ShutdownTest, FailedSaveStopsTheExitAndKeepsTheWorkingFolder) {
  AddEntry("第一章");
  // books_/file is a plain file, so no book path beneath it can be created and the save fails.
  WriteFileBytes(books_ / "file", "not a folder");
  prompts_.Script(MessageAnswer::kYes);
  dialogs_.Script(books_ / "file" / "book.mzs");
  EXPECT_FALSE(workbench_.CloseRequest({}));
  // The failed save leaves the data in doubt; a later No still ends the program, but CleanUp keeps
  // the working folder and its journal line.
  EXPECT_TRUE(workbench_.data_in_doubt());

  prompts_.Script(MessageAnswer::kNo);
  ASSERT_TRUE(workbench_.CloseRequest({}));
  workbench_.CleanUp(files_);
  EXPECT_TRUE(fs::exists(folder()));
  EXPECT_EQ(ReadLocalLines(settings_.WorkingFolderJournal())->size(), 1u);
  EXPECT_EQ(OpenBookLines().size(), 1u);
}

TEST_F(ShutdownTest, YesSavesAndEnds) {
  AddEntry("第一章");
  prompts_.Script(MessageAnswer::kYes);
  dialogs_.Script(books_ / "book.mzs");
  EXPECT_TRUE(workbench_.CloseRequest({}));
  EXPECT_TRUE(fs::exists(books_ / "book.mzs"));
}

TEST_F(ShutdownTest, EditedDocumentIsStoredBeforeTheBookQuestion) {
  AddEntry("第一章");
  int stored = 0;
  CloseOptions options;
  // The document is marked modified under the entry's name, and its store callback counts calls.
  options.document = {true, "第一章", [&stored] {
                        ++stored;
                        return Status::Ok();
                      }};
  prompts_.Script(MessageAnswer::kYes);
  // Yes answers the document question and stores it; Cancel then answers the book question and
  // stops the exit.
  prompts_.Script(MessageAnswer::kCancel);
  EXPECT_FALSE(workbench_.CloseRequest(options));
  EXPECT_EQ(stored, 1);
  EXPECT_EQ(prompts_.texts()[0], "目录:\"第一章\"的内容已修改，是否保存?");

  options.store_document_without_asking = true;
  options.document.store = [] { return Status::Error("disk full"); };
  EXPECT_FALSE(workbench_.CloseRequest(options));  // a failed store stops the exit
  // The second call adds no question: the store runs unasked, and its failure ends CloseRequest.
  EXPECT_EQ(prompts_.shown().size(), 2u);
}

// After the save only a bookmark mark changes; CloseRequest writes it into the book without asking
// and clears bookmarks_changed.
TEST_F(ShutdownTest, BookmarkMarksAreWrittenIntoASavedBook) {
  AddEntry("第一章");
  AddEntry("第二章");
  const fs::path book = books_ / "book.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  workbench_.catalogue().RecordAtIndex(1)->set_bookmark_mark(true);
  workbench_.MarkBookmarksChanged();
  EXPECT_TRUE(workbench_.CloseRequest({}));
  EXPECT_TRUE(prompts_.shown().empty());
  EXPECT_FALSE(workbench_.bookmarks_changed());
  auto loaded = LoadBook(book, LoadOptions{});
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  ASSERT_EQ(loaded->lines.size(), 2u);
  EXPECT_FALSE(loaded->lines[0].record.bookmark_mark());
  EXPECT_TRUE(loaded->lines[1].record.bookmark_mark());
}

}  // namespace
}  // namespace mz
