/*
 * Builds book files byte by byte and reads the packs embedded in them back out, with every integer
 * a 4-byte little-endian word. WriteBook lays out a header, a settings record, a text-format block
 * and four pack sections, each possibly empty. It patches section positions and sizes into its
 * settings copy afterwards, and stamps the checksum at offset 228 last because the checksum covers
 * the rest. ReadPacks adds up size fields from the header and the settings record to find each
 * section, then hands each pack to ReadPack. ReadPack decodes file records through DecodeBlock
 * into one map from section path to file bytes.
 */
#include "independent_book.h"

#include <zlib.h>

#include <cstdint>
#include <stdexcept>

namespace mz::independent {
namespace {

// These fixed widths are used both to build the header, settings record and text-format block and
// to step over them when reading.
constexpr size_t kHeader = 256;
constexpr size_t kSettings = 656;
constexpr size_t kTextFormat = 396;

// The value is assembled from the highest byte down, so bytes 01 02 00 00 give 0x201. It throws
// rather than read past the end, which is how truncated input surfaces.
uint32_t U32(const std::string& bytes, size_t at) {
  if (at + 4 > bytes.size()) {
    throw std::runtime_error("field past the end at " + std::to_string(at));
  }
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
  }
  return value;
}

// The caller must already have four bytes of room at at.
void PutU32(std::string& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::string Word(uint32_t value) {
  std::string bytes(4, '\0');
  PutU32(bytes, 0, value);
  return bytes;
}

void PutShortString(std::string& bytes, size_t at, const std::string& text) {
  // The length byte wraps for text over 255 bytes. replace grows the string if the text runs past
  // its end.
  bytes[at] = static_cast<char>(text.size());
  bytes.replace(at + 1, text.size(), text);
}

// A compressed block as the writer makes it: length, zlib stream, scrambled prefix
// and the 10-byte trailer, with a = 7.
std::string CompressedBlock(const std::string& data) {
  uLongf size = compressBound(data.size());
  std::string stream(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(stream.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), data.size(),
                Z_DEFAULT_COMPRESSION) != Z_OK) {
    throw std::runtime_error("compress2");
  }
  stream.resize(size);
  std::string block = Word(static_cast<uint32_t>(data.size())) + stream;
  const int a = 7;
  // The scrambled prefix length cycles from 1 to 255: a 300-byte block scrambles (299 % 255) + 1 =
  // 45 bytes, and a 255-byte block all 255.
  const size_t scrambled = ((block.size() - 1) % 255) + 1;
  for (size_t k = 0; k < scrambled; ++k) {
    // Byte k gets 2k + a added mod 256, so with a = 7 byte 0 rises by 7 and byte 3 by 13.
    block[k] = static_cast<char>((static_cast<uint8_t>(block[k]) + 2 * k + a) % 256);
  }
  for (int i = 0; i < 10; ++i) {
    // The trailer reads a, a+5, ..., a+45. DecodeBlock recognises it from its first six bytes and
    // takes a from the first.
    block += static_cast<char>((a + 5 * i) % 256);
  }
  return block;
}

std::string DecodeBlock(std::string block) {
  // Blocks of 10 bytes or fewer, and blocks without the trailer pattern, are taken as plain: a
  // 4-byte length, then the zlib stream.
  if (block.size() > 10) {
    const size_t t = block.size() - 10;
    bool scrambled = true;
    for (int i = 1; i <= 5; ++i) {
      scrambled = scrambled && static_cast<uint8_t>(block[t + i]) ==
                                   static_cast<uint8_t>(static_cast<uint8_t>(block[t]) + 5 * i);
    }
    if (scrambled) {
      const int a = static_cast<uint8_t>(block[t]);
      block.resize(t);
      // The length is computed after the trailer is cut off, giving the same prefix length
      // CompressedBlock scrambled.
      const size_t prefix = ((block.size() - 1) % 255) + 1;
      for (size_t k = 0; k < prefix; ++k) {
        block[k] = static_cast<char>((static_cast<uint8_t>(block[k]) - 2 * k - a) & 0xFF);
      }
    }
  }
  const uint32_t length = U32(block, 0);
  std::string data(length, '\0');
  uLongf size = length;
  // Inflation must both succeed and fill exactly the stated length.
  if (uncompress(reinterpret_cast<Bytef*>(data.data()), &size,
                 reinterpret_cast<const Bytef*>(block.data()) + 4, block.size() - 4) != Z_OK ||
      size != length) {
    throw std::runtime_error("block does not inflate to its length");
  }
  return data;
}

std::string Tag(uint8_t type) {
  std::string tag(10, '\0');
  tag[0] = static_cast<char>(type);
  return tag;
}

std::string FileRecord(const std::string& name, const std::string& bytes) {
  // An empty file gets block length zero and no block, which ReadPack reads back as empty data
  // without calling DecodeBlock.
  const std::string block = bytes.empty() ? std::string() : CompressedBlock(bytes);
  return Tag(2) + Word(static_cast<uint32_t>(name.size())) + name +
         Word(static_cast<uint32_t>(block.size())) + block;
}

// The pack itself: its zero word, the main file, the folder, the end tag.
std::string EncodePack(const Pack& pack) {
  std::string out = Word(0) + FileRecord(pack.main_name, pack.main_bytes);
  if (!pack.folder_name.empty()) {
    out += Tag(1) + Word(static_cast<uint32_t>(pack.folder_name.size())) + pack.folder_name;
    // Folder files come after the folder record, so ReadPack joins each name to that folder.
    for (const auto& [name, bytes] : pack.folder_files) {
      out += FileRecord(name, bytes);
    }
  }
  return out + Tag(100);
}

// A section holding a pack: the 4-byte word, then the pack; its size counts both.
std::string PackSection(const std::optional<Pack>& pack, bool older_form) {
  if (!pack) {
    return {};
  }
  // The newer form puts a second zero word in front of the pack's own zero word; the older form is
  // the pack alone.
  return older_form ? EncodePack(*pack) : Word(0) + EncodePack(*pack);
}

uint32_t FileChecksum(const std::string& book) {
  // Whole 4096-byte pages are summed. A 10000-byte book has n = 2 and sums 8192 bytes, and a book
  // under 4096 bytes is summed whole. Past 2052095 bytes n would reach 501, so it is held at 500.
  size_t n = std::max<size_t>(1, book.size() / 4096);
  if (book.size() > 2052095) {
    n = 500;
  }
  const size_t covered = std::min(book.size(), n * 4096);
  uint32_t sum = 0;
  for (size_t i = 0; i < covered; ++i) {
    sum += static_cast<uint8_t>(book[i]);
  }
  // Bytes 228 to 231, where WriteBook stores the checksum, are taken back out, so the sum is the
  // same before and after it is stored.
  for (size_t i = 228; i < 232; ++i) {
    sum -= static_cast<uint8_t>(book[i]);
  }
  return sum - 0x2E6D7A73u;
}

std::string Header(bool browse, bool has_title) {
  std::string header(kHeader, '\0');
  header[216] = has_title ? 1 : 0;
  PutShortString(header, 0, "independent");
  PutShortString(header, 21, "8.9.6");
  header[113] = 70;
  header[114] = 40;
  header[115] = 50;
  // With 70, 40 and 50 stored above, this is 160 % 197 + 53 = 213 for a browse book and 160 + 17 =
  // 177 otherwise.
  header[116] = static_cast<char>((70 + 40 + 50) % 197 + (browse ? 53 : 17));
  header[129] = 30;
  // ReadPacks multiplies this field by the count at offset 56. That count stays zero here, so
  // nothing is skipped for it.
  PutU32(header, 204, 296);
  header[223] = 2;
  PutShortString(header, 238, "!!!mzschina5!!!");
  uint32_t sum = 0;
  // Byte 227 holds the sum of bytes 0 to 226 mod 251, so every earlier byte must be set before it.
  for (size_t i = 0; i < 227; ++i) {
    sum += static_cast<uint8_t>(header[i]);
  }
  header[227] = static_cast<char>(sum % 251);
  return header;
}

std::string TextFormatBlock() {
  std::string block(kTextFormat, '\0');
  PutShortString(block, 0, "SimSun");
  PutU32(block, 52, 12);
  PutShortString(block, 88, "1.0");
  return block;
}

// Reads a pack (starting at its zero word) into `files` under `section`.
void ReadPack(const std::string& pack, const std::string& section,
              std::map<std::string, std::string>& files) {
  if (pack.size() < 4 || U32(pack, 0) != 0) {
    throw std::runtime_error(section + ": the pack does not begin with its zero word");
  }
  size_t at = 4;
  std::string folder;
  for (;;) {
    if (at + 10 > pack.size()) {
      throw std::runtime_error(section + ": no end tag");
    }
    const uint8_t type = static_cast<uint8_t>(pack[at]);
    // Every record, the end tag included, opens with a 10-byte tag of which only the first byte is
    // read.
    at += 10;
    if (type == 100) {
      return;
    }
    if (type != 1 && type != 2) {
      throw std::runtime_error(section + ": record type " + std::to_string(type));
    }
    const uint32_t name_length = U32(pack, at);
    std::string name = pack.substr(at + 4, name_length);
    at += 4 + name_length;
    if (type == 1) {
      // A folder record only sets the folder for the file records after it, and a later folder
      // record replaces it. Backslashes become slashes so keys use one separator.
      folder = name;
      for (char& c : folder) {
        c = c == '\\' ? '/' : c;
      }
      continue;
    }
    const uint32_t length = U32(pack, at);
    at += 4;
    if (at + length > pack.size()) {
      throw std::runtime_error(section + ": file past the pack");
    }
    const std::string data = length == 0 ? std::string() : DecodeBlock(pack.substr(at, length));
    at += length;
    // Keys look like resource/page.files/pic.jpg. A repeated path overwrites the earlier entry.
    files[section + "/" + (folder.empty() ? name : folder + "/" + name)] = data;
  }
}

}  // namespace

std::string WriteBook(const Book& book) {
  std::string bytes = Header(book.browse, !book.title_text.empty());
  // The header leaves zero in every size field ReadPacks adds up before the settings record, so
  // that record starts right after the header.
  const size_t settings_at = bytes.size();  // no notice, entries, catalogue or sections
  std::string settings(kSettings, '\0');
  settings[324] = static_cast<char>(book.browse ? 3 : 1);
  PutShortString(settings, 0, book.title_text.substr(0, 128));
  PutShortString(settings, 268, "240305070809.bj");
  bytes += settings;  // the storage fields are filled in below
  bytes += TextFormatBlock();
  const std::string resource = PackSection(book.resource, book.older_form);
  bytes += resource;
  // Each position is bytes.size() taken just before its section is appended, so it points at the
  // section's first byte.
  PutU32(settings, 368, static_cast<uint32_t>(resource.size()));
  PutU32(settings, 388, static_cast<uint32_t>(bytes.size()));
  PutU32(settings, 400, static_cast<uint32_t>(bytes.size()));
  PutU32(settings, 424, static_cast<uint32_t>(bytes.size()));
  const std::string links = PackSection(book.external_links, book.older_form);
  PutU32(settings, 464, static_cast<uint32_t>(bytes.size()));
  PutU32(settings, 468, static_cast<uint32_t>(links.size()));
  bytes += links;
  const std::string web_template = PackSection(book.web_template, book.older_form);
  PutU32(settings, 484, static_cast<uint32_t>(bytes.size()));
  PutU32(settings, 488, static_cast<uint32_t>(web_template.size()));
  bytes += web_template;
  const std::string configuration = PackSection(book.configuration, book.older_form);
  // Configuration gets only a size. ReadPacks places it straight after the web template, which is
  // where it is appended.
  PutU32(settings, 588, static_cast<uint32_t>(configuration.size()));
  bytes += configuration;
  // The patched copy replaces the placeholder only once every position and size is known.
  bytes.replace(settings_at, kSettings, settings);
  if (!book.browse) {
    // The copy of the header is taken before the checksum is stored, so its bytes 228 to 231 are
    // still zero.
    bytes += bytes.substr(0, kHeader);
  }
  PutU32(bytes, 228, FileChecksum(bytes));
  return bytes;
}

std::map<std::string, std::string> ReadPacks(const std::string& file) {
  if (file.size() < kHeader || file.compare(239, 15, "!!!mzschina5!!!") != 0) {
    throw std::runtime_error("no book marker");
  }
  // Each offset adds one size field to the previous one, ending at the settings record. With
  // WriteBook's zeros this gives p = 256.
  const uint64_t records = kHeader + U32(file, 208);
  const uint64_t catalogue = records + uint64_t{U32(file, 56)} * U32(file, 204);
  const uint64_t content = catalogue + U32(file, 196);
  const uint64_t link = content + U32(file, 200);
  const uint64_t p = link + U32(file, 212);
  if (p + kSettings > file.size()) {
    throw std::runtime_error("settings record past the end");
  }
  const std::string settings = file.substr(p, kSettings);
  const uint64_t music = p + kSettings + U32(settings, 300);
  const uint64_t picture = music + U32(settings, 296);
  // The music size, the picture size, a third settings field and the fixed text-format block are
  // stepped over. With WriteBook's zeros the resource section starts at 256 + 656 + 396 = 1308.
  const uint64_t resource_at = picture + U32(settings, 328) + kTextFormat;

  struct Section {
    const char* name;
    uint64_t position;
    uint32_t size;
  } sections[] = {
      {"resource", resource_at, U32(settings, 368)},
      {"external_links", U32(settings, 464), U32(settings, 468)},
      {"web_template", U32(settings, 484), U32(settings, 488)},
      {"configuration", uint64_t{U32(settings, 484)} + U32(settings, 488), U32(settings, 588)},
  };
  std::map<std::string, std::string> files;
  for (const Section& section : sections) {
    // A zero size means the section is absent, matching the empty string PackSection returns for
    // no pack.
    if (section.size == 0) {
      continue;
    }
    if (section.size < 4 || section.position + section.size > file.size()) {
      throw std::runtime_error(std::string(section.name) + ": size out of the file");
    }
    // The pack is unpacked at position + 4; the size counts the word before it.
    ReadPack(file.substr(section.position + 4, section.size - 4), section.name, files);
  }
  return files;
}

}  // namespace mz::independent
