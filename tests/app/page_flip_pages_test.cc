/*
 * Tests that BuildFlipPages turns the visible catalogue into page-flip pages, each carrying the
 * entry's index and a side, and that HasEnoughFlipPages decides whether a preview has enough to
 * show. The fixture builds a Workbench over a temporary working folder with scripted prompts,
 * dialogs and a seeded random source. Add inserts entries whose records set a document kind, a
 * stored length and a flip mode, and Sides renders the built pages as "index:side " text so a
 * whole layout is compared in one string.
 */
#include "app/page_flip_pages.h"

#include <gtest/gtest.h>

#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

// A fixed time keeps the created records the same on every run.
const LocalTime kNow{2025, 6, 1, 9, 0, 0, 0};

class FlipPagesTest : public ::testing::Test {
 protected:
  // workbench_ is declared last, so temp_ and the scripted members already exist when MakeFolder
  // and the constructor use them.
  FlipPagesTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // An entry of `kind` whose record says it holds `length` bytes of stored content.
  void Add(DocumentKind kind, uint32_t length, PageFlipMode mode = PageFlipMode::kDefault) {
    EntryRecord record = EntryRecord::CreateNew(false, kNow, random_);
    record.set_document_kind(kind);
    record.set_content_pos(1);
    record.set_content_length(length);
    record.set_page_flip_mode(mode);
    ASSERT_TRUE(workbench_.catalogue()
                    .Insert(Place::AtRoot(CatalogueTree::kVisible), "entry", record)
                    .ok());
  }

  std::string Sides() {
    std::string sides;
    for (const FlipPage& page : BuildFlipPages(workbench_)) {
      sides += std::to_string(page.index) + ":" + std::to_string(static_cast<int>(page.side)) + " ";
    }
    return sides;
  }

  testing::TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  testing::ScriptedRandom random_{3};
  Workbench workbench_;
};

TEST_F(FlipPagesTest, AFullPageEntryTakesTheSpreadOnlyOnALeftPosition) {
  Add(DocumentKind::kJpegPicture, 100, PageFlipMode::kFullPage);  // left: the whole spread
  Add(DocumentKind::kJpegPicture, 100);                           // left again
  Add(DocumentKind::kJpegPicture, 100, PageFlipMode::kFullPage);  // right: an ordinary page
  Add(DocumentKind::kWordDocument, 100);                          // not showable
  Add(DocumentKind::kJpegPicture, 10);                            // too short
  Add(DocumentKind::kRichText, 21);                               // left
  // Traced: entry 0, full page on a left position, takes the spread (3); entry 1 is left (1);
  // entry 2 asks for a full page but sits on the right, so it is ordinary (2); the Word entry and
  // the 10-byte picture are skipped, so entry 5 lands on a left position (1).
  EXPECT_EQ(Sides(), "0:3 1:1 2:2 5:1 ");
}

TEST_F(FlipPagesTest, ThePreviewNeedsFivePagesOrOneLongText) {
  struct Case {
    std::vector<std::pair<DocumentKind, uint32_t>> entries;
    bool enough;
  };
  // Lengths sit either side of the limits: rich text of 31 bytes is long enough alone and 30 is
  // not; five 11-byte pictures suffice only when every one is a counted kind.
  const Case cases[] = {
      {{{DocumentKind::kJpegPicture, 11},
        {DocumentKind::kGifPicture, 11},
        {DocumentKind::kBmpPicture, 11},
        {DocumentKind::kWordDocument, 5000}},
       false},
      {{{DocumentKind::kRichText, 31}}, true},
      {{{DocumentKind::kRichText, 30}}, false},
      {{{DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kTiffPicture, 11}},
       false},  // TIFF pictures are shown but not counted
      {{{DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kJpegPicture, 11},
        {DocumentKind::kGifPicture, 11}},
       true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The fixture's catalogue is shared by every case, so it is cleared before each case adds its
    // own entries.
    workbench_.catalogue().Clear(CatalogueTree::kVisible);
    for (const auto& [kind, length] : cases[i].entries) {
      Add(kind, length);
    }
    EXPECT_EQ(HasEnoughFlipPages(workbench_.catalogue()), cases[i].enough) << "case " << i;
  }
}

}  // namespace
}  // namespace mz
