/*
 * Finds, encodes, decodes and checks the slot that a reader program carries for an appended book.
 * FindCarriedSlot reads the ELF64 header, both header tables and the section-name table. From them
 * it works out where the ELF image ends, and it picks the named section that begins with the
 * magic. LocateCarriedBook chains FindCarriedSlot, a read of the whole slot, DecodeCarriedSlot and
 * CheckCarriedLocator to give the book's start. EncodeCarriedSlot is the inverse of
 * DecodeCarriedSlot over the fixed layout, and MakeCarriedLocator builds the locator that goes
 * into it.
 */
#include "storage/carried_book.h"

#include <algorithm>
#include <array>

#include "base/coding.h"
#include "storage/book_reader.h"

namespace mz {
namespace {

// The ELF64 fields read here (little-endian files only).
constexpr size_t kElfHeaderSize = 64;
// Minimum entry sizes, equal to the standard ELF64 section and program header sizes. ReadTable
// refuses smaller entries, so every fixed-offset field read below (up to byte 40 of an entry)
// stays inside its entry.
constexpr size_t kSectionHeaderSize = 64;
constexpr size_t kProgramHeaderSize = 56;
constexpr uint32_t kSectionNoBits = 8;  // SHT_NOBITS: takes no room in the file
// Caps either table's entry count. With entries of at most 65535 bytes a table stays under 2^28
// bytes, so a single ReadAt covers it.
constexpr uint16_t kMaxHeaders = 4096;

// Shared by every structural failure: a table or the name table lying outside the file, an entry
// that is too small, or too many entries.
Status Malformed() {
  return Status::Damaged(std::string(kBookDamagedMessage) + "：程序文件的节表不完整");
}

// A byte view of `text` with no copy; the string must outlive the span.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool IsElf64LittleEndian(std::span<const uint8_t> header) {
  return header.size() >= kElfHeaderSize && header[0] == 0x7F && header[1] == 'E' &&
         header[2] == 'L' && header[3] == 'F' && header[4] == 2 /* 64-bit */ &&
         header[5] == 1 /* little-endian */;
}

// Where a header table lies, as the ELF header gives it: file offset, entry size and entry count.
struct TableShape {
  uint64_t offset = 0;
  uint16_t entry_size = 0;
  uint16_t count = 0;
};

// Reads a header table whose entries must be at least `minimum` bytes; an empty table
// gives an empty string.
Result<std::string> ReadTable(const ByteSource& file, const TableShape& shape, size_t minimum) {
  std::string table;
  if (shape.count == 0) {
    return table;
  }
  // Checked before any read, so an oversized or too-small claim is Malformed without allocating
  // anything.
  if (shape.entry_size < minimum || shape.count > kMaxHeaders) {
    return Malformed();
  }
  // At most 4096 * 65535 bytes, so the product cannot overflow.
  const uint64_t length = uint64_t{shape.entry_size} * shape.count;
  // The offset is tested first, then `length > size - offset`, so the check itself cannot wrap:
  // offset 900 with length 200 in a 1000-byte file fails because 200 > 100.
  if (shape.offset > file.size() || length > file.size() - shape.offset ||
      !file.ReadAt(shape.offset, length, &table).ok()) {
    return Malformed();
  }
  return table;
}

// The end of what the program headers place in the file.
uint64_t SegmentsEnd(std::span<const uint8_t> table, const TableShape& shape) {
  uint64_t end = 0;
  for (uint16_t i = 0; i < shape.count; ++i) {
    const uint8_t* entry = table.data() + size_t{i} * shape.entry_size;
    // These are p_offset and p_filesz of an ELF64 program header. Every entry counts whatever its
    // type, and the in-memory size is not used.
    const uint64_t offset = DecodeFixed64(entry + 8);
    const uint64_t size = DecodeFixed64(entry + 32);
    // A saturating sum: offset 0x10 with size UINT64_MAX gives UINT64_MAX instead of wrapping to
    // 0x0F.
    end = std::max(end, offset + std::min<uint64_t>(size, UINT64_MAX - offset));
  }
  return end;
}

// The name of section header `entry` from the section-name table `names`.
std::string_view SectionName(std::string_view names, const uint8_t* entry) {
  // sh_name is a byte offset into the name table. An offset at or past the table's end gives an
  // empty name, which never equals kCarriedSectionName.
  const uint32_t at = DecodeFixed32(entry);
  if (at >= names.size()) {
    return {};
  }
  const std::string_view rest = names.substr(at);
  // The name runs to the first NUL, or to the end of the table when no NUL follows.
  return rest.substr(0, rest.find('\0'));
}

// Cuts `text` to at most `limit` bytes without splitting a UTF-8 character.
std::string CutUtf8(std::string_view text, size_t limit) {
  if (text.size() <= limit) {
    return std::string(text);
  }
  size_t end = limit;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut lands on a lead byte. With
  // three-byte characters and limit 5, text[5] and text[4] continue the character begun at 3, so
  // end becomes 3 and one whole character is kept.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) {
    --end;
  }
  return std::string(text.substr(0, end));
}

// Takes a NUL-padded field up to its first NUL; a field with no NUL is taken whole.
std::string ReadField(std::string_view bytes) {
  return std::string(bytes.substr(0, bytes.find('\0')));
}

}  // namespace

Result<std::optional<CarriedSlotPlace>> FindCarriedSlot(const ByteSource& file) {
  std::string header;
  // A file that is too short, unreadable or not ELF64 little-endian is simply not a reader
  // program: the result is nullopt, not an error.
  if (file.size() < kElfHeaderSize || !file.ReadAt(0, kElfHeaderSize, &header).ok() ||
      !IsElf64LittleEndian(Bytes(header))) {
    return std::optional<CarriedSlotPlace>();
  }
  const auto* elf = reinterpret_cast<const uint8_t*>(header.data());
  // Reads e_phoff, e_phentsize and e_phnum at 0x20, 0x36 and 0x38. The section table comes
  // likewise from e_shoff, e_shentsize and e_shnum, and e_shstrndx sits at 0x3E.
  const TableShape programs{DecodeFixed64(elf + 0x20), DecodeFixed16(elf + 0x36),
                            DecodeFixed16(elf + 0x38)};
  const TableShape sections{DecodeFixed64(elf + 0x28), DecodeFixed16(elf + 0x3A),
                            DecodeFixed16(elf + 0x3C)};
  const uint16_t names_index = DecodeFixed16(elf + 0x3E);
  // Both tables are read before either status is checked, and a bad program table is reported
  // ahead of a bad section table.
  Result<std::string> program_table = ReadTable(file, programs, kProgramHeaderSize);
  Result<std::string> section_table = ReadTable(file, sections, kSectionHeaderSize);
  if (!program_table.ok()) {
    return program_table.status();
  }
  if (!section_table.ok()) {
    return section_table.status();
  }
  // With no sections, or a name-table index outside the table, no named section can be found, so
  // the result is nullopt.
  if (sections.count == 0 || names_index >= sections.count) {
    return std::optional<CarriedSlotPlace>();
  }
  const auto* table = reinterpret_cast<const uint8_t*>(section_table->data());
  const uint8_t* names_entry = table + size_t{names_index} * sections.entry_size;
  // These are sh_offset and sh_size of the name-table section, bounds-checked in the same way as
  // ReadTable before the read.
  const uint64_t names_offset = DecodeFixed64(names_entry + 24);
  const uint64_t names_size = DecodeFixed64(names_entry + 32);
  std::string names;
  if (names_offset > file.size() || names_size > file.size() - names_offset ||
      !file.ReadAt(names_offset, names_size, &names).ok()) {
    return Malformed();
  }
  CarriedSlotPlace place;
  // image_end starts at the 64-byte ELF header and grows to the end of each header table and every
  // segment. A table with no entries adds only its offset.
  place.image_end = std::max<uint64_t>(kElfHeaderSize, sections.offset + section_table->size());
  place.image_end = std::max(place.image_end, programs.offset + program_table->size());
  place.image_end = std::max(place.image_end, SegmentsEnd(Bytes(*program_table), programs));
  std::optional<Extent> slot;
  for (uint16_t i = 0; i < sections.count; ++i) {
    const uint8_t* entry = table + size_t{i} * sections.entry_size;
    const uint64_t offset = DecodeFixed64(entry + 24);
    const uint64_t size = DecodeFixed64(entry + 32);
    // NOBITS sections occupy no file bytes, so counting their sizes would push image_end past data
    // that is not there.
    if (DecodeFixed32(entry + 4) != kSectionNoBits) {
      place.image_end = std::max(place.image_end, offset + std::min(size, UINT64_MAX - offset));
    }
    // A candidate must carry the kCarriedSectionName name, hold a whole slot, and have the slot's
    // bytes inside the file. A later match replaces an earlier one.
    if (SectionName(names, entry) == kCarriedSectionName && size >= kCarriedSlotSize &&
        offset <= file.size() && kCarriedSlotSize <= file.size() - offset) {
      slot = Extent{offset, kCarriedSlotSize};
    }
  }
  std::string magic;
  // Only the magic is read here; LocateCarriedBook reads the rest of the slot. A wrong or
  // unreadable magic gives nullopt, not Damaged.
  if (!slot || !file.ReadAt(slot->offset, kCarriedSlotMagic.size(), &magic).ok() ||
      magic != kCarriedSlotMagic) {
    return std::optional<CarriedSlotPlace>();
  }
  place.slot = *slot;
  return std::optional<CarriedSlotPlace>(place);
}

Result<std::string> EncodeCarriedSlot(const CarriedSlot& slot) {
  // Refused before anything is built, because the icon must fit in the kMaxIconBytes that make up
  // the rest of the slot after kIconOffsetInSlot.
  if (slot.icon_png.size() > kMaxIconBytes) {
    return Status::TooLarge(std::string(kIconTooLargeMessage));
  }
  // Starting from all zeros leaves the unused locator word, the word at 36, field padding and the
  // icon's tail as NUL. The slot is 520 + 16958 = 17478 bytes.
  std::string bytes(kCarriedSlotSize, '\0');
  std::copy(kCarriedSlotMagic.begin(), kCarriedSlotMagic.end(), bytes.begin());
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeFixed32(out + kLocatorOffsetInSlot, slot.locator.mark);
  // Offset +8 is left zero and the length goes at +12, matching the four-word locator layout.
  EncodeFixed32(out + kLocatorOffsetInSlot + 4, slot.locator.start);
  EncodeFixed32(out + kLocatorOffsetInSlot + 12, slot.locator.length);
  EncodeFixed32(out + kIconLengthOffsetInSlot, static_cast<uint32_t>(slot.icon_png.size()));
  const std::array<const std::string*, 3> fields{&slot.version.title, &slot.version.author,
                                                  &slot.version.version};
  for (size_t i = 0; i < fields.size(); ++i) {
    // Cutting to 159 bytes leaves at least one NUL in every 160-byte field, and ReadField relies
    // on that NUL to end the text.
    const std::string text = CutUtf8(*fields[i], kVersionFieldBytes - 1);
    // Replacing with an equal count and length overwrites in place, so the string stays
    // kCarriedSlotSize long.
    bytes.replace(kVersionOffsetInSlot + i * kVersionFieldBytes, text.size(), text);
  }
  bytes.replace(kIconOffsetInSlot, slot.icon_png.size(), slot.icon_png);
  return bytes;
}

Result<CarriedSlot> DecodeCarriedSlot(std::string_view bytes) {
  // Any input of kCarriedSlotSize bytes or more is accepted; bytes past the slot are ignored.
  if (bytes.size() < kCarriedSlotSize || bytes.substr(0, kCarriedSlotMagic.size()) != kCarriedSlotMagic) {
    return Status::Damaged(std::string(kBookDamagedMessage));
  }
  const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
  CarriedSlot slot;
  slot.locator.mark = DecodeFixed32(in + kLocatorOffsetInSlot);
  slot.locator.start = DecodeFixed32(in + kLocatorOffsetInSlot + 4);
  slot.locator.length = DecodeFixed32(in + kLocatorOffsetInSlot + 12);
  const uint32_t icon_length = DecodeFixed32(in + kIconLengthOffsetInSlot);
  // This check keeps the icon substring inside the slot.
  if (icon_length > kMaxIconBytes) {
    return Status::Damaged(std::string(kBookDamagedMessage));
  }
  slot.version.title = ReadField(bytes.substr(kVersionOffsetInSlot, kVersionFieldBytes));
  slot.version.author =
      ReadField(bytes.substr(kVersionOffsetInSlot + kVersionFieldBytes, kVersionFieldBytes));
  slot.version.version =
      ReadField(bytes.substr(kVersionOffsetInSlot + 2 * kVersionFieldBytes, kVersionFieldBytes));
  slot.icon_png = std::string(bytes.substr(kIconOffsetInSlot, icon_length));
  return slot;
}

Status CheckCarriedLocator(const CarriedLocator& locator, const CarriedSlotPlace& place,
                           uint64_t file_size) {
  const std::string damaged = std::string(kBookDamagedMessage) + "：";
  // No-book is checked first, so a program as built (mark 0) gives NotABook rather than a position
  // failure.
  if (!locator.carries_book()) {
    return Status::NotABook(std::string(kNotABookMessage) + "：" + std::string(kNoCarriedBookReason));
  }
  // A book that starts before image_end would overlap the ELF image.
  if (locator.start < place.image_end) {
    return Status::Damaged(damaged + std::string(kLocatorInImageReason));
  }
  // Summed in 64 bits so a 32-bit start and length cannot wrap: start 0xFFFFFFF0 with length 0x20
  // gives 0x100000010, not 0x10.
  if (uint64_t{locator.start} + locator.length > file_size) {
    return Status::Damaged(damaged + std::string(kLocatorPastEndReason));
  }
  return Status::Ok();
}

Result<std::optional<uint64_t>> LocateCarriedBook(const ByteSource& file) {
  Result<std::optional<CarriedSlotPlace>> place = FindCarriedSlot(file);
  if (!place.ok()) {
    return place.status();
  }
  if (!place->has_value()) {
    return std::optional<uint64_t>();
  }
  std::string bytes;
  // FindCarriedSlot has already shown that kCarriedSlotSize bytes at this offset lie inside the
  // file.
  if (Status read = file.ReadAt((*place)->slot.offset, kCarriedSlotSize, &bytes); !read.ok()) {
    return read;
  }
  Result<CarriedSlot> slot = DecodeCarriedSlot(bytes);
  if (!slot.ok()) {
    return slot.status();
  }
  if (Status checked = CheckCarriedLocator(slot->locator, **place, file.size()); !checked.ok()) {
    return checked;
  }
  return std::optional<uint64_t>(slot->locator.start);
}

CarriedLocator MakeCarriedLocator(uint32_t start, uint32_t length, RandomSource& random) {
  // Both bounds lie above 256, so a mark drawn between them names a book whenever length is
  // nonzero.
  return CarriedLocator{random.Between(kLowestMark, kHighestMark), start, length};
}

}  // namespace mz
