// The cost of one password check at the stored round count: kPasswordIterations is
// chosen so that this stays near 50 ms on the development machine.
#include <benchmark/benchmark.h>

#include <array>

#include "storage/password_block.h"

namespace mz {
namespace {

void BM_CheckPassword(benchmark::State& state) {
  std::array<uint8_t, 20> block{};
  if (!WritePasswordBlock(block, "password").ok()) {
    state.SkipWithError("no random bytes");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(CheckPassword(block, "password"));
  }
}
BENCHMARK(BM_CheckPassword)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mz
