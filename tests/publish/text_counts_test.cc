/*
 * Tests the text statistics: summing the numbers typed in a text, and counting its characters as
 * UTF-16 units.
 */
#include "publish/text_counts.h"

#include <gtest/gtest.h>

namespace mz {
namespace {

TEST(SumOfNumbers, FollowsSignsAndPointsAsTheyAreTyped) {
  const struct {
    std::u16string text;
    double sum;
    size_t count;
    double average;
  } cases[] = {
      {u"5-3", 2, 2, 1},        {u"5 -3", 2, 2, 1},
      {u"1.5.2", 3.5, 2, 1.75}, {u"收入 +10，支出 -4", 6, 2, 3},
      {u"1/3/3", 7, 3, 2.33},   {u"没有数字", 0, 0, 0},
      {u"- + .", 0, 0, 0},      {u"12", 12, 1, 12},
  };
  for (const auto& c : cases) {
    const NumberSum sum = SumOfNumbers(c.text);
    EXPECT_DOUBLE_EQ(sum.sum, c.sum);
    EXPECT_EQ(sum.count, c.count);
    // The average is kept to two decimal places, so "1/3/3" gives 7 over 3, expected as 2.33;
    // "1.5.2" reads as 1.5 and 2.
    EXPECT_DOUBLE_EQ(sum.average, c.average);
  }
}

TEST(CharacterCount, CountsUtf16Units) {
  EXPECT_EQ(CharacterCount("中文ab"), 4u);
  EXPECT_EQ(CharacterCount("\xF0\x9F\x98\x80"), 2u);  // outside the basic plane
  EXPECT_EQ(CharacterCount(""), 0u);
}

}  // namespace
}  // namespace mz
