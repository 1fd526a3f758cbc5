// The UTF-8 encoder, checked against ICU's over every code point.
#include "base/utf8.h"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

#include <string>

namespace mz {
namespace {

// Reference encoding: ICU builds a one-code-point string and converts it to UTF-8.
std::string IcuUtf8(char32_t c) {
  std::string bytes;
  icu::UnicodeString(static_cast<UChar32>(c)).toUTF8String(bytes);
  return bytes;
}

TEST(Utf8Test, EncodesEveryCharacterAsIcuDoes) {
  // This covers every code point up to 0x10FFFF. The surrogate block is skipped here and checked
  // against the replacement character in the next test.
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) {
      continue;
    }
    // ASSERT stops at the first mismatch rather than reporting up to a million of them.
    ASSERT_EQ(Utf8Of(c), IcuUtf8(c)) << std::hex << static_cast<uint32_t>(c);
  }
}

TEST(Utf8Test, WhatIsNoCharacterBecomesTheReplacementCharacter) {
  const std::string replacement = "\xEF\xBF\xBD";
  for (char32_t c : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}, char32_t{0xDFFF},
                     char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
    EXPECT_EQ(Utf8Of(c), replacement) << std::hex << static_cast<uint32_t>(c);
  }
  std::string text = "a";
  AppendUtf8(0x4E2D, &text);
  AppendUtf8(0xD800, &text);
  EXPECT_EQ(text, "a\xE4\xB8\xAD" + replacement) << "appends, keeping what was there";
}

}  // namespace
}  // namespace mz
