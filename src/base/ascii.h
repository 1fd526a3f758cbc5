// ASCII-only letter case, byte for byte.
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

}  // namespace mz
