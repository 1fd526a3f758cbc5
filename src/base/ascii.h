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

}  // namespace mz
