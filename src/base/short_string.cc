/*
 * Reads and writes length-prefixed GBK fields, cutting text at a GBK character boundary so that no
 * two-byte character is split.
 */
#include "base/short_string.h"

#include <algorithm>
#include <cstring>

#include "base/gbk.h"

namespace mz {

std::string ReadShortString(std::span<const uint8_t> field) {
  if (field.empty()) {
    return {};
  }
  const size_t length = std::min<size_t>(field[0], field.size() - 1);
  return std::string(reinterpret_cast<const char*>(field.data() + 1), length);
}

size_t WriteShortString(std::span<uint8_t> field, std::string_view gbk) {
  if (field.empty()) {
    return 0;
  }
  // A 300-byte field still holds at most 255 text bytes, the most its length byte can count; the
  // rest is zero-filled.
  const size_t capacity = std::min<size_t>(field.size() - 1, 255);
  const std::string_view text = gbk::CutAtBoundary(gbk, capacity);
  field[0] = static_cast<uint8_t>(text.size());
  std::memcpy(field.data() + 1, text.data(), text.size());
  std::fill(field.begin() + 1 + static_cast<std::ptrdiff_t>(text.size()), field.end(), 0);
  return text.size();
}

}  // namespace mz
