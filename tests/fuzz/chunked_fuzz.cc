// Arbitrary bytes as a chunked block (or a single block), streamed from a source into a
// sink the way files are. Decoding must end in data or an error, never in a crash.
#include <string_view>

#include "fuzz_target.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input comes as a view without data, as a caller that holds no bytes has it.
  const mz::StringSource encoded(
      size == 0 ? std::string_view() : std::string_view(reinterpret_cast<const char*>(data), size));
  mz::StringSink sink;
  const mz::Status status = mz::DecodeChunked(encoded, sink);
  // What the sink received is all the caller gets; an error leaves it partial.
  MZ_FUZZ_CHECK(status.ok() || !status.message().empty());
  return 0;
}
