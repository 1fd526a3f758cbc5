// The pinyin initials table for the double-byte characters outside the level-one
// ranges: lines of a letter followed by the GBK characters (two bytes each) whose
// Mandarin reading begins with it, grouped in the order A B C ... T U W X Y Z. Each
// character is in one line at most; a character in none converts to a blank.
//
// The source is generated at build time (tools/pinyin/make_initials_table.cc) from
// the first kMandarin reading of each character in Unihan; only the U line is fixed.
#pragma once

#include <span>
#include <string_view>

namespace mz::pinyin {

std::span<const std::string_view> InitialsLines();

}  // namespace mz::pinyin
