// The plain text of rich-text documents: what search, the plain-text copies, the text
// export and `mzs text` read (the text of a web page: documents/page_text.h).
#pragma once

#include <string>
#include <string_view>

#include "documents/rich_text.h"

namespace mz {

// The text of a rich-text document in GBK, one paragraph per line, lines separated by
// CR LF (no line end after the last). Line breaks and page breaks inside a paragraph
// also end a line; tabs stay; pictures leave nothing. A character GBK cannot hold
// becomes '?'.
std::string PlainTextOfRichText(const rich::RichText& text);

// The same text in UTF-8 with LF line ends, every character kept.
std::string PlainTextOfRichTextUtf8(const rich::RichText& text);

// A document holding `utf8` as plain text: one paragraph per line (LF or CR LF), in the
// default format.
rich::RichText RichTextOfPlainText(std::string_view utf8);

}  // namespace mz
