// The visible text of a web page, for plain-text copies and search: the page is parsed
// by libxml2's HTML parser in the charset it declares (a <meta> charset or
// http-equiv content type, or a byte-order mark); a page that declares none is read as
// GBK, the code page of the books. Scripts, styles, comments and the head are dropped;
// block elements (p, div, br, li, tr, h1..h6, ...) end a line; runs of blanks inside a
// line shrink to one; blank lines go.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// The text in UTF-8, one line per block, lines ended by LF.
std::string PageText(std::string_view page);

}  // namespace mz
