// The pages of the page-flip view: which entries of the open book can be shown as
// pages, on which side each falls, and whether a book has enough of them for a
// preview. No pictures here: the view renders the pages it reaches.
//
// A showable entry is, in this order of tests: a web page (kind 10) with a page
// picture longer than 10 bytes; a rich-text entry with more than 20 bytes of stored
// data; a JPEG, GIF, TIFF or BMP picture with at least 11 bytes. Entries behind an
// entry password are left out, and so, while the book's reading password has not been
// given, are the entries that need it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/workbench.h"
#include "storage/entry_record.h"

namespace mz {

inline constexpr std::string_view kTooFewFlipPagesMessage =
    "翻页只支持图片及文本格式!\r\n再添加些翻页的图片或文本，翻页不支持word格式，请转换成文本";

// The preview needs at least this many countable pages.
inline constexpr size_t kFewestFlipPages = 5;

enum class FlipSide : uint8_t {
  kLeft = 1,
  kRight = 2,
  kSpread = 3,  // a full-page entry on a left position: both pages
};

enum class FlipPageKind : uint8_t { kPagePicture, kText, kPicture };

struct FlipPage {
  size_t index = 0;  // entry index
  FlipSide side = FlipSide::kLeft;
  FlipPageKind kind = FlipPageKind::kPicture;
};

// What kind of page the entry gives, or none when it is not showable (the record alone
// decides; the password rules are the page list's).
std::optional<FlipPageKind> FlipPageKindOf(const EntryRecord& record);

// The page list of the open book's visible catalogue. Sides run left, right, left...
// from a left page; a full-page entry (page-flip mode 2) that falls on a left position
// takes the whole spread and the next entry starts on a left page again. The default
// mode counts as half page.
std::vector<FlipPage> BuildFlipPages(const Workbench& workbench);

// Whether the book has kFewestFlipPages countable pages: a rich-text entry of more than
// 30 bytes counts as enough by itself; a stored web page with a page picture of at
// least 11 bytes and a JPEG, GIF or BMP picture of at least 11 bytes count one each.
bool HasEnoughFlipPages(const Catalogue& catalogue);

}  // namespace mz
