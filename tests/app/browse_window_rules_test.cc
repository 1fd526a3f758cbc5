// The browse content window's rules: which entries open there, and the picture sizes of
// its picture strip.
#include "app/browse_window_rules.h"

#include <gtest/gtest.h>

#include "support/scripted_random.h"

namespace mz {
namespace {

// A fixed creation time, so the entries made here do not depend on the clock.
const LocalTime kNow{2025, 5, 4, 10, 11, 12, 13};

TEST(BrowseWindowRulesTest, PicturesMarkedForANewWindowAndHiddenEntriesInBrowseMode) {
  testing::ScriptedRandom random{3};
  BookSettingsRecord settings;
  BookSettingsRecord hidden_setting;
  hidden_setting.set_hidden_entries_in_new_window(true);
  EntryRecord picture = EntryRecord::CreateNew(false, kNow, random);
  picture.set_document_kind(DocumentKind::kJpegPicture);
  // A JPEG picture opens in the browse window only when its link pos carries the mark, as the next
  // two checks show.
  EXPECT_FALSE(OpensInBrowseWindow(picture, OpeningMode::kNormal, settings));
  picture.set_link_pos(EntryRecord::kLinkPosMark);
  EXPECT_TRUE(OpensInBrowseWindow(picture, OpeningMode::kNormal, settings));
  // A rich-text entry's link pos -1 is the plain-text mark, not the new-window mark.
  EntryRecord text = EntryRecord::CreateNew(false, kNow, random);
  text.set_link_pos(EntryRecord::kLinkPosMark);
  EXPECT_FALSE(OpensInBrowseWindow(text, OpeningMode::kNormal, settings));
  // A hidden entry opens there only in browse mode, and only when the book setting asks for hidden
  // entries in a new window; read-only mode does not count.
  text.set_hidden_mark(HiddenMark::kHidden);
  EXPECT_FALSE(OpensInBrowseWindow(text, OpeningMode::kBrowse, settings));
  EXPECT_FALSE(OpensInBrowseWindow(text, OpeningMode::kReadOnly, hidden_setting));
  EXPECT_TRUE(OpensInBrowseWindow(text, OpeningMode::kBrowse, hidden_setting));
}

TEST(BrowseWindowRulesTest, PictureSizesStepAndFit) {
  const PictureSize view{840, 630};
  PictureSize size{100, 50};
  // Each enlarge step scales by 6/5 and rounds: 144 × 1.2 = 172.8 gives 173, and 72 × 1.2 = 86.4
  // gives 86.
  const PictureSize enlarged[] = {{120, 60}, {144, 72}, {173, 86}};
  for (const PictureSize& expected : enlarged) {
    size = ResizePicture(size, PictureSizing::kEnlarge, view);
    EXPECT_EQ(size, expected);
  }
  EXPECT_EQ(ResizePicture({100, 50}, PictureSizing::kShrink, view), (PictureSize{80, 40}));
  // The expected sizes fit an area of 800 by 600 inside the 840 by 630 view: 800 / 2000 gives 40
  // %, so the result is 800 by 400.
  EXPECT_EQ(ResizePicture({2000, 1000}, PictureSizing::kFitView, view), (PictureSize{800, 400}));
  // A picture already inside that area keeps its size, so fitting never enlarges.
  EXPECT_EQ(ResizePicture({300, 200}, PictureSizing::kFitView, view), (PictureSize{300, 200}));
  // Limited by the height: 600 / 1200 -> 50 %.
  EXPECT_EQ(ResizePicture({400, 1200}, PictureSizing::kFitView, view), (PictureSize{200, 600}));
  // With no sizing asked, the result is a zero size.
  EXPECT_EQ(ResizePicture({400, 300}, PictureSizing::kNone, view), (PictureSize{0, 0}));
}

}  // namespace
}  // namespace mz
