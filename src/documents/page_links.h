// The links of a web page: every anchor's address as written in the page, with its
// text. Parsed with libxml2's forgiving HTML parser; a page that declares no character
// set is read as GBK, the book's own text encoding.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mz {

struct PageLink {
  std::string text;  // UTF-8, blanks collapsed at the ends
  std::string href;  // UTF-8, as written (not resolved against the page)
  friend bool operator==(const PageLink&, const PageLink&) = default;
};

// The anchors with an href, in document order.
std::vector<PageLink> PageLinksOf(std::string_view html);

}  // namespace mz
