// UTF-8 encoding of single characters: the one encoder the program uses where text is
// built a character at a time (RTF \u escapes and code-page text, HTML entities).
// Whole strings in the national code page go through gbk.h instead.
#pragma once

#include <string>

namespace mz {

// Appends the UTF-8 bytes of `c` to *out. A value that is no character (a surrogate
// half, or beyond U+10FFFF) is appended as U+FFFD, the replacement character, so that
// the text stays valid UTF-8 and the loss stays visible.
void AppendUtf8(char32_t c, std::string* out);

// The UTF-8 bytes of `c`, by the same rule.
std::string Utf8Of(char32_t c);

}  // namespace mz
