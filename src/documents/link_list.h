// The link list of a rich-text document: the targets of its hyperlinks.
//
// In a stored rich-text entry a hyperlink is a run of text in one of the reserved link
// colours; its target is kept apart, in the entry's link data, as a list of records
//   "??link!!" + link text + "!@" + target length as three digits + target + "!!end??"
// with nothing between records. Texts and targets are GBK. A link whose text has no
// record uses its own text as target. A document with links but no record stores the
// placeholder "Haslink", so that its link data is not empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "documents/rich_text.h"

namespace mz {

struct LinkRecord {
  std::string text;    // GBK
  std::string target;  // GBK
};

// The placeholder of a document whose links all point at their own text.
inline constexpr std::string_view kLinkListPlaceholder = "Haslink";

// The longest target a record can hold: its length has three digits.
inline constexpr size_t kMaxLinkTarget = 999;

// The stored form of `records`. Records whose target does not fit three digits are left
// out (they could not be read back).
std::string FormatLinkList(const std::vector<LinkRecord>& records);

// The records of a stored list; anything that is not a whole record (the placeholder,
// damage) is skipped.
std::vector<LinkRecord> ParseLinkList(std::string_view list);

// The target stored for `text`, or `text` itself when no record names it.
std::string LinkTarget(const std::vector<LinkRecord>& records, std::string_view text);

// The link list of a document: one record per hyperlink (a stretch of neighbouring runs
// with one target) whose target differs from its text, in document order, each text
// once. Empty for a document without links; the placeholder when every link points at
// its own text.
std::string LinkListOf(const rich::RichText& text);

// Gives every run in a reserved link colour (entry, internet or file link) that has no
// target the target the list holds for its link text: the neighbouring runs of the same
// colour together, within one paragraph.
void ApplyLinkList(std::string_view list, rich::RichText* text);

}  // namespace mz
