// Compressed blocks and chunked blocks: how every document, list and file is stored in
// a book file and in the data stores.
//
// Compressed block:
//   [4] uncompressed length L_u (little-endian)
//   [.] zlib stream of the data (default level, or stored for already-compressed media)
//   [10] trailer T with T[i] = (a + 5*i) mod 256, a random in 2..51
// With L the block's length without the trailer, the first ((L - 1) mod 255) + 1 bytes
// (length field included) are stored as (byte + 2*k + a) mod 256 for position k. A
// reader takes a block of more than 10 bytes whose last 10 bytes satisfy
// T[i] = T[0] + 5*i (mod 256) for i = 1..5 as scrambled with a = T[0]; any other block
// is read as plain length + zlib stream.
//
// Chunked block: data larger than 2 MiB is stored as chunks of 2 MiB (the last one
// shorter), each as the 8-byte chunk signature, a 4-byte length and one compressed
// block of that length. Data of at most 2 MiB is a single compressed block with no
// signature. A reader that finds the signature at the start decodes chunk after chunk
// until the encoded length is used up or the next 8 bytes are not the signature.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/byte_io.h"

namespace mz {

inline constexpr size_t kBlockTrailerSize = 10;
inline constexpr uint64_t kChunkSize = 2 * 1024 * 1024;
inline constexpr std::array<uint8_t, 8> kChunkSignature = {20, 32, 46, 62, 80, 100, 122, 146};
// Signature + 4-byte chunk length.
inline constexpr size_t kChunkHeaderSize = 12;

// The largest uncompressed length a block may declare: what a book can manage at all.
// Protects the reader from allocating what a damaged length field asks for.
inline constexpr uint64_t kMaxBlockDataSize = 0x7FFFFFFF;

enum class Compression {
  kDefault,  // zlib's default level
  kStored,   // zlib level 0, for media that are compressed already
};

// kStored for ".jpg", ".gif", ".mpg", ".mpeg", ".mp3", ".mp4", ".rmvb" and ".rm" (any
// letter case), kDefault otherwise.
Compression CompressionForFileName(std::string_view file_name);

// One compressed block of `data`, scrambled with a random `a`.
std::string EncodeBlock(std::string_view data, Compression compression, RandomSource& random);

// Whether `block` ends in a scramble trailer.
bool HasScrambleTrailer(std::string_view block);

// The data of one compressed block, scrambled or plain. A truncated or damaged stream,
// a stream longer or shorter than its declared length, or a declared length beyond
// kMaxBlockDataSize is Status::Damaged; the message says which.
Result<std::string> DecodeBlock(std::string_view block);

// Encodes `data` as one block (up to kChunkSize) or as chunks, streaming: only one
// chunk is held in memory at a time.
Status EncodeChunked(const ByteSource& data, Compression compression, RandomSource& random,
                     ByteSink& out);

// Decodes what EncodeChunked wrote (or a single block), streaming chunk by chunk. A
// damaged block or a chunk that runs past the end is Status::Damaged; a failing
// source or sink gives its own status.
Status DecodeChunked(const ByteSource& encoded, ByteSink& out);

// Memory conveniences.
std::string EncodeChunked(std::string_view data, Compression compression, RandomSource& random);
Result<std::string> DecodeChunked(std::string_view encoded);

}  // namespace mz
