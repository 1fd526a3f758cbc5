// Extent: where a run of bytes lies in a file.
//
// Every section of a book that is found by a position and a length (in the header, the
// settings record or the layout computed from them) is an Extent, so that the two travel
// together and a reader and a writer cannot pair a position with the wrong length. The
// byte layout of the records is unchanged: each record keeps its two fields and converts
// at its accessors.
#pragma once

#include <cstdint>

namespace mz {

struct Extent {
  uint64_t offset = 0;  // of the first byte, absolute in the containing file
  uint64_t length = 0;

  uint64_t end() const { return offset + length; }
  bool empty() const { return length == 0; }
  friend bool operator==(const Extent&, const Extent&) = default;
};

}  // namespace mz
