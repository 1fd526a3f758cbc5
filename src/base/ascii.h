// ASCII-only letter case and blanks, byte for byte.
//
// Only the bytes 'A'..'Z' change, so every byte keeps its position. On GBK or UTF-8 text
// a search for a pattern that starts with an ASCII byte below 0x40 (such as '.' or '<')
// and goes on in ASCII can only match whole characters: such a byte is never part of a
// double-byte GBK character nor of a UTF-8 sequence. For letter case of the characters
// themselves, use gbk::ToLower.
#pragma once

#include <string>
#include <string_view>

namespace mz {

inline char AsciiLower(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& byte : lower) {
    byte = AsciiLower(byte);
  }
  return lower;
}

// A blank: a byte up to 0x20 (space and the control characters). Neither byte of a GBK
// double-byte character is one, so trimming blanks never splits a character.
inline bool IsBlankByte(char byte) {
  return static_cast<unsigned char>(byte) <= 0x20;
}

// text without leading and trailing blanks.
inline std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlankByte(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlankByte(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// The value of a hexadecimal digit; -1 for any other byte.
inline int HexDigitValue(char byte) {
  if (byte >= '0' && byte <= '9') {
    return byte - '0';
  }
  if (byte >= 'a' && byte <= 'f') {
    return byte - 'a' + 10;
  }
  if (byte >= 'A' && byte <= 'F') {
    return byte - 'A' + 10;
  }
  return -1;
}

// text with its "%XX" escapes turned into the bytes they stand for; a "%" not followed
// by two hexadecimal digits stays as it is. The bytes are not checked for any encoding.
inline std::string PercentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
        HexDigitValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace mz
