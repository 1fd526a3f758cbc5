// Little-endian fixed-width fields in byte buffers.
//
// Every binary record of a book and of the settings files is little-endian with fixed
// widths. The pointer forms read or write exactly the named width and do no bounds
// checks; the span forms check that the field lies inside the buffer (a programming
// error otherwise) and are what record accessors use.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace mz {

inline uint16_t DecodeFixed16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t DecodeFixed32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline uint64_t DecodeFixed64(const uint8_t* p) {
  return static_cast<uint64_t>(DecodeFixed32(p)) |
         (static_cast<uint64_t>(DecodeFixed32(p + 4)) << 32);
}

inline void EncodeFixed16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

inline void EncodeFixed32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

inline void EncodeFixed64(uint8_t* p, uint64_t value) {
  EncodeFixed32(p, static_cast<uint32_t>(value));
  EncodeFixed32(p + 4, static_cast<uint32_t>(value >> 32));
}

// Bounds-checked forms over a buffer and a byte offset.

inline uint8_t GetU8(std::span<const uint8_t> buffer, size_t offset) {
  assert(offset < buffer.size());
  return buffer[offset];
}

inline uint16_t GetU16(std::span<const uint8_t> buffer, size_t offset) {
  assert(offset + 2 <= buffer.size());
  return DecodeFixed16(buffer.data() + offset);
}

inline uint32_t GetU32(std::span<const uint8_t> buffer, size_t offset) {
  assert(offset + 4 <= buffer.size());
  return DecodeFixed32(buffer.data() + offset);
}

inline int32_t GetI32(std::span<const uint8_t> buffer, size_t offset) {
  return static_cast<int32_t>(GetU32(buffer, offset));
}

inline double GetF64(std::span<const uint8_t> buffer, size_t offset) {
  assert(offset + 8 <= buffer.size());
  uint64_t bits = DecodeFixed64(buffer.data() + offset);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

inline void PutU8(std::span<uint8_t> buffer, size_t offset, uint8_t value) {
  assert(offset < buffer.size());
  buffer[offset] = value;
}

inline void PutU16(std::span<uint8_t> buffer, size_t offset, uint16_t value) {
  assert(offset + 2 <= buffer.size());
  EncodeFixed16(buffer.data() + offset, value);
}

inline void PutU32(std::span<uint8_t> buffer, size_t offset, uint32_t value) {
  assert(offset + 4 <= buffer.size());
  EncodeFixed32(buffer.data() + offset, value);
}

inline void PutI32(std::span<uint8_t> buffer, size_t offset, int32_t value) {
  PutU32(buffer, offset, static_cast<uint32_t>(value));
}

inline void PutF64(std::span<uint8_t> buffer, size_t offset, double value) {
  assert(offset + 8 <= buffer.size());
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  EncodeFixed64(buffer.data() + offset, bits);
}

}  // namespace mz
