// Entry names as the catalogue text stores them: one line each.
#pragma once

#include <string>
#include <string_view>

namespace mz {

// The name with every carriage return and line feed removed, leading and trailing
// blanks (bytes up to 0x20) trimmed, and then a trailing lead byte whose trail byte is
// missing cut off. The name is GBK; CR, LF and blanks are never part of a double-byte
// character, so the byte-wise steps cannot split one.
std::string NormaliseNodeText(std::string_view gbk_name);

}  // namespace mz
