// The hyperlinks of a rich-text document, told apart by their reserved colours.
//
//   (3, 3, 253) entry link       target: entry id, optionally " ##" + jump keyword
//   (3, 4, 252) internet link    target: the address
//   (3, 5, 250) outside file     target: the path, optionally "##3" (play it here)
//   (2, 3, 253) annotation       the link text is the annotation's name
// A link is a stretch of neighbouring runs of one reserved colour within a paragraph
// (and, for links with targets, one target). Its target is the one the link list gave
// it (documents/link_list.h), else its own text.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "documents/rich_text.h"

namespace mz {

enum class RichLinkType { kEntry, kInternet, kOutsideFile, kAnnotation };

// The link type a text colour marks; none for an ordinary colour.
std::optional<RichLinkType> RichLinkTypeOfColour(const rich::Colour& colour);

// The reserved colour of a link type.
rich::Colour ColourOfRichLinkType(RichLinkType type);

struct RichTextLink {
  RichLinkType type = RichLinkType::kEntry;
  std::string text;    // UTF-8
  std::string target;  // UTF-8; the text itself when the link list gave none
  friend bool operator==(const RichTextLink&, const RichTextLink&) = default;
};

// The document's links in document order.
std::vector<RichTextLink> RichTextLinksOf(const rich::RichText& text);

}  // namespace mz
