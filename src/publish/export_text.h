// Text files written by the exports: GBK with CR LF line ends (the book's own code
// page, what readers on other systems expect) or UTF-8 with LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mz {

enum class TextEncoding {
  kGbk,
  kUtf8,
};

// "gbk" or "utf-8" (also "utf8"), any letter case; none for anything else.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

// The line end of a file in this encoding.
std::string_view LineEnd(TextEncoding encoding);

// UTF-8 text with LF line ends as the bytes of a file in `encoding`: for GBK every LF
// becomes CR LF and a character GBK cannot hold becomes '?'; UTF-8 stays as it is.
std::string TextFileBytes(std::string_view utf8, TextEncoding encoding);

}  // namespace mz
