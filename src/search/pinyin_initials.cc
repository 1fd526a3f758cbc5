#include "search/pinyin_initials.h"

#include <array>

#include "search/initials_ranges.h"
#include "search/initials_table.h"

namespace mz::pinyin {
namespace {

// Letter by code for every double-byte code: the range's letter inside the level-one
// ranges; elsewhere the letter of the first table line (in table order) holding the
// character; ' ' for the rest. One lookup then answers every character.
using LetterByCode = std::array<char, 65536>;

LetterByCode BuildLetters() {
  LetterByCode letters;
  letters.fill(' ');
  for (const LevelOneRange& range : kLevelOneRanges) {
    for (uint32_t code = range.first; code <= range.last; ++code) {
      letters[code] = range.letter;
    }
  }
  for (std::string_view line : InitialsLines()) {
    const char letter = line.front();
    for (size_t i = 1; i + 1 < line.size(); i += 2) {
      const size_t code = static_cast<uint8_t>(line[i]) * 256u + static_cast<uint8_t>(line[i + 1]);
      if (letters[code] == ' ' && !InLevelOneRange(static_cast<uint32_t>(code))) {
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
  return TableLetters()[lead * 256u + trail];
}

void AppendInitials(std::string_view gbk, std::string* out) {
  const LetterByCode& letters = TableLetters();
  out->reserve(out->size() + gbk.size());
  for (size_t i = 0; i < gbk.size(); ++i) {
    const auto byte = static_cast<uint8_t>(gbk[i]);
    if (byte < 0x80) {
      out->push_back(static_cast<char>(byte));
      continue;
    }
    const uint8_t trail = i + 1 < gbk.size() ? static_cast<uint8_t>(gbk[i + 1]) : 0;
    out->push_back(letters[byte * 256u + trail]);
    ++i;
  }
}

std::string Initials(std::string_view gbk) {
  std::string out;
  AppendInitials(gbk, &out);
  return out;
}

}  // namespace mz::pinyin
