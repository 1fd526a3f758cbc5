// Pinyin initials: the first letters of the Mandarin readings of a GBK text, as readers
// type them to look up Chinese names ("ZGDT" for 中国地图).
//
// Safe to call from several threads: the lookup table is built once, on first use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mz::pinyin {

// The initial of the double-byte character lead, trail: an upper-case letter from the
// level-one ranges or the initials table, or ' ' when the character is in neither.
char InitialOf(uint8_t lead, uint8_t trail);

// The initials of a GBK text: bytes below 0x80 are copied unchanged (digits, Latin
// letters, blanks and punctuation keep their case); a byte of 0x80 or above is taken
// with the byte after it as one character and gives its initial. A lone lead byte at
// the end is taken with an empty (zero) second byte. The result is not upper-cased.
std::string Initials(std::string_view gbk);
// The same, appended to *out (for callers that reuse one buffer).
void AppendInitials(std::string_view gbk, std::string* out);

}  // namespace mz::pinyin
