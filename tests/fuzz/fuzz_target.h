// What every fuzz target shares: the entry point that libFuzzer (or the corpus replay)
// calls once per input, and a check that survives release builds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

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

// A private folder for this process under the temporary folder, named after `name` and
// removed at exit. Never freed: the exit handler still needs it after static objects are
// gone.
inline const std::filesystem::path& FuzzFolder(const char* name) {
  static const std::filesystem::path* folder = [name] {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    MZ_FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
    auto* made = new std::filesystem::path(pattern);
    MZ_FUZZ_CHECK(std::atexit([] {
                    std::error_code ignored;
                    std::filesystem::remove_all(FuzzFolder(nullptr), ignored);
                  }) == 0);
    return made;
  }();
  return *folder;
}
