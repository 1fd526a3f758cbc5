/*
 * Checks case-insensitive search in UTF-32 text from a start index, with -1 for no match. Also
 * checks a find session that steps past each match, answers none after the last one and then
 * starts over from position 0.
 */
#include "documents/find_text.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(FindInTextTest, FindsFromAStartIgnoringCase) {
  // Indices count characters: A is at 5, 分 at 9, a at 14 and 。 at 17. A start of -4 searches from
  // 0, and a start of 18, the text's length, finds nothing.
  const std::u32string text = U"天下大势 Abc，分久必合 abc。";
  struct Case {
    std::u32string needle;
    int64_t start;
    int64_t expected;
  } cases[] = {
      {U"abc", 0, 5},  {U"ABC", 6, 14}, {U"分久", -4, 9}, {U"abc", 16, -1},     {U"", 0, -1},
      {U"xyz", 0, -1}, {U"。", 17, 17}, {U"。", 18, -1},  {U"合 abc。", 0, 12},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindInText(text, c.needle, c.start), c.expected);
  }
}

TEST(FindInTextTest, FindsAMatchAcrossWhatWouldBeAWindowBoundary) {
  std::u32string text(10238, U'字');
  text += U"目标";
  EXPECT_EQ(FindInText(text, U"字目标", 0), 10237);
}

TEST(FindSessionTest, MovesPastEachMatchAndStartsOverAtTheEnd) {
  FindSession session;
  const std::u32string text = U"ab ab";
  auto first = session.FindNext(text, U"AB");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->position, 0);
  auto second = session.FindNext(text, U"AB");
  ASSERT_TRUE(second);
  EXPECT_EQ(second->position, 3);
  EXPECT_FALSE(session.FindNext(text, U"AB"));
  EXPECT_EQ(session.position(), 0);
  EXPECT_EQ(session.FindNext(text, U"AB")->position, 0) << "starts again from the top";
}

}  // namespace
}  // namespace mz
