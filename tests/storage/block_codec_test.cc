// Compressed blocks and chunked blocks.
#include "storage/block_codec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <string>

#include "base/coding.h"
#include "support/bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::Noise;
using testing::ScriptedRandom;

// The same data stored (level 0) gives a block of 4 + 2 + 5 + size + 4 bytes before the
// trailer: zlib header, one stored block header, data, adler32.
std::string StoredBlockOfLength(size_t length_without_trailer, ScriptedRandom& random) {
  // Taking away the 15 fixed bytes gives the data size. For example, a 300-byte block before the
  // trailer holds 285 data bytes.
  const size_t data_size = length_without_trailer - 15;
  return EncodeBlock(Noise(data_size), Compression::kStored, random);
}

TEST(BlockCodecTest, RoundTripsTextAndEmptyData) {
  // The scripted source makes the scramble value repeat from run to run.
  ScriptedRandom random({7});
  for (const std::string& data :
       {std::string(), std::string("x"), std::string(100000, 'a'), Noise(70000)}) {
    const std::string block = EncodeBlock(data, Compression::kDefault, random);
    EXPECT_TRUE(HasScrambleTrailer(block));
    auto decoded = DecodeBlock(block);
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    EXPECT_EQ(*decoded, data);
  }
}

TEST(BlockCodecTest, WritesTheTrailerAndScramblesThePrefixWithA) {
  ScriptedRandom random({9});  // a = 2 + 9 = 11
  const std::string data = "hello hello hello";
  const std::string block = EncodeBlock(data, Compression::kDefault, random);
  // Everything before the trailer: length field plus zlib stream.
  const size_t length = block.size() - kBlockTrailerSize;
  for (size_t i = 0; i < kBlockTrailerSize; ++i) {
    // Trailer byte i is a + 5·i, so with a = 11 the bytes are 11, 16, 21 and so on.
    EXPECT_EQ(static_cast<uint8_t>(block[length + i]), 11 + 5 * i);
  }
  // Unscrambling by hand gives the length field and a plain zlib stream.
  std::string plain = block.substr(0, length);
  for (size_t k = 0; k < plain.size(); ++k) {  // the whole block is shorter than 255
    // The scramble adds 2k + a to byte k modulo 256, and this subtraction undoes it. For example,
    // byte 3 here is lowered by 17.
    plain[k] = static_cast<char>(static_cast<uint8_t>(plain[k]) - 2 * k - 11);
  }
  // The first four plain bytes hold the data length little-endian, 17 for this text.
  EXPECT_EQ(DecodeFixed32(reinterpret_cast<const uint8_t*>(plain.data())), data.size());
  std::string inflated(data.size(), '\0');
  uLongf inflated_length = inflated.size();
  // The rest is a standard zlib stream that zlib's own uncompress accepts.
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &inflated_length,
                       reinterpret_cast<const Bytef*>(plain.data() + 4), plain.size() - 4),
            Z_OK);
  EXPECT_EQ(inflated, data);
}

TEST(BlockCodecTest, ScramblesExactlyTheStatedPrefix) {
  // L = 255*m + 1 scrambles one byte; L = 255 scrambles all 255.
  struct Case {
    size_t length;
    size_t scrambled;
  } cases[] = {{255 * 4 + 1, 1}, {255, 255}, {256, 1}, {300, 45}};
  for (const Case& c : cases) {
    // The two a values differ by 40. Since 2k + a then differs by 40 mod 256 at every k, every
    // scrambled byte differs between the blocks and every other byte matches.
    ScriptedRandom zero({0});    // a = 2
    ScriptedRandom other({40});  // a = 42
    const std::string first = StoredBlockOfLength(c.length, zero);
    const std::string second = StoredBlockOfLength(c.length, other);
    // Stored (level 0) blocks have a size known in advance, so each block is exactly L bytes plus
    // the trailer.
    ASSERT_EQ(first.size(), c.length + kBlockTrailerSize);
    size_t differing = 0;
    for (size_t k = 0; k < c.length; ++k) {
      if (first[k] != second[k]) {
        EXPECT_LT(k, c.scrambled) << "byte " << k << " of L=" << c.length;
        ++differing;
      }
    }
    EXPECT_EQ(differing, c.scrambled) << "L=" << c.length;
    // Different scramble values still decode to the same data.
    EXPECT_EQ(*DecodeBlock(first), *DecodeBlock(second));
  }
}

TEST(BlockCodecTest, ReadsABlockWithoutTrailerAsPlain) {
  const std::string data = "plain block of an older book";
  // Builds an older-form block: length field, then the zlib stream, with no scramble and no
  // trailer.
  std::string block(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(block.data()), data.size());
  uLongf length = compressBound(data.size());
  std::string stream(length, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), Z_DEFAULT_COMPRESSION);
  block += stream.substr(0, length);
  ASSERT_FALSE(HasScrambleTrailer(block));
  // Without a trailer the block is decoded as plain, with nothing to unscramble.
  EXPECT_EQ(*DecodeBlock(block), data);
}

TEST(BlockCodecTest, StoresAlreadyCompressedMediaWithoutCompressing) {
  struct Case {
    const char* name;
    Compression expected;
  } cases[] = {{"a.jpg", Compression::kStored},  {"B.JPG", Compression::kStored},
               {"c.mpeg", Compression::kStored}, {"d.rmvb", Compression::kStored},
               {"e.rm", Compression::kStored},   {"f.htm", Compression::kDefault},
               {"g.png", Compression::kDefault}, {"noextension", Compression::kDefault},
               {"jpg", Compression::kDefault}};
  for (const Case& c : cases) {
    EXPECT_EQ(CompressionForFileName(c.name), c.expected) << c.name;
  }
  ScriptedRandom random({3});
  const std::string text(10000, 'z');
  // Stored output is larger than its input by the fixed overhead; default compression shrinks
  // 10000 equal bytes below 200.
  EXPECT_GT(EncodeBlock(text, Compression::kStored, random).size(), text.size());
  EXPECT_LT(EncodeBlock(text, Compression::kDefault, random).size(), 200u);
}

// A plain (unscrambled) block: the length field, then `stream`.
std::string PlainBlock(uint32_t declared_length, std::string_view stream) {
  std::string block(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(block.data()), declared_length);
  return block.append(stream);
}

std::string ZlibStream(std::string_view data, int level) {
  uLongf length = compressBound(data.size());
  std::string stream(length, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), level);
  // Cuts the buffer down from compressBound to the length compress2 reported.
  stream.resize(length);
  return stream;
}

TEST(BlockCodecTest, DecodesStreamsOfEveryLevelShapeAndRatio) {
  // Streams made by zlib itself, at every kind of level, from data that compresses not
  // at all, moderately and about 1000:1 (past what the decoder believes a stream holds
  // at first), and larger than any chunk; each read plain and as a scrambled block.
  const std::string repetitive = [] {
    std::string text;
    for (int row = 0; text.size() < 3 * kChunkSize; ++row) {
      text += "<tr><td>" + std::to_string(row % 100) + "</td></tr>\r\n";
    }
    return text;
  }();
  // Noise that does not compress, five chunks of one letter (about 1000:1), repeated HTML rows,
  // and noise followed by a long single-letter run.
  const std::string inputs[] = {Noise(300000), std::string(5 * kChunkSize, 'a'), repetitive,
                                Noise(100) + std::string(200000, 'b')};
  for (const std::string& data : inputs) {
    // Level 0 stores, 1 is fastest, 6 is zlib's default and 9 is best.
    for (int level : {0, 1, 6, 9}) {
      const std::string plain =
          PlainBlock(static_cast<uint32_t>(data.size()), ZlibStream(data, level));
      Result<std::string> decoded = DecodeBlock(plain);
      ASSERT_TRUE(decoded.ok()) << decoded.status().message() << " level " << level;
      // Comparing with == inside EXPECT_TRUE keeps a failure from printing both
      // multi-hundred-kilobyte strings.
      EXPECT_TRUE(*decoded == data) << "plain, level " << level << ", size " << data.size();
    }
    ScriptedRandom random({30});
    // The same data as an EncodeBlock block, with scrambling and a trailer.
    Result<std::string> decoded = DecodeBlock(EncodeBlock(data, Compression::kDefault, random));
    ASSERT_TRUE(decoded.ok()) << decoded.status().message();
    EXPECT_TRUE(*decoded == data) << "scrambled, size " << data.size();
  }
}

TEST(BlockCodecTest, RefusesDamagedBlocksWithoutCrashingAndSaysHow) {
  ScriptedRandom random({5});
  const std::string data = Noise(5000);
  const std::string good = EncodeBlock(data, Compression::kDefault, random);
  const std::string body = good.substr(0, good.size() - kBlockTrailerSize);
  const std::string trailer = good.substr(good.size() - kBlockTrailerSize);
  std::string longer_length = good;
  // The scramble is additive, so adding 1 to scrambled byte 0 adds 1 to the length's low byte.
  // 5000 is 0x1388, which becomes 0x1389 with no carry.
  longer_length[0] = static_cast<char>(longer_length[0] + 1);  // declared one more
  std::string shorter_length = good;
  shorter_length[0] = static_cast<char>(shorter_length[0] - 1);  // declared one less
  const std::string stream = ZlibStream(data, Z_DEFAULT_COMPRESSION);
  std::string bad_checksum = stream;
  // Flipping one bit of the stream's last byte damages the adler32 checksum.
  bad_checksum.back() = static_cast<char>(bad_checksum.back() ^ 1);
  std::string bad_code = ZlibStream(std::string(50000, 'x'), Z_DEFAULT_COMPRESSION);
  // Byte 2 is the first byte after the two-byte zlib header. 0xFF sets the block type bits to 11,
  // a type deflate reserves.
  bad_code[2] = static_cast<char>(0xFF);  // a reserved block type
  struct Case {
    std::string block;
    std::string reason;  // what the message says
  } cases[] = {
      {"", "太短"},
      {"abc", "太短"},
      {body.substr(0, body.size() / 2) + trailer, "不完整"},
      {PlainBlock(5000, stream.substr(0, stream.size() - 1)), "不完整"},
      {longer_length, "长度不符"},
      {shorter_length, "长度不符"},
      {PlainBlock(4999, stream), "长度不符"},
      {std::string("\xFF\xFF\xFF\xFF", 4) + body.substr(4), "长度超出范围"},
      {std::string("\x10\x00\x00\x00garbage!garbage!", 20), "无法解压"},
      {PlainBlock(5000, bad_checksum), "无法解压"},
      {PlainBlock(50000, bad_code), "无法解压"},
  };
  for (const Case& c : cases) {
    Result<std::string> decoded = DecodeBlock(c.block);
    ASSERT_FALSE(decoded.ok()) << "block of " << c.block.size() << " bytes, " << c.reason;
    EXPECT_NE(decoded.status().message().find(c.reason), std::string::npos)
        << decoded.status().message() << " instead of " << c.reason;
    // Every kind of damage is reported in the same damaged category, whatever the message says.
    EXPECT_TRUE(decoded.status().IsDamaged()) << c.reason;
  }
}

// The process's peak resident memory so far, in KiB.
long PeakMemoryKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // ru_maxrss is a high-water mark, so it never drops between two readings.
  return usage.ru_maxrss;
}

TEST(BlockCodecTest, ADamagedLengthCostsNoMoreMemoryThanTheStreamHolds) {
  // A stored chunk of the largest size, whose length field claims the largest block.
  const std::string data = Noise(kChunkSize);
  uLongf length = compressBound(data.size());
  std::string stream(length, '\0');
  compress2(reinterpret_cast<Bytef*>(stream.data()), &length,
            reinterpret_cast<const Bytef*>(data.data()), data.size(), 0);
  std::string block(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(block.data()), kMaxBlockDataSize);
  block += stream.substr(0, length);

  const long peak_before = PeakMemoryKiB();
  EXPECT_FALSE(DecodeBlock(block).ok());
  // The limit 256 × 1024 KiB is 256 MiB, far below the kMaxBlockDataSize that the length field
  // declares.
  EXPECT_LT(PeakMemoryKiB() - peak_before, 256 * 1024) << "the declared 2 GiB were allocated";
}

TEST(ChunkedBlockTest, TwoMebibytesAreOneBlockAndOneMoreByteTwoChunks) {
  ScriptedRandom random({1});
  // Exactly one chunk's worth of data is written as a single ordinary block with no chunk
  // signature in front.
  const std::string exact = Noise(kChunkSize);
  const std::string encoded_exact = EncodeChunked(exact, Compression::kDefault, random);
  EXPECT_NE(encoded_exact.substr(0, 8),
            std::string(reinterpret_cast<const char*>(kChunkSignature.data()), 8));
  EXPECT_EQ(*DecodeChunked(encoded_exact), exact);

  const std::string over = exact + "!";
  const std::string encoded = EncodeChunked(over, Compression::kDefault, random);
  // One byte over the chunk size switches to chunked form. Each chunk is the 8-byte signature, a
  // 4-byte length at offset 8, then an ordinary block.
  ASSERT_EQ(encoded.substr(0, 8),
            std::string(reinterpret_cast<const char*>(kChunkSignature.data()), 8));
  const uint32_t first_length = DecodeFixed32(reinterpret_cast<const uint8_t*>(encoded.data() + 8));
  // The second chunk header begins right after the first header and its block.
  const size_t second_header = kChunkHeaderSize + first_length;
  EXPECT_EQ(encoded.substr(second_header, 8), encoded.substr(0, 8));
  const uint32_t second_length =
      DecodeFixed32(reinterpret_cast<const uint8_t*>(encoded.data() + second_header + 8));
  EXPECT_EQ(second_header + kChunkHeaderSize + second_length, encoded.size())
      << "exactly two chunks";
  // The second chunk's block is an ordinary block holding just the extra byte.
  EXPECT_EQ(*DecodeBlock(encoded.substr(second_header + kChunkHeaderSize)), "!");
  EXPECT_EQ(*DecodeChunked(encoded), over);
}

TEST(ChunkedBlockTest, StopsWhereTheSignatureEnds) {
  ScriptedRandom random({1});
  const std::string data = Noise(kChunkSize + 10);
  // Bytes that follow the last chunk but are no chunk are not part of the data.
  EXPECT_EQ(*DecodeChunked(EncodeChunked(data, Compression::kDefault, random) + "tail bytes!!"),
            data);
  // A chunk whose length runs past the end is an error.
  std::string encoded = EncodeChunked(data, Compression::kDefault, random);
  // Dropping the final byte leaves the last chunk shorter than its length field says.
  EXPECT_TRUE(DecodeChunked(encoded.substr(0, encoded.size() - 1)).status().IsDamaged());
}

TEST(ChunkedBlockTest, StreamsFilesThroughFileSourcesAndSinks) {
  testing::TempDir temp;
  // Two full chunks plus 12345 bytes, so the stream path writes three chunks.
  const std::string data = Noise(kChunkSize * 2 + 12345);
  testing::WriteFileBytes(temp / "in.bin", data);
  ScriptedRandom random({2});
  auto source = FileRegion::Open(temp / "in.bin");
  ASSERT_TRUE(source.ok());
  auto sink = FileSink::Create(temp / "encoded.bin");
  ASSERT_TRUE(sink.ok());
  ASSERT_TRUE(EncodeChunked(*source, Compression::kDefault, random, *sink).ok());
  // The sink is closed before the encoded file is reopened for reading.
  ASSERT_TRUE(sink->Close().ok());

  auto encoded = FileRegion::Open(temp / "encoded.bin");
  auto out = FileSink::Create(temp / "out.bin");
  ASSERT_TRUE(encoded.ok() && out.ok());
  ASSERT_TRUE(DecodeChunked(*encoded, *out).ok());
  ASSERT_TRUE(out->Close().ok());
  // The streamed encode and decode give back the original bytes.
  EXPECT_EQ(testing::ReadFileBytes(temp / "out.bin"), data);
}

}  // namespace
}  // namespace mz
