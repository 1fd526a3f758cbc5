// Little-endian fixed-width fields.
#include "base/coding.h"

#include <gtest/gtest.h>

#include <array>

namespace mz {
namespace {

// Checks that the fixed-width Put and Get helpers store the least significant byte first at the
// given offset. For example, 0x04030201 at offset 1 puts 0x01 in byte 1 and 0x04 in byte 4, and a
// double's most significant byte lands last.
TEST(CodingTest, FieldsAreLittleEndian) {
  std::array<uint8_t, 16> buffer{};
  PutU32(buffer, 1, 0x04030201);
  PutI32(buffer, 8, -1);
  PutU16(buffer, 12, 0xBEEF);
  EXPECT_EQ(buffer[1], 0x01);
  EXPECT_EQ(buffer[4], 0x04);
  EXPECT_EQ(GetU32(buffer, 1), 0x04030201u);
  EXPECT_EQ(GetI32(buffer, 8), -1);
  EXPECT_EQ(buffer[12], 0xEF);
  EXPECT_EQ(GetU16(buffer, 12), 0xBEEF);
  std::array<uint8_t, 8> real{};
  PutF64(real, 0, 1.5);
  EXPECT_EQ(GetF64(real, 0), 1.5);
  EXPECT_EQ(real[7], 0x3F);
}

}  // namespace
}  // namespace mz
