// The charset of a web page, for parsing it: what the page declares near its start,
// and the name the HTML parser is given for it.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// The charset a page declares: a byte-order mark ("UTF-8", "UTF-16LE", "UTF-16BE"),
// else the first "charset=" with a name behind it (of a <meta charset=...> or of an
// http-equiv content type) in the page's head, in lower case ("gb2312", "utf-8").
// The head is read up to "</head>", and at least its first 4096 bytes (a page without
// a head may declare its charset in the body). Empty when it declares none.
std::string DeclaredCharset(std::string_view page);

// The encoding to parse a page in, given the charset it declares: a page that declares
// none is GBK, the code page of the books; GBK and GB2312 (also "x-gbk", in any letter
// case) are read as GB18030, their superset, since pages often mislabel one as the
// other. Any other name is kept.
std::string ParsingCharset(std::string_view declared);

}  // namespace mz
