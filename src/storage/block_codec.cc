#include "storage/block_codec.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "base/coding.h"
#include "base/gbk.h"

namespace mz {
namespace {

constexpr size_t kLengthFieldSize = 4;

size_t ScrambledPrefixLength(size_t length_without_trailer) {
  return length_without_trailer == 0 ? 0 : ((length_without_trailer - 1) % 255) + 1;
}

// As much data as a zlib stream of `stream_size` bytes is likely to hold: a generous
// 8:1 ratio, and at least 64 KiB.
uint64_t LikelyDataSize(uint64_t stream_size) {
  return stream_size * 8 + 64 * 1024;
}

// Inflates the zlib stream given as two consecutive pieces into exactly `expected`
// bytes.
Result<std::string> Inflate(std::string_view first, std::string_view second, uint64_t expected) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) {
    return Status::Error("解压缩初始化失败");
  }
  // Never trust the declared length for more than the stream is likely to give: start
  // with room for a generous 8:1 ratio and grow towards `expected` as output comes, so
  // that a damaged length field costs no more memory than the stream really holds.
  // (Deflate's own limit, about 1032:1, would still let a 2 MiB chunk claim 2 GiB.)
  const uint64_t likely = LikelyDataSize(first.size() + second.size());
  std::string out(std::min<uint64_t>(expected, likely), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());

  bool overflow = false;
  int result = Z_OK;
  for (std::string_view piece : {first, second}) {
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    stream.avail_in = static_cast<uInt>(piece.size());
    while (result == Z_OK && stream.avail_in > 0) {
      if (stream.avail_out == 0 && out.size() < expected) {
        // Fourfold (from at least the 64 KiB start): few copies for data that
        // compresses far better than 8:1; capped at `expected`, so a valid block never
        // holds more room than its data.
        const size_t used = out.size();
        out.resize(std::min<uint64_t>(expected, used * 4));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + used);
        stream.avail_out = static_cast<uInt>(out.size() - used);
      }
      result = inflate(&stream, Z_NO_FLUSH);
      if (result == Z_BUF_ERROR && stream.avail_out == 0) {
        overflow = true;  // the stream holds more than its declared length
      }
    }
  }
  const uint64_t produced = stream.total_out;
  inflateEnd(&stream);
  if (result == Z_STREAM_END && produced == expected) {
    out.resize(produced);
    return out;
  }
  if (overflow || result == Z_STREAM_END) {
    return Status::Damaged("数据块长度不符，文件可能已损坏");
  }
  if (result == Z_OK) {
    return Status::Damaged("数据块不完整，文件可能已损坏");
  }
  return Status::Damaged("数据块无法解压，文件可能已损坏");
}

// Above this, a declared length is only believed for as much as the stream is likely to
// give (see Inflate); up to it, a damaged length field costs at most this much memory
// for a moment. Every block a book writes declares at most kChunkSize.
constexpr uint64_t kWholeBlockLimit = 4 * kChunkSize;

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const {
    libdeflate_free_decompressor(decompressor);
  }
};

// One decompressor per thread: it holds only tables, and libdeflate's decompressors
// may not be shared between threads.
libdeflate_decompressor* ThreadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  return decompressor.get();
}

// Inflates a whole zlib stream at once into exactly `expected` bytes; nothing when the
// stream is damaged or its length is not `expected` (the caller then asks Inflate
// why). libdeflate needs the stream in one piece: a scrambled prefix is joined to the
// rest in a per-thread buffer.
std::optional<std::string> InflateWhole(std::string_view first, std::string_view second,
                                        uint64_t expected) {
  libdeflate_decompressor* decompressor = ThreadDecompressor();
  if (decompressor == nullptr) {
    return std::nullopt;
  }
  std::string_view stream = second;
  thread_local std::string joined;
  if (!first.empty()) {
    joined.assign(first);
    joined.append(second);
    stream = joined;
  }
  std::string out(expected, '\0');
  size_t produced = 0;
  const libdeflate_result result = libdeflate_zlib_decompress(
      decompressor, stream.data(), stream.size(), out.data(), out.size(), &produced);
  if (joined.capacity() > kWholeBlockLimit) {
    std::string().swap(joined);  // keep no large buffer after an unusually large block
  }
  if (result != LIBDEFLATE_SUCCESS || produced != expected) {
    return std::nullopt;
  }
  return out;
}

bool StartsWithSignature(std::string_view bytes) {
  return bytes.size() >= kChunkSignature.size() &&
         std::memcmp(bytes.data(), kChunkSignature.data(), kChunkSignature.size()) == 0;
}

}  // namespace

Compression CompressionForFileName(std::string_view file_name) {
  static constexpr std::string_view kStoredExtensions[] = {".jpg", ".gif", ".mpg",  ".mpeg",
                                                           ".mp3", ".mp4", ".rmvb", ".rm"};
  const size_t dot = file_name.rfind('.');
  if (dot == std::string_view::npos) {
    return Compression::kDefault;
  }
  const std::string extension = gbk::ToLower(file_name.substr(dot));
  for (std::string_view stored : kStoredExtensions) {
    if (extension == stored) {
      return Compression::kStored;
    }
  }
  return Compression::kDefault;
}

std::string EncodeBlock(std::string_view data, Compression compression, RandomSource& random) {
  uLongf stream_length = compressBound(static_cast<uLong>(data.size()));
  std::string block(kLengthFieldSize + stream_length + kBlockTrailerSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(block.data());
  EncodeFixed32(bytes, static_cast<uint32_t>(data.size()));
  const int level = compression == Compression::kStored ? 0 : Z_DEFAULT_COMPRESSION;
  const int result = compress2(bytes + kLengthFieldSize, &stream_length,
                               reinterpret_cast<const Bytef*>(data.data()),
                               static_cast<uLong>(data.size()), level);
  // compressBound guarantees room; anything else is a broken zlib.
  if (result != Z_OK) {
    std::abort();
  }
  const size_t length = kLengthFieldSize + stream_length;
  const auto a = static_cast<uint8_t>(random.Between(2, 51));
  const size_t prefix = ScrambledPrefixLength(length);
  for (size_t k = 0; k < prefix; ++k) {
    bytes[k] = static_cast<uint8_t>(bytes[k] + 2 * k + a);
  }
  for (size_t i = 0; i < kBlockTrailerSize; ++i) {
    bytes[length + i] = static_cast<uint8_t>(a + 5 * i);
  }
  block.resize(length + kBlockTrailerSize);
  return block;
}

bool HasScrambleTrailer(std::string_view block) {
  if (block.size() <= kBlockTrailerSize) {
    return false;
  }
  const auto* trailer =
      reinterpret_cast<const uint8_t*>(block.data() + block.size() - kBlockTrailerSize);
  for (size_t i = 1; i <= 5; ++i) {
    if (trailer[i] != static_cast<uint8_t>(trailer[0] + 5 * i)) {
      return false;
    }
  }
  return true;
}

Result<std::string> DecodeBlock(std::string_view block) {
  // Unscramble a copy of the prefix only; the rest of the block is read in place.
  uint8_t prefix[255];
  size_t prefix_length = 0;
  if (HasScrambleTrailer(block)) {
    const auto a = static_cast<uint8_t>(block[block.size() - kBlockTrailerSize]);
    block.remove_suffix(kBlockTrailerSize);
    prefix_length = ScrambledPrefixLength(block.size());
    for (size_t k = 0; k < prefix_length; ++k) {
      prefix[k] = static_cast<uint8_t>(static_cast<uint8_t>(block[k]) - 2 * k - a);
    }
  } else {
    prefix_length = std::min(block.size(), sizeof prefix);
    // Not memcpy: an empty view may carry a null pointer, which memcpy may not take.
    std::copy_n(block.data(), prefix_length, prefix);
  }
  if (block.size() < kLengthFieldSize) {
    return Status::Damaged("数据块太短，文件可能已损坏");
  }
  uint8_t length_field[kLengthFieldSize];
  for (size_t i = 0; i < kLengthFieldSize; ++i) {
    length_field[i] = i < prefix_length ? prefix[i] : static_cast<uint8_t>(block[i]);
  }
  const uint64_t expected = DecodeFixed32(length_field);
  if (expected > kMaxBlockDataSize) {
    return Status::Damaged("数据块长度超出范围，文件可能已损坏");
  }
  const size_t head = std::max(prefix_length, kLengthFieldSize);
  std::string_view head_stream(
      reinterpret_cast<const char*>(prefix) + kLengthFieldSize,
      prefix_length > kLengthFieldSize ? prefix_length - kLengthFieldSize : 0);
  const std::string_view tail_stream = block.substr(head);
  const uint64_t likely = LikelyDataSize(head_stream.size() + tail_stream.size());
  if (expected <= std::max(likely, kWholeBlockLimit)) {
    if (std::optional<std::string> data = InflateWhole(head_stream, tail_stream, expected)) {
      return std::move(*data);
    }
  }
  // Streaming inflate: for a length beyond what the stream likely holds, and to tell
  // how a damaged block is damaged.
  return Inflate(head_stream, tail_stream, expected);
}

Status EncodeChunked(const ByteSource& data, Compression compression, RandomSource& random,
                     ByteSink& out) {
  const uint64_t size = data.size();
  std::string piece;
  if (size <= kChunkSize) {
    if (Status read = data.ReadAt(0, size, &piece); !read.ok()) {
      return read;
    }
    return out.Write(EncodeBlock(piece, compression, random));
  }
  for (uint64_t offset = 0; offset < size; offset += kChunkSize) {
    if (Status read = data.ReadAt(offset, std::min(kChunkSize, size - offset), &piece);
        !read.ok()) {
      return read;
    }
    const std::string block = EncodeBlock(piece, compression, random);
    uint8_t header[kChunkHeaderSize];
    std::memcpy(header, kChunkSignature.data(), kChunkSignature.size());
    EncodeFixed32(header + kChunkSignature.size(), static_cast<uint32_t>(block.size()));
    if (Status status = out.Write(std::string_view(reinterpret_cast<char*>(header), sizeof header));
        !status.ok()) {
      return status;
    }
    if (Status status = out.Write(block); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

Status DecodeChunked(const ByteSource& encoded, ByteSink& out) {
  const uint64_t size = encoded.size();
  std::string bytes;
  if (size < kChunkHeaderSize || !encoded.ReadAt(0, kChunkHeaderSize, &bytes).ok() ||
      !StartsWithSignature(bytes)) {
    if (Status read = encoded.ReadAt(0, size, &bytes); !read.ok()) {
      return read;
    }
    Result<std::string> data = DecodeBlock(bytes);
    return data.ok() ? out.Write(*data) : data.status();
  }
  uint64_t offset = 0;
  while (offset + kChunkHeaderSize <= size) {
    if (Status read = encoded.ReadAt(offset, kChunkHeaderSize, &bytes); !read.ok()) {
      return read;
    }
    if (!StartsWithSignature(bytes)) {
      break;  // what follows is not a chunk: the data ends here
    }
    const uint64_t block_length =
        DecodeFixed32(reinterpret_cast<const uint8_t*>(bytes.data()) + kChunkSignature.size());
    offset += kChunkHeaderSize;
    if (block_length > size - offset) {
      return Status::Damaged("数据块超出文件末尾，文件可能已损坏");
    }
    if (Status read = encoded.ReadAt(offset, block_length, &bytes); !read.ok()) {
      return read;
    }
    Result<std::string> data = DecodeBlock(bytes);
    if (!data.ok()) {
      return data.status();
    }
    if (Status status = out.Write(*data); !status.ok()) {
      return status;
    }
    offset += block_length;
  }
  return Status::Ok();
}

std::string EncodeChunked(std::string_view data, Compression compression, RandomSource& random) {
  StringSink sink;
  // Writing to memory cannot fail.
  (void)EncodeChunked(StringSource(data), compression, random, sink);
  return std::move(sink.data());
}

Result<std::string> DecodeChunked(std::string_view encoded) {
  StringSink sink;
  if (Status status = DecodeChunked(StringSource(encoded), sink); !status.ok()) {
    return status;
  }
  return std::move(sink.data());
}

}  // namespace mz
