// A small seeded generator for benchmark data: the same seed gives the same book in
// every run, so runs can be compared.
#pragma once

#include <cstdint>

namespace mz::bench {

class Lcg {
 public:
  explicit Lcg(uint64_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state_ >> 33);
  }

 private:
  uint64_t state_;
};

}  // namespace mz::bench
