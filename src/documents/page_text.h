// The text of a web page: its body's visible text. The one rule for plain-text copies,
// search, the text export, conversions to text and `mzs text`. The page is parsed by
// libxml2's HTML parser in the charset it declares (documents/page_charset.h; a page
// that declares none is GBK, the code page of the books). Scripts, styles, comments
// and the head with its title are dropped;
// block elements (p, div, br, li, tr, h1..h6, ...) end a line; runs of blanks (no-break spaces
// among them) inside a line shrink to one; blank lines go.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// The text in UTF-8, one line per block, lines ended by LF.
std::string PageText(std::string_view page);

}  // namespace mz
