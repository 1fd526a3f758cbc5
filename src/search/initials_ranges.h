// The level-one ranges of GB2312: its first-level characters are ordered by pinyin, so
// the initial of a code inside a range follows from the range alone. A code is
// lead byte * 256 + trail byte. Codes whose trail byte is below 0xA1 (GBK extension
// characters sharing a lead byte) take their range's letter like all others.
//
// The X range stops at 53640: the codes 53641..53688 (24 level-one X characters and
// the extension characters before them) are answered by the initials table instead.
#pragma once

#include <array>
#include <cstdint>

namespace mz::pinyin {

struct LevelOneRange {
  char letter;
  uint16_t first;  // inclusive
  uint16_t last;   // inclusive
};

inline constexpr std::array<LevelOneRange, 23> kLevelOneRanges = {{
    {'A', 45217, 45252}, {'B', 45253, 45760}, {'C', 45761, 46317}, {'D', 46318, 46825},
    {'E', 46826, 47009}, {'F', 47010, 47296}, {'G', 47297, 47613}, {'H', 47614, 48118},
    {'J', 48119, 49061}, {'K', 49062, 49323}, {'L', 49324, 49895}, {'M', 49896, 50370},
    {'N', 50371, 50613}, {'O', 50614, 50621}, {'P', 50622, 50905}, {'Q', 50906, 51386},
    {'R', 51387, 51445}, {'S', 51446, 52217}, {'T', 52218, 52697}, {'W', 52698, 52979},
    {'X', 52980, 53640}, {'Y', 53689, 54480}, {'Z', 54481, 55289},
}};

// The letter of `code` by the ranges; 0 when it lies in none.
constexpr char LevelOneLetter(uint32_t code) {
  if (code < kLevelOneRanges.front().first || code > kLevelOneRanges.back().last) {
    return 0;
  }
  for (const LevelOneRange& range : kLevelOneRanges) {
    if (code <= range.last) {
      return code >= range.first ? range.letter : 0;
    }
  }
  return 0;
}

constexpr bool InLevelOneRange(uint32_t code) {
  return LevelOneLetter(code) != 0;
}

}  // namespace mz::pinyin
