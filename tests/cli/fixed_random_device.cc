// Loaded with LD_PRELOAD by format_stability.sh: every std::random_device of the
// process gives the same numbers, so that a program seeded from one (the process-wide
// random source) draws the same sequence on every run. For tests only.
#include <cstdint>
#include <random>

namespace std {

unsigned int random_device::_M_getval() {
  static uint32_t state = 20261213;
  state = state * 1664525u + 1013904223u;
  return state;
}

}  // namespace std
