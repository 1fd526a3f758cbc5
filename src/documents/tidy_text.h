// Tidying pasted text: hard line breaks inside sentences and stray spaces are removed,
// the title line and paragraph breaks after sentence ends are kept, runs of empty lines
// shrink to one.
#pragma once

#include <string>
#include <string_view>

#include "documents/rich_text.h"

namespace mz {

// The tidied form of a document's text (GBK, lines ended by CR LF).
//
// The text is read as tokens: a double-byte character, a line break (CR with the byte
// after it) or a single byte. A space is " " or the full-width "　"; a terminal is one
// of "。", "？", "!", "；", "：". Up to the first line break after the first double-byte
// character (the title line) only leading breaks and spaces, and spaces after a
// double-byte character or a space, are dropped. After it, a line break following a
// double-byte character or "," joins the lines (unless the next line starts with an
// ASCII space), a break after a terminal or a single-byte character stays, runs of
// empty lines shrink to one empty line, and a space survives only as the first one after
// a single-byte character or a terminal.
std::string TidyText(std::string_view gbk);

// A rich-text document tidied: its text reflowed by TidyText, one paragraph per line in
// the default format (tidying drops the formatting, as it works on the plain text).
rich::RichText TidyDocument(const rich::RichText& text);

}  // namespace mz
