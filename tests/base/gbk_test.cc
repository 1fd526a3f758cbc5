// GBK conversions, character-aware cutting and case.
#include "base/gbk.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

// "中文" in GBK; 0xD6D0 and 0xCEC4.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";

TEST(GbkTest, RoundTripsChineseAndLatin) {
  auto utf8 = gbk::ToUtf8("A" + kZhongWen + "z");
  ASSERT_TRUE(utf8.ok()) << utf8.status().message();
  EXPECT_EQ(*utf8, "A中文z");
  auto back = gbk::FromUtf8(*utf8);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, "A" + kZhongWen + "z");
}

TEST(GbkTest, ReportsInvalidSequenceWithItsOffset) {
  // 0x81 followed by 0x20 is not a character; the error names offset 3.
  auto utf8 = gbk::ToUtf8("abc\x81 def");
  ASSERT_FALSE(utf8.ok());
  EXPECT_NE(utf8.status().message().find("3"), std::string::npos);
  EXPECT_FALSE(gbk::ToUtf8("ab\x81").ok()) << "a truncated pair is invalid too";
}

TEST(GbkTest, LossyDecodingMarksWhatItCouldNotRead) {
  EXPECT_EQ(gbk::ToUtf8Lossy("a\x81 " + kZhongWen), "a\xEF\xBF\xBD 中文");
}

TEST(GbkTest, EncodingRefusesCharactersOutsideGbk) {
  EXPECT_FALSE(gbk::FromUtf8("😀").ok());
  EXPECT_FALSE(gbk::FromUtf8("\xC3\x28").ok()) << "invalid UTF-8";
  auto local = local_text::FromUtf8(
      "😀"
      "中文");
  ASSERT_TRUE(local.ok()) << "GB18030 holds every character";
  EXPECT_EQ(local->substr(4), kZhongWen) << "and is byte-for-byte GBK for GBK text";
  EXPECT_EQ(*local_text::ToUtf8(*local), "😀中文");
}

TEST(GbkTest, CutsOnlyAtCharacterBoundaries) {
  const std::string text = "a" + kZhongWen + "b";  // a | D6D0 | CEC4 | b
  struct Case {
    size_t max;
    size_t expected;
  } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {100, 6}};
  for (const Case& c : cases) {
    EXPECT_EQ(gbk::BoundaryAtOrBefore(text, c.max), c.expected) << "max " << c.max;
  }
  // A trail byte that looks like a lead byte must not shift the walk: 0xB0B0 0xB0B0.
  EXPECT_EQ(gbk::CutAtBoundary("\xB0\xB0\xB0\xB0", 3), "\xB0\xB0");
}

TEST(GbkTest, DropsOnlyADanglingLeadByte) {
  struct Case {
    std::string in;
    std::string out;
  } cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"ab\xD6", "ab"},
      {kZhongWen, kZhongWen},
      {kZhongWen + "\xD6", kZhongWen},
      {"\xB0\xB0\xB0", "\xB0\xB0"},  // second B0 is a trail, third is dangling
      {"\xB0\xB0", "\xB0\xB0"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbk::DropDanglingLeadByte(c.in), c.out);
  }
}

TEST(GbkTest, CaseMappingWorksOnCharactersNotBytes) {
  // 0x835A is a character whose trail byte is ASCII 'Z'; it must not become 0x837A.
  const std::string tricky = "\x83\x5A";
  EXPECT_EQ(gbk::ToLower("AbC" + tricky), "abc" + tricky);
  // Full-width Latin capital A (A3C1) lowers to full-width a (A3E1).
  EXPECT_EQ(gbk::ToLower("\xA3\xC1"), "\xA3\xE1");
  EXPECT_EQ(gbk::ToUpper("x" + kZhongWen), "X" + kZhongWen);
  EXPECT_EQ(gbk::ToLower("A\x81 B"), "a\x81 b") << "invalid bytes are kept";
}

TEST(GbkTest, ContainsIgnoreCaseNeverMatchesAcrossCharacters) {
  EXPECT_TRUE(gbk::ContainsIgnoreCase("Hello " + kZhongWen, "HELLO"));
  EXPECT_TRUE(gbk::ContainsIgnoreCase("x" + kZhongWen + "y", kZhongWen));
  EXPECT_TRUE(gbk::ContainsIgnoreCase("abc", ""));
  // D0CE is the tail of D6D0 + head of CEC4; it is a character of its own but does
  // not occur in the text.
  EXPECT_FALSE(gbk::ContainsIgnoreCase(kZhongWen, "\xD0\xCE"));
  EXPECT_TRUE(gbk::EqualsIgnoreCase("Ab" + kZhongWen, "aB" + kZhongWen));
}

}  // namespace
}  // namespace mz
