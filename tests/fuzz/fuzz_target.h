// What every fuzz target shares: the entry point that libFuzzer (or the corpus replay)
// calls once per input, and a check that survives release builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// One input: a function of `data` alone, leaving no state behind that changes how the
// next input runs. Returns 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A failed check prints what broke and aborts, which libFuzzer and the replay both
// report as a crash of the input at hand.
#define MZ_FUZZ_CHECK(condition)                                                         \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (false)
