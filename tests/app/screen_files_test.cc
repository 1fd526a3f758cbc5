// The start and end screen files: what the dialog's OK leaves in the settings folder,
// and what a browse-mode save carries into the book and its reader finds again.
#include "app/screen_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/workbench.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Uses the error_code form of the iterator, so a folder that does not exist yields an empty set
// instead of throwing.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code error;
  for (const auto& item : fs::directory_iterator(folder, error)) {
    names.insert(item.path().filename().string());
  }
  return names;
}

TEST(ScreenFilesTest, OkLeavesExactlyTheChosenScreenUnderItsLowerCaseName) {
  TempDir temp;
  const fs::path folder = temp.path() / "inifile";
  WriteFileBytes(temp.path() / "Cover.JPG", "jpeg bytes");
  WriteFileBytes(temp.path() / "end.htm", "<p>end</p>");
  fs::create_directories(temp.path() / "end.files");
  WriteFileBytes(temp.path() / "end.files" / "a.png", "png");

  struct Step {
    const char* name;
    Screen screen;
    ScreenContent content;
    std::set<std::string> left;
  } steps[] = {
      {"picture", Screen::kStart, {temp.path() / "Cover.JPG", ""}, {"qdfile.jpg"}},
      {"text replaces the picture", Screen::kStart, {{}, "欢迎"}, {"qdfile.txt"}},
      {"end page with its files",
       Screen::kEnd,
       {temp.path() / "end.htm", ""},
       {"qdfile.txt", "qdfile2.htm", "qdfile2.files"}},
      {"the page chosen again is kept",
       Screen::kEnd,
       {folder / "qdfile2.htm", ""},
       {"qdfile.txt", "qdfile2.htm", "qdfile2.files"}},
      {"no start screen", Screen::kStart, {}, {"qdfile2.htm", "qdfile2.files"}},
      {"no end screen", Screen::kEnd, {}, {}},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(StoreScreen(folder, step.screen, step.content).ok()) << step.name;
    EXPECT_EQ(Names(folder), step.left) << step.name;
  }
}

// An end screen stored with both a file and a text is found again as qdfile2.gif plus that text.
// The start screen was never set, so it is found empty.
TEST(ScreenFilesTest, TheDialogFindsWhatOkStored) {
  TempDir temp;
  const fs::path folder = temp.path() / "inifile";
  WriteFileBytes(temp.path() / "a.gif", "gif");
  ASSERT_TRUE(StoreScreen(folder, Screen::kEnd, {temp.path() / "a.gif", "再见"}).ok());
  const ScreenContent found = FindScreen(folder, Screen::kEnd);
  EXPECT_EQ(found.file, folder / "qdfile2.gif");
  EXPECT_EQ(found.text, "再见");
  EXPECT_TRUE(FindScreen(folder, Screen::kStart).empty());
}

// A script file is not an accepted screen kind, so it is refused InvalidArgument and the earlier
// qdfile.txt stays.
TEST(ScreenFilesTest, AFileOfAnotherKindIsRefusedWithNothingRemoved) {
  TempDir temp;
  const fs::path folder = temp.path() / "inifile";
  ASSERT_TRUE(StoreScreen(folder, Screen::kStart, {{}, "text"}).ok());
  WriteFileBytes(temp.path() / "run.sh", "#!/bin/sh");
  EXPECT_TRUE(
      StoreScreen(folder, Screen::kStart, {temp.path() / "run.sh", ""}).IsInvalidArgument());
  EXPECT_EQ(Names(folder), std::set<std::string>{"qdfile.txt"});
}

TEST(ScreenFilesTest, ABrowseModeSaveCarriesTheScreensAndTheReaderFindsThem) {
  TempDir temp;
  TempDir settings;
  testing::ScriptedPrompts prompts;
  testing::RecordingProgress progress;
  testing::ScriptedFileDialogs dialogs;
  auto working = WorkingFolder::Create(temp.path(), LocalTime::Now());
  ASSERT_TRUE(working.ok());
  Workbench workbench(std::move(*working), prompts, progress, dialogs);
  const fs::path resources = settings.path() / "mzsinid.files";
  fs::create_directories(resources);
  // The test expects no end screen in the reopened book, even though this leftover file sits in
  // the resource folder.
  WriteFileBytes(resources / "qdfile2.txt", "stale end text");  // from an earlier save
  workbench.set_program_resource_folder(resources);
  const fs::path screens = ScreenFolder(settings.path());
  WriteFileBytes(temp.path() / "start.gif", "GIF89a");
  ASSERT_TRUE(StoreScreen(screens, Screen::kStart, {temp.path() / "start.gif", ""}).ok());

  EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
  ASSERT_TRUE(
      workbench.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), "entry", record).ok());
  workbench.MarkChanged();
  // Browse mode is chosen before SaveAs. The reopened book reports browse mode, and its settings
  // record a GIF start screen whose file holds the original bytes.
  workbench.set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path book = temp.path() / "published.mzs";
  ASSERT_TRUE(workbench.SaveTo(book, WriterMode::kSaveAs).ok());

  ASSERT_TRUE(workbench.OpenBook(book).ok());
  ASSERT_EQ(workbench.opening_mode(), OpeningMode::kBrowse);
  const BookSettingsRecord& opened = workbench.blocks().settings;
  EXPECT_EQ(opened.start_screen_form(), ScreenFileForm::kGif);
  const std::optional<ScreenContent> start =
      FindBookScreen(workbench.resource_folder(), opened, Screen::kStart);
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(ReadFileBytes(start->file), "GIF89a");
  EXPECT_FALSE(FindBookScreen(workbench.resource_folder(), opened, Screen::kEnd).has_value());
}

}  // namespace
}  // namespace mz
