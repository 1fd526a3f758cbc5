// The stages told while a large read-only book opens: a book of more than 200 entries
// opened read-only tells its beginning and its end; a smaller one, or one opened for
// editing, tells nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workbench.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The stages told while `entries` entries saved in `mode` open again.
std::vector<Workbench::LongOpening> StagesOfOpening(size_t entries, OpeningMode mode) {
  testing::TempDir temp;
  testing::ScriptedPrompts prompts;
  prompts.SetFallback(MessageAnswer::kOk);
  testing::RecordingProgress progress;
  testing::ScriptedFileDialogs dialogs;
  auto working = WorkingFolder::Create(temp.path(), LocalTime::Now());
  EXPECT_TRUE(working.ok());
  Workbench workbench(std::move(*working), prompts, progress, dialogs);
  for (size_t i = 0; i < entries; ++i) {
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    EXPECT_TRUE(
        workbench.catalogue()
            .Insert(Place::AtRoot(CatalogueTree::kVisible), "entry" + std::to_string(i), record)
            .ok());
  }
  workbench.MarkChanged();
  workbench.set_chosen_opening_mode(mode);
  const fs::path book = temp.path() / "book.mzs";
  EXPECT_TRUE(workbench.SaveTo(book, WriterMode::kSaveAs).ok());

  std::vector<Workbench::LongOpening> stages;
  workbench.set_long_opening_listener(
      [&](Workbench::LongOpening stage) { stages.push_back(stage); });
  EXPECT_TRUE(workbench.OpenBook(book).ok());
  EXPECT_EQ(workbench.opening_mode(), mode);
  return stages;
}

TEST(LongOpeningTest, OnlyALargeReadOnlyBookTellsItsOpening) {
  using Stage = Workbench::LongOpening;
  const std::vector<Stage> told{Stage::kBegins, Stage::kEnds};
  EXPECT_EQ(StagesOfOpening(201, OpeningMode::kBrowse), told);
  EXPECT_EQ(StagesOfOpening(201, OpeningMode::kReadOnly), told);
  EXPECT_TRUE(StagesOfOpening(200, OpeningMode::kBrowse).empty());
  EXPECT_TRUE(StagesOfOpening(201, OpeningMode::kNormal).empty());
}

}  // namespace
}  // namespace mz
