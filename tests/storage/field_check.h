// Checks that a record accessor writes exactly the bytes of its field.
//
// A case sets one field of a record whose every byte holds a fill pattern, then
// expects the field's bytes at its offset, every other byte unchanged, and the getter
// to read the value back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace mz::testing {

inline constexpr uint8_t kFillByte = 0xA5;

template <typename Record>
struct FieldCase {
  const char* field;
  size_t offset;
  std::vector<uint8_t> expected;  // the bytes from offset on after the set
  std::function<void(Record&)> set;
  std::function<bool(const Record&)> reads_back;
};

// The bytes of a short string field of the given width holding text.
inline std::vector<uint8_t> ShortStringBytes(std::string_view text, size_t width) {
  std::vector<uint8_t> bytes(width, 0);
  bytes[0] = static_cast<uint8_t>(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[1 + i] = static_cast<uint8_t>(text[i]);
  }
  return bytes;
}

template <typename Record>
Record FilledRecord() {
  Record record;
  for (uint8_t& byte : record.mutable_bytes()) {
    byte = kFillByte;
  }
  return record;
}

template <typename Record>
void CheckField(const FieldCase<Record>& field_case) {
  SCOPED_TRACE(field_case.field);
  Record record = FilledRecord<Record>();
  field_case.set(record);
  const auto bytes = record.bytes();
  const size_t end = field_case.offset + field_case.expected.size();
  ASSERT_LE(end, bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i >= field_case.offset && i < end) {
      EXPECT_EQ(bytes[i], field_case.expected[i - field_case.offset]) << "field byte " << i;
    } else {
      EXPECT_EQ(bytes[i], kFillByte) << "byte " << i << " outside the field changed";
    }
  }
  EXPECT_TRUE(field_case.reads_back(record)) << "getter does not read the value back";
}

// `count` bytes counting up from `first`: distinct values that show where each landed.
inline std::vector<uint8_t> Sequence(size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<uint8_t>(first + i);
  }
  return bytes;
}

}  // namespace mz::testing
