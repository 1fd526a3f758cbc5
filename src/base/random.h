// Sources of random numbers. Records and file names take the source as a parameter so
// that tests can pass a scripted one and check the bytes exactly.
#pragma once

#include <cstdint>
#include <string>

namespace mz {

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // A number uniformly drawn from 0..bound-1; bound must be at least 1.
  virtual uint32_t Below(uint32_t bound) = 0;
  // A number uniformly drawn from low..high (inclusive).
  uint32_t Between(uint32_t low, uint32_t high) { return low + Below(high - low + 1); }
};

// The process-wide source, seeded from the operating system. Not for secrets.
RandomSource& SystemRandom();

// A new GUID as the brace-enclosed upper-case text of an entry id, e.g.
// "{0F8FAD5B-D9CB-469F-A165-70867728950E}" (a version 4 GUID).
std::string NewGuidText(RandomSource& random);

}  // namespace mz
