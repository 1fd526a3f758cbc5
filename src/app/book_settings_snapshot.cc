/*
 * Copies parts of the software's own settings record into a book's settings record at fixed
 * places, and back again. Each table pairs a place in each record with a width in bytes. Copy
 * moves those bytes into the book and CopyBack moves them out, so one table serves both
 * directions. AuthorsLook builds the look a book carries by laying the book's copies over the
 * reader's own settings, and TakeWindowLayout stores the window geometry in the book record.
 */
#include "app/book_settings_snapshot.h"

#include <algorithm>
#include <cstring>

namespace mz {
namespace {

namespace s = settings;

constexpr SnapshotField kSoftwareFields[] = {
    {332, s::kWebBackgroundForm, 1},
    {359, s::kHideCatalogueTab, 4},  // the four tabs
    {363, s::kTabsAsButtons, 1},
    {430, s::kToolbarCaptions, 1},
    {437, s::kPositionBarAllLevels, 1},
    {438, s::kCollapseUnread, 1},
    {441, s::kBannerStretch, 1},
    {472, s::kTransitionTarget, 1},
    {476, s::kTransitionEffect, 4},
    {497, s::kFlashBannerHeight, 1},
    {498, s::kSearchSortOptions, 1},
    {500, s::kSearchHitBackground, 4},
    {504, s::kSearchHitText, 4},
    {508, s::kNoReaderInstallPrompt, 1},
    {510, s::kWatermarkBackground, 1},
    {513, s::kVideoInMainWindow, 1},
    {515, s::kToolbarGradient, 1},
    {516, s::kGradientStart, 6},  // start and end, R, G, B each
    {522, s::kGradientKind, 1},
    {528, s::kPageFlipWidth, 4},
    {532, s::kPageFlipHeight, 4},
    {536, s::kPageTurnInterval, 4},
    {540, s::kFullTextSearchDefault, 4},  // the four search options
    {544, s::kFlashBannerWidth, 4},
    {548, s::kNoMenuColouring, 1},
    {554, s::kHidePositionBar, 1},
    {555, s::kPageFlipNoScaling, 1},
    {557, s::kWordEditableInBrowse, 1},
    {564, s::kNoWindowBorder, 1},
    {565, s::kSearchNoPlus, 1},
    {567, s::kTextLeftMargin, 8},  // margins, adjustments, background scaling
    {575, s::kNoRotateIcon, 3},    // rotate icons, picture keys, in-page bookmarks
    {584, s::kNetSearchOff, 1},
    {594, s::kFlashAsPage, 1},
    {598, s::kHidePageJump, 3},  // page-jump box, same selected icon, pinyin default
    {605, s::kMediaExport, 3},   // media export, web page menu, built-in PDF reader
    {609, s::kFlashNextEntry, 1},
};

constexpr SnapshotField kColourFields[] = {
    {196, s::kMainWindowColour, 4},       {200, s::kMenuBackground, 4},
    {204, s::kSelectedMenuBackground, 4}, {208, s::kMenuText, 4},
    {212, s::kSelectedMenuText, 4},       {216, s::kMainButtonColour, 4},
};

constexpr SnapshotField kCatalogueFontFields[] = {
    {260, s::kCatalogueFontSize, 4},
    {264, s::kCatalogueFontColour, 4},
};

// Each field's span must lie inside both records, since memcpy copies the bytes at the given
// offsets as they are.
void Copy(std::span<const SnapshotField> fields, const SettingsRecord& software,
          BookSettingsRecord& book) {
  const std::span<const uint8_t> from = software.bytes();
  const std::span<uint8_t> to = book.mutable_bytes();
  for (const SnapshotField& field : fields) {
    std::memcpy(to.data() + field.book_offset, from.data() + field.settings_offset, field.width);
  }
}

// The reverse of Copy: the book's bytes back into a settings record.
void CopyBack(std::span<const SnapshotField> fields, const BookSettingsRecord& book,
              SettingsRecord& software) {
  const std::span<const uint8_t> from = book.bytes();
  for (const SnapshotField& field : fields) {
    // The settings record is written byte by byte through SetByte, at the same offsets Copy reads
    // from.
    for (size_t i = 0; i < field.width; ++i) {
      software.SetByte(field.settings_offset + i, from[field.book_offset + i]);
    }
  }
}

}  // namespace

// The same table that Copy and CopyBack use, so callers see exactly the snapshot fields.
std::span<const SnapshotField> SoftwareSnapshotFields() {
  return kSoftwareFields;
}
std::span<const SnapshotField> WindowColourFields() {
  return kColourFields;
}

void TakeSoftwareSnapshot(const SettingsRecord& software, BookSettingsRecord& book) {
  Copy(kSoftwareFields, software, book);
  // The floating text goes into the book as its title prefix; AuthorsLook puts it back under the
  // same setting.
  book.set_title_prefix(software.Text(s::kFloatingText));
}

void TakeWindowColours(const SettingsRecord& software, BookSettingsRecord& book) {
  Copy(kColourFields, software, book);
}

void TakeCatalogueFont(const SettingsRecord& software, BookSettingsRecord& book) {
  Copy(kCatalogueFontFields, software, book);
  book.set_catalogue_font_name(software.Text(s::kCatalogueFontName));
}

SettingsRecord AuthorsLook(const SettingsRecord& own, const BookSettingsRecord& book) {
  // Starts from the reader's own settings, so every field outside the three tables and the two
  // texts keeps the reader's value.
  SettingsRecord look = own;
  CopyBack(kSoftwareFields, book, look);
  CopyBack(kColourFields, book, look);
  CopyBack(kCatalogueFontFields, book, look);
  look.SetText(s::kFloatingText, book.title_prefix());
  look.SetText(s::kCatalogueFontName, book.catalogue_font_name());
  return look;
}

void TakeWindowLayout(const WindowLayoutSnapshot& window, BookSettingsRecord& book) {
  book.set_window_left(window.left);
  // A maximised window stores kMaximisedTop in place of its top; left, width and height are stored
  // either way.
  book.set_window_top(window.maximised ? BookSettingsRecord::kMaximisedTop : window.top);
  book.set_window_width(window.width);
  book.set_window_height(window.height);
  book.set_catalogue_panel_width(window.catalogue_panel_width);
  book.set_attachment_panel_height(window.attachment_panel_height);
  // The banner height must fit one byte: 300 is stored as 255 and -5 as 0.
  book.set_banner_height(static_cast<uint8_t>(std::clamp(window.banner_height, 0, 255)));
  book.set_summary_box_height(window.summary_box_height);
}

}  // namespace mz
