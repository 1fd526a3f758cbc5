// Byte strings for fixtures: data that does not compress, and fixed-width fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/coding.h"

namespace mz::testing {

// `size` bytes from a linear congruential sequence started at `seed`: they do not
// compress, so a block or an item is about as large as its data, and the same seed
// gives the same bytes on every run.
inline std::string Noise(size_t size, uint32_t seed = 1) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    seed = seed * 1103515245 + 12345;
    byte = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// The four little-endian bytes of `value`, as the book format stores a 32-bit field.
inline std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

}  // namespace mz::testing
