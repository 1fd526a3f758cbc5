/*
 * Tests keyword parsing and matching. SplitSearchTerms cuts a GBK keyword into upper-cased terms
 * at plus signs, and QualifiesForPinyin and IsChineseKeyword classify keywords. KeywordMatcher
 * checks a text for the terms, ignoring letter case, matching only on whole characters and, when
 * asked, on pinyin initials.
 */
#include "search/search_terms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;
using Terms = std::vector<std::string>;

TEST(SearchTerms, CutAtPlusSigns) {
  struct Case {
    std::string keyword;
    bool plus_splits;
    Terms terms;
  };
  // ASCII letters are upper-cased and outer blanks trimmed. Plus signs at the start or end, or in
  // runs, never make empty terms. A full-width plus splits only when the keyword has no ASCII
  // plus, and after nine cuts the rest stays as the tenth term.
  const std::vector<Case> cases = {
      {"天+地", true, {Gbk("天"), Gbk("地")}},
      {"a+b+c", true, {"A", "B", "C"}},
      {"A++", true, {"A+"}},
      {"A+", true, {"A+"}},
      {"A++", false, {"A++"}},
      {"a+b", false, {"A+B"}},
      {"+A", true, {"+A"}},
      {"++a+b", true, {"++A", "B"}},
      {"A+++B", true, {"A++", "B"}},
      {"  x  ", true, {"X"}},
      {"", true, {}},
      {"   ", true, {}},
      {"a＋b", true, {"A", "B"}},
      {"a＋b+c", true, {Gbk("A＋B"), "C"}},
      {"1+2+3+4+5+6+7+8+9+10+11+12",
       true,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10+11+12"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitSearchTerms(Gbk(c.keyword), c.plus_splits), c.terms) << c.keyword;
  }
}

TEST(SearchTerms, PinyinEligibilityAndChineseKeywords) {
  // Letters, digits and { qualify; a blank, a plus, a double-byte character or an empty keyword
  // does not.
  EXPECT_TRUE(QualifiesForPinyin("zgd"));
  EXPECT_TRUE(QualifiesForPinyin("ZGDT09{"));
  EXPECT_FALSE(QualifiesForPinyin("zg d"));
  EXPECT_FALSE(QualifiesForPinyin("a+b"));
  EXPECT_FALSE(QualifiesForPinyin(Gbk("中")));
  EXPECT_FALSE(QualifiesForPinyin(""));
  // One double-byte character anywhere makes a keyword Chinese.
  EXPECT_TRUE(IsChineseKeyword(Gbk("a中")));
  EXPECT_FALSE(IsChineseKeyword("abc"));
}

TEST(KeywordMatcher, EveryTermMustOccurInAnyOrder) {
  const KeywordMatcher matcher(Gbk("天+地"), true, false);
  // Both terms must occur, and an empty text matches nothing.
  EXPECT_TRUE(matcher.Matches(Gbk("地在下，天在上")));
  EXPECT_FALSE(matcher.Matches(Gbk("只有天")));
  EXPECT_FALSE(matcher.Matches(""));
}

TEST(KeywordMatcher, IgnoresLetterCaseIncludingFullWidthGreekAndCyrillic) {
  EXPECT_TRUE(KeywordMatcher("abc", true, false).Matches("xxABCxx"));
  EXPECT_TRUE(KeywordMatcher("ABC", true, false).Matches("xxabcxx"));
  EXPECT_TRUE(KeywordMatcher(Gbk("ａｂ"), true, false).Matches(Gbk("在ＡＢ里")));
  // Greek and Cyrillic capitals in GBK also match their small letters.
  EXPECT_TRUE(KeywordMatcher(Gbk("α"), true, false).Matches(Gbk("Α")));
  EXPECT_TRUE(KeywordMatcher(Gbk("д"), true, false).Matches(Gbk("Д")));
  EXPECT_FALSE(KeywordMatcher("abd", true, false).Matches("abc"));
}

TEST(KeywordMatcher, MatchesOnlyAtCharacterBoundaries) {
  // B0D6 D0A1: the bytes D6 D0 of 中 straddle two characters.
  const std::string straddling = "\xB0\xD6\xD0\xA1";
  // The bytes of 中 appear from offset 1 across two characters, so they do not count; a real 中
  // later does.
  EXPECT_FALSE(KeywordMatcher(Gbk("中"), true, false).Matches(straddling));
  EXPECT_TRUE(KeywordMatcher(Gbk("中"), true, false).Matches(straddling + Gbk("中")));
  // A trail byte that looks like a letter: 0x81 0x61 is one character, not "a".
  EXPECT_FALSE(KeywordMatcher("a", true, false).Matches("\x81\x61"));
}

TEST(KeywordMatcher, PinyinInitialsStandInWhenTheKeywordQualifies) {
  const std::string name = Gbk("中国地图");
  EXPECT_TRUE(KeywordMatcher("zgd", true, true).Matches(name));
  EXPECT_TRUE(KeywordMatcher("ZGDT", true, true).Matches(name));
  EXPECT_FALSE(KeywordMatcher("zgd", true, false).Matches(name));
  EXPECT_FALSE(KeywordMatcher("zgx", true, true).Matches(name));
  EXPECT_FALSE(KeywordMatcher("z g", true, true).Matches(name));  // blank: not eligible
  // The whole keyword must be in the initials, not each term.
  EXPECT_FALSE(KeywordMatcher("zg+dt", true, true).Matches(name));
}

TEST(KeywordMatcher, FirstTermOffsetPointsAtTheMatch) {
  const std::string text = Gbk("前言中国地图");
  // 前, 言 and 中 take two bytes each, so 国 starts at byte 6; the pinyin match gd starts at initial
  // 3, which maps to that same byte.
  EXPECT_EQ(KeywordMatcher(Gbk("国"), true, false).FirstTermOffset(text), 6u);
  EXPECT_EQ(KeywordMatcher("gd", true, true).FirstTermOffset(text), 6u);
  EXPECT_EQ(KeywordMatcher("xyz", true, true).FirstTermOffset(text), std::string::npos);
}

// "+" means AND by default; with the AND tick box off any term is enough, and the
// match is marked at the first term that occurs.
TEST(KeywordMatcher, TermsJoinedByAllOrByAny) {
  struct Case {
    const char* keyword;
    TermJoin join;
    const char* text;
    bool matches;
    size_t offset;  // of the marked term; npos: none
  };
  const size_t none = std::string::npos;
  // With kAny the offset is that of the first term found in the text: 地 in 只有地 is at byte 4, after
  // two two-byte characters.
  const Case cases[] = {
      {"天+地", TermJoin::kAll, "天在上地在下", true, 0},
      {"天+地", TermJoin::kAll, "只有地", false, none},
      {"天+地", TermJoin::kAny, "只有地", true, 4},
      {"天+地", TermJoin::kAny, "人", false, none},
      {"ab+cd", TermJoin::kAny, "xxCDxx", true, 2},  // letter case still ignored
      {"天", TermJoin::kAny, "天", true, 0},         // one term: the same either way
  };
  for (const Case& c : cases) {
    const KeywordMatcher matcher(Gbk(c.keyword), true, false, c.join);
    const std::string text = Gbk(c.text);
    EXPECT_EQ(matcher.Matches(text), c.matches) << c.keyword << " in " << c.text;
    if (c.matches) {
      EXPECT_EQ(matcher.FirstTermOffset(text), c.offset) << c.keyword << " in " << c.text;
    }
  }
}

}  // namespace
}  // namespace mz
