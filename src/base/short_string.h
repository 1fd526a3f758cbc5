// Short strings: fixed-width fields holding one length byte followed by that many
// GBK bytes; the rest of the field is unused.
//
// The width always counts the length byte, so a field of width w holds at most w - 1
// bytes of text (and never more than 255). A stored length larger than the field is
// clamped to the field; a reader never looks past it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace mz {

// The text of the field (GBK bytes), its length clamped to the field.
std::string ReadShortString(std::span<const uint8_t> field);

// Writes text into the field: cut at a character boundary to what the field holds,
// the length byte set, the unused rest zero. Returns the number of text bytes written.
size_t WriteShortString(std::span<uint8_t> field, std::string_view gbk);

// The same on a buffer, for a field at offset with the given width.
inline std::string ReadShortString(std::span<const uint8_t> buffer, size_t offset,
                                   size_t width) {
  return ReadShortString(buffer.subspan(offset, width));
}
inline size_t WriteShortString(std::span<uint8_t> buffer, size_t offset, size_t width,
                               std::string_view gbk) {
  return WriteShortString(buffer.subspan(offset, width), gbk);
}

}  // namespace mz
