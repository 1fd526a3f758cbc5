// The finishing steps every published page gets (help-file topics and web-site pages):
// the author's snippets, the entry's caption as the page title, the book's background
// picture and the page effect.
//
// Pages are GBK byte strings; tags are found in any letter case by their ASCII bytes,
// which a GBK character never holds as its second byte, so the rest of the page keeps
// its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/book_settings_record.h"

namespace mz {

struct PageLook {
  // HTML (GBK) inserted after the opening body tag, before "</body>" and before
  // "</head>"; an empty one inserts nothing.
  std::array<std::string, 3> snippets;
  // The background picture's address as the page must write it (relative to the page);
  // empty: no background.
  std::string background;
  // The background stays put while the page scrolls.
  bool fixed_background = false;
  // The transition played when the page opens and closes; none: no effect.
  std::optional<int32_t> transition;
};

// The transition the book's settings give published pages: their effect number when the
// page effect applies to web pages (target 2 or 3), else none.
std::optional<int32_t> PublishedTransition(const BookSettingsRecord& settings);

// The page with the snippets inserted, its <title> holding `caption` (GBK, escaped; a
// page without a title gets one before "</head>"), and the background applied: a
// page without a body tag gets one after "</head>"; a body tag without a background
// attribute gets one; an existing background attribute is kept only when
// `keep_background` says its file exists. With a transition, the page-enter and
// page-exit effects are added before "</head>".
std::string FinishPage(std::string page, std::string_view caption, const PageLook& look,
                       bool keep_background = false);

}  // namespace mz
