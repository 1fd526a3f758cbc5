// The plain text of documents: what search, the plain-text copies, the text export and
// `mzs text` read.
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

// The text of a web page in UTF-8, by a simple tag stripper: the contents of <script>,
// <style> and comments are dropped, block tags (p, div, br, li, tr, h1..h6, ...) end a
// line, other tags vanish, runs of blanks shrink to one, the usual character entities
// and numeric ones are decoded. The page is taken to be GBK unless it declares UTF-8
// (a charset of utf-8 in its head, or a UTF-8 byte-order mark).
std::string PlainTextOfPage(std::string_view page);

}  // namespace mz
