// Length-prefixed text fields of fixed size.
#include "base/short_string.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace mz {
namespace {

// "中文" in GBK; 0xD6D0 and 0xCEC4.
const std::string kZhongWen = "\xD6\xD0\xCE\xC4";

TEST(ShortStringTest, ReadClampsAStoredLengthLargerThanTheField) {
  std::array<uint8_t, 5> field = {200, 'a', 'b', 'c', 'd'};
  EXPECT_EQ(ReadShortString(field), "abcd");
  field[0] = 2;
  EXPECT_EQ(ReadShortString(field), "ab");
  EXPECT_EQ(ReadShortString(std::span<const uint8_t>()), "");
}

TEST(ShortStringTest, WriteCutsAtACharacterBoundaryAndClearsTheRest) {
  std::array<uint8_t, 5> field;
  field.fill(0xEE);
  // Room for 4 bytes: "a" + D6D0 fits, CEC4 would be split, so only 3 bytes go in.
  EXPECT_EQ(WriteShortString(field, "a" + kZhongWen), 3u);
  EXPECT_EQ(field, (std::array<uint8_t, 5>{3, 'a', 0xD6, 0xD0, 0}));
  EXPECT_EQ(ReadShortString(field), "a\xD6\xD0");
}

TEST(ShortStringTest, WideFieldHoldsAtMost255Bytes) {
  std::array<uint8_t, 300> field{};
  EXPECT_EQ(WriteShortString(field, std::string(400, 'x')), 255u);
  EXPECT_EQ(field[0], 255);
  EXPECT_EQ(field[256], 0);
}

}  // namespace
}  // namespace mz
