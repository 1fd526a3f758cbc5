#include "search/pinyin_initials.h"

#include <array>

#include "search/initials_ranges.h"
#include "search/initials_table.h"

namespace mz::pinyin {
namespace {

// Letter by code for the characters of the table, ' ' for the rest. Built by walking
// the lines in table order; the first line that holds a character decides its letter.
using LetterByCode = std::array<char, 65536>;

LetterByCode BuildLetters() {
  LetterByCode letters;
  letters.fill(' ');
  for (std::string_view line : InitialsLines()) {
    const char letter = line.front();
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      const size_t code = static_cast<uint8_t>(line[i]) * 256u + static_cast<uint8_t>(line[i + 1]);
      if (letters[code] == ' ') {
        letters[code] = letter;
      }
    }
  }
  return letters;
}

const LetterByCode& TableLetters() {
  static const LetterByCode letters = BuildLetters();
  return letters;
}

}  // namespace

char InitialOf(uint8_t lead, uint8_t trail) {
  const uint32_t code = lead * 256u + trail;
  if (const char letter = LevelOneLetter(code); letter != 0) {
    return letter;
  }
  return TableLetters()[code];
}

std::string Initials(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<uint8_t>(gbk[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      continue;
    }
    const uint8_t trail = i + 1 < gbk.size() ? static_cast<uint8_t>(gbk[i + 1]) : 0;
    out.push_back(InitialOf(byte, trail));
    ++i;
  }
  return out;
}

}  // namespace mz::pinyin
