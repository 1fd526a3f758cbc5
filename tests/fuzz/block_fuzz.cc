// Arbitrary bytes as one compressed block. Decoding must end in data or an error, never
// in a crash; data that decodes must come back unchanged through the encoder, at both
// compression levels.
#include <string>
#include <string_view>

#include "fuzz_target.h"
#include "storage/block_codec.h"

namespace {

// Picks the scramble value from the input, so that runs are reproducible and still
// cover every value the encoder may choose.
class InputRandom final : public mz::RandomSource {
 public:
  explicit InputRandom(size_t seed) : seed_(seed) {}
  uint32_t Below(uint32_t bound) override { return static_cast<uint32_t>(seed_ % bound); }

 private:
  size_t seed_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input comes as a view without data, as a caller that holds no bytes has it.
  const std::string_view block =
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size);
  const mz::Result<std::string> decoded = mz::DecodeBlock(block);
  if (!decoded.ok()) {
    return 0;
  }
  InputRandom random(size);
  for (mz::Compression compression : {mz::Compression::kDefault, mz::Compression::kStored}) {
    const std::string again = mz::EncodeBlock(*decoded, compression, random);
    MZ_FUZZ_CHECK(mz::HasScrambleTrailer(again));
    const mz::Result<std::string> round_trip = mz::DecodeBlock(again);
    MZ_FUZZ_CHECK(round_trip.ok());
    MZ_FUZZ_CHECK(*round_trip == *decoded);
  }
  return 0;
}
