// A random source that plays back a script of numbers, so that tests can check
// randomised bytes exactly. When the script runs out it repeats its last number.
#pragma once

#include <gtest/gtest.h>

#include <cassert>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/random.h"

namespace mz::testing {

class ScriptedRandom final : public RandomSource {
 public:
  ScriptedRandom(std::initializer_list<uint32_t> script) : script_(script) {
    assert(!script_.empty());
  }

  // Each call takes the next number of the script; it must be below `bound`.
  uint32_t Below(uint32_t bound) override {
    const uint32_t value = script_[next_ < script_.size() ? next_ : script_.size() - 1];
    ++next_;
    if (value >= bound) {
      ADD_FAILURE() << "scripted number " << value << " is not below " << bound;
      return bound - 1;
    }
    return value;
  }

  size_t calls() const { return next_; }

 private:
  std::vector<uint32_t> script_;
  size_t next_ = 0;
};

}  // namespace mz::testing
