// Writes the seed corpus of the fuzz targets: a few valid inputs of each kind and a few
// broken ones that stop at each check of the decoders.
//
//   mz_fuzz_corpus OUTPUT-FOLDER     (writes OUTPUT-FOLDER/<target>/<name>)
//
// The output is deterministic, so rerunning it leaves the committed corpus unchanged.
// Seeds stay small (a few KiB): the fuzzer mutates them, and large seeds slow it down.
// Reproducers of fixed crashes live beside the seeds (e.g. "empty_input", run as a
// view without data); this program never removes them.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/coding.h"
#include "base/gbk.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A fixed sequence, so that scramble values differ between seeds yet never between runs.
class SequenceRandom final : public RandomSource {
 public:
  uint32_t Below(uint32_t bound) override {
    state_ = state_ * 1103515245u + 12345u;
    return (state_ >> 16) % bound;
  }

 private:
  uint32_t state_ = 1;
};

void WriteFile(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string Noise(size_t size) {
  SequenceRandom random;
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random.Below(256));
  }
  return bytes;
}

std::string GbkText() {
  return *gbk::FromUtf8("第一章 天地玄黄，宇宙洪荒。\r\n日月盈昃，辰宿列张。Chapter one.\r\n");
}

// A block whose length field and zlib stream are not scrambled, as older books hold it.
std::string PlainBlock(std::string_view data) {
  SequenceRandom random;
  std::string block = EncodeBlock(data, Compression::kDefault, random);
  // Undo the scramble with the value the trailer records, then drop the trailer.
  const auto a = static_cast<uint8_t>(block[block.size() - kBlockTrailerSize]);
  block.resize(block.size() - kBlockTrailerSize);
  const size_t prefix = ((block.size() - 1) % 255) + 1;
  for (size_t k = 0; k < prefix; ++k) {
    block[k] = static_cast<char>(static_cast<uint8_t>(block[k]) - 2 * k - a);
  }
  return block;
}

void WriteBlockSeeds(const fs::path& folder) {
  SequenceRandom random;
  const std::string text = EncodeBlock(GbkText(), Compression::kDefault, random);
  std::string wrong_length = text;
  wrong_length[1] = static_cast<char>(wrong_length[1] + 1);
  const std::string trailer = text.substr(text.size() - kBlockTrailerSize);
  const std::pair<const char*, std::string> seeds[] = {
      {"text", text},
      {"empty", EncodeBlock("", Compression::kDefault, random)},
      // 600 bytes stored: the scrambled prefix ends inside the stream.
      {"stored", EncodeBlock(Noise(600), Compression::kStored, random)},
      // L = 256: only the first byte of the length field is scrambled.
      {"prefix_one_byte", EncodeBlock(Noise(241), Compression::kStored, random)},
      {"plain", PlainBlock(GbkText())},
      {"truncated", text.substr(0, text.size() / 2) + trailer},
      {"wrong_length", wrong_length},
  };
  for (const auto& [name, bytes] : seeds) {
    WriteFile(folder / name, bytes);
  }
}

// One chunk as the encoder writes it: signature, block length, block. Readers take
// chunks of any size, so small ones make quick seeds.
std::string Chunk(std::string_view data, RandomSource& random) {
  const std::string block = EncodeBlock(data, Compression::kDefault, random);
  const std::string signature(reinterpret_cast<const char*>(kChunkSignature.data()),
                              kChunkSignature.size());
  return signature + U32(static_cast<uint32_t>(block.size())) + block;
}

void WriteChunkedSeeds(const fs::path& folder) {
  SequenceRandom random;
  // Repetitive text just over the chunk size: two real chunks that deflate to a few KiB.
  std::string big;
  while (big.size() <= kChunkSize) {
    big += GbkText();
  }
  const std::string small_chunks =
      Chunk(GbkText(), random) + Chunk("second", random) + Chunk(Noise(100), random);
  const std::pair<const char*, std::string> seeds[] = {
      {"single", EncodeChunked(GbkText(), Compression::kDefault, random)},
      {"two_chunks", EncodeChunked(big, Compression::kDefault, random)},
      {"small_chunks", small_chunks},
      {"tail_after_chunks", small_chunks + "not a chunk"},
      {"chunk_past_end", small_chunks.substr(0, small_chunks.size() - 3)},
  };
  for (const auto& [name, bytes] : seeds) {
    WriteFile(folder / name, bytes);
  }
}

std::string Record(uint8_t type, std::string_view name, std::string_view data = {}) {
  std::string record(10, '\0');
  record[0] = static_cast<char>(type);
  record += U32(static_cast<uint32_t>(name.size()));
  record += name;
  if (type == 2) {
    SequenceRandom random;
    const std::string block =
        data.empty() ? "" : EncodeChunked(data, Compression::kDefault, random);
    record += U32(static_cast<uint32_t>(block.size())) + block;
  }
  return record;
}

std::string Pack(const fs::path& main_file, bool with_main) {
  SequenceRandom random;
  StringSink sink;
  const Status status = with_main ? EncodePagePack(main_file, random, sink)
                                  : EncodeFolderPack(PageFilesFolder(main_file), random, sink);
  if (!status.ok()) {
    std::fprintf(stderr, "packing failed: %s\n", status.message().c_str());
    std::exit(1);
  }
  return sink.data();
}

void WritePackSeeds(const fs::path& folder, const fs::path& scratch) {
  const fs::path page = scratch / "index.htm";
  WriteFile(page, "<html><body><img src=\"index.files/pic.jpg\"></body></html>");
  WriteFile(scratch / "index.files" / "style.css", "body { color: black; }");
  WriteFile(scratch / "index.files" / "pic.jpg", Noise(300));
  WriteFile(scratch / "index.files" / "empty.txt", "");
  WriteFile(scratch / "index.files" / "图片" / "说明.txt", GbkText());
  const std::string zero = U32(0);
  const std::string end = std::string(1, '\x64') + std::string(9, '\0');
  const std::string main = Record(2, "index.htm", "ok");
  const std::pair<const char*, std::string> seeds[] = {
      {"page", Pack(page, true)},
      {"folder", Pack(page, false)},
      {"hostile_parent", zero + main + Record(1, "a\\..\\..") + Record(2, "x", "evil") + end},
      {"hostile_file", zero + main + Record(1, "ok.files") + Record(2, "..\\x", "evil") + end},
      {"hostile_absolute", zero + Record(2, "/abs", "evil") + end},
      {"hostile_nul", zero + Record(2, std::string("a\0b", 3), "evil") + end},
      {"unknown_type", zero + Record(7, "odd") + end},
      {"no_end", zero + main},
  };
  for (const auto& [name, bytes] : seeds) {
    WriteFile(folder / name, bytes);
  }
}

// Language files: a full one in GBK, one with a damaged line, one cut short.
void WriteLanguageSeeds(const fs::path& folder) {
  const std::string full =
      "[PageControl]\r\nTabSheet1=Contents\r\n[SButtonCa]\r\nSpeedButton4=Save\r\n"
      "SpeedButton9=Nine\r\n[SButtonHint]\r\nSpeedButton4=Save the book\r\n"
      "[USERTS]\r\nmstsarr106=Not|found\r\n[POPMENU1]\r\nO1=Expand\r\n"
      "[BLSTR]\r\nreadtsmm=Reading\r\n[MainMenu]\r\nFile=" +
      GbkText() + "\r\n";
  const std::pair<const char*, std::string> seeds[] = {
      {"full", full},
      {"damaged_line", "[MainMenu]\nFile=Book\n\xFF\xFE=\x81\n[USERTS]\nmstsarr3=x|y\n"},
      {"cut_short", full.substr(0, full.size() / 2)},
      {"repeated_sections", "[USERTS]\nmstsarr1=a\n[userts]\nmstsarr1=b\n[]\n=\n[x"},
  };
  for (const auto& [name, bytes] : seeds) {
    WriteFile(folder / name, bytes);
  }
}

}  // namespace
}  // namespace mz

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path out = argv[1];
  std::string pattern = (fs::temp_directory_path() / "mz_fuzz_corpus-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  mz::WriteBlockSeeds(out / "block_fuzz");
  mz::WriteChunkedSeeds(out / "chunked_fuzz");
  mz::WritePackSeeds(out / "pack_fuzz", pattern);
  mz::WriteLanguageSeeds(out / "language_fuzz");
  fs::remove_all(pattern);
  return 0;
}
