/*
 * Encodes one code point as one to four UTF-8 bytes; Utf8Of is AppendUtf8 into a fresh string.
 */
#include "base/utf8.h"

namespace mz {

void AppendUtf8(char32_t c, std::string* out) {
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    c = 0xFFFD;
  }
  // The value's range picks the byte count. U+4E2D is below 0x10000, so it takes three bytes: E4
  // (the top four bits after 0xE0), then B8 and AD (two six-bit groups after 0x80).
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

std::string Utf8Of(char32_t c) {
  std::string bytes;
  AppendUtf8(c, &bytes);
  return bytes;
}

}  // namespace mz
