// The backup before a save: with the setting on, the Save command first copies the book
// as it was to "<stem>#.bak1" in the backup folder; with it off nothing is copied.
#include <gtest/gtest.h>

#include "app/workbench.h"
#include "base/gbk.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

const LocalTime kNow{2024, 6, 1, 9, 30, 0, 0};

class BackupBeforeSaveTest : public ::testing::Test {
 protected:
  BackupBeforeSaveTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Adds an entry and saves with the Save command.
  void AddAndSave(const char* name) {
    ASSERT_TRUE(workbench_.catalogue()
                    .Insert(Place::AtRoot(CatalogueTree::kVisible), *gbk::FromUtf8(name),
                            EntryRecord::CreateNew(false, kNow, workbench_.random()))
                    .ok());
    workbench_.MarkChanged();
    ASSERT_TRUE(workbench_.SaveCommand().ok());
  }

  testing::TempDir temp_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(BackupBeforeSaveTest, SaveCopiesTheBookAsItWasAndReplacesThePreviousBackup) {
  const fs::path book = books_ / "a.mzs";
  ASSERT_TRUE(workbench_.catalogue()
                  .Insert(Place::AtRoot(CatalogueTree::kVisible), "x",
                          EntryRecord::CreateNew(false, kNow, workbench_.random()))
                  .ok());
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  const fs::path backup = books_ / "备份文件" / "a#.bak1";

  AddAndSave("off");
  EXPECT_FALSE(fs::exists(backup));

  workbench_.set_backup_before_save(true);
  for (const char* name : {"one", "two"}) {
    const std::string before = testing::ReadFileBytes(book);
    AddAndSave(name);
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_TRUE(testing::ReadFileBytes(backup) == before);
    EXPECT_FALSE(testing::ReadFileBytes(book) == before);
  }
  workbench_.set_backup_before_save(true, books_ / "elsewhere");
  AddAndSave("three");
  EXPECT_TRUE(fs::exists(books_ / "elsewhere" / "a#.bak1"));
}

}  // namespace
}  // namespace mz
