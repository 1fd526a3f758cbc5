// The carried-book slot of a reader program: found through the ELF section headers,
// its locator checked against the file, its fields encoded and decoded.
#include "storage/carried_book.h"

#include <gtest/gtest.h>

#include "base/coding.h"
#include "storage/book_reader.h"
#include "support/scripted_random.h"

namespace mz {
namespace {

// Writes value at byte offset at in place; nothing grows the string, so the caller must already
// have sized it to cover those bytes, as MakeElf does.
void Put16(std::string& bytes, size_t at, uint16_t value) {
  EncodeFixed16(reinterpret_cast<uint8_t*>(bytes.data() + at), value);
}
void Put32(std::string& bytes, size_t at, uint32_t value) {
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data() + at), value);
}
void Put64(std::string& bytes, size_t at, uint64_t value) {
  EncodeFixed64(reinterpret_cast<uint8_t*>(bytes.data() + at), value);
}

// A small ELF64 file: the file header, a section holding the empty slot, the
// section-name table and the section header table (null, slot, names), which ends the
// image.
struct ElfFile {
  std::string bytes;
  uint64_t slot_at = 64;
  uint64_t image_end = 0;
};

// Lays out, in order, a 64-byte file header, the slot at slot_at starting with kCarriedSlotMagic,
// the section-name table and three 64-byte section headers. The header table is written last, so
// image_end marks where anything appended to the file begins.
ElfFile MakeElf(std::string_view section_name = kCarriedSectionName) {
  ElfFile elf;
  std::string& bytes = elf.bytes;
  bytes.assign(64, '\0');
  // Only the identification start is set: the magic, class 2 for ELF64 and data 1 for
  // little-endian; other header bytes stay zero unless set below.
  bytes.replace(0, 6, "\x7f" "ELF\x02\x01");
  std::string slot(kCarriedSlotSize, '\0');
  slot.replace(0, kCarriedSlotMagic.size(), kCarriedSlotMagic);
  bytes += slot;
  const uint64_t names_at = bytes.size();
  // The leading NUL is built as a one-byte string because a bare "\0" literal would convert to an
  // empty string. The slot's name sits at index 1 and ".shstrtab" at section_name.size() + 2,
  // which is 14 for ".mzbook.bool".
  const std::string names = std::string("\0", 1) + std::string(section_name) + '\0' + ".shstrtab" + '\0';
  bytes += names;
  const uint64_t headers_at = bytes.size();
  bytes += std::string(3 * 64, '\0');
  const size_t slot_header = headers_at + 64;
  // Slot header fields follow the ELF64 section header layout: sh_name 1 at 0, type at 4,
  // sh_offset at 24 and sh_size at 32.
  Put32(bytes, slot_header, 1);
  Put32(bytes, slot_header + 4, 1);  // PROGBITS
  Put64(bytes, slot_header + 24, elf.slot_at);
  Put64(bytes, slot_header + 32, kCarriedSlotSize);
  const size_t names_header = headers_at + 128;
  Put32(bytes, names_header, static_cast<uint32_t>(section_name.size() + 2));
  Put32(bytes, names_header + 4, 3);  // STRTAB
  Put64(bytes, names_header + 24, names_at);
  Put64(bytes, names_header + 32, names.size());
  // Sets e_shoff, then e_shentsize 64, e_shnum 3 and e_shstrndx 2, which makes the third header
  // the name table.
  Put64(bytes, 0x28, headers_at);
  Put16(bytes, 0x3A, 64);
  Put16(bytes, 0x3C, 3);
  Put16(bytes, 0x3E, 2);
  elf.image_end = bytes.size();
  return elf;
}

// Writes the mark at +0, the start at +4 and the length at +12 of the locator; bytes +8 to +11
// keep the zeros MakeElf left.
void SetLocator(std::string& bytes, uint64_t slot_at, uint32_t mark, uint32_t start,
                uint32_t length) {
  Put32(bytes, slot_at + kLocatorOffsetInSlot, mark);
  Put32(bytes, slot_at + kLocatorOffsetInSlot + 4, start);
  Put32(bytes, slot_at + kLocatorOffsetInSlot + 12, length);
}

TEST(CarriedBookTest, TheSlotIsFoundThroughTheSectionHeaders) {
  const ElfFile elf = MakeElf();
  Result<std::optional<CarriedSlotPlace>> place = FindCarriedSlot(StringSource(elf.bytes));
  ASSERT_TRUE(place.ok()) << place.status().message();
  ASSERT_TRUE(place->has_value());
  EXPECT_EQ((*place)->slot, (Extent{elf.slot_at, kCarriedSlotSize}));
  EXPECT_EQ((*place)->image_end, elf.image_end);
}

TEST(CarriedBookTest, FilesWithoutTheSlotHaveNone) {
  ElfFile other_name = MakeElf(".mzbook.bool");
  ElfFile no_magic = MakeElf();
  no_magic.bytes[no_magic.slot_at] = 'X';
  ElfFile big_endian = MakeElf();
  // Byte 5 is the ELF data-encoding byte, and 2 declares big-endian.
  big_endian.bytes[5] = 2;
  // Every input must give ok with no slot rather than an error, including plain text that is not
  // ELF at all.
  for (const std::string& bytes : {other_name.bytes, no_magic.bytes, big_endian.bytes,
                                   std::string("MZ plain text of some length")}) {
    Result<std::optional<CarriedSlotPlace>> place = FindCarriedSlot(StringSource(bytes));
    ASSERT_TRUE(place.ok()) << place.status().message();
    EXPECT_FALSE(place->has_value());
  }
}

TEST(CarriedBookTest, LocatorIsCheckedAgainstTheFile) {
  const std::string book(1000, 'b');
  struct Case {
    const char* name;
    uint32_t mark;
    int64_t start_from_image_end;  // start = image end + this
    int64_t length_change;         // length = book size + this
    bool ok;
    StatusCode code;
    std::string_view reason;
  };
  // Starts are relative to image_end and lengths to the 1000-byte book. Mark 400 passes while 0
  // and 256 are not a book, and so is a zero length. A start one byte inside the image, or a
  // length of 1001 that overruns the file by one byte, is damage.
  const Case cases[] = {
      {"a book after the image", 400, 0, 0, true, StatusCode::kOk, ""},
      {"a book shorter than what follows", 400, 0, -10, true, StatusCode::kOk, ""},
      {"zeroed", 0, 0, 0, false, StatusCode::kNotABook, kNoCarriedBookReason},
      {"mark too small", 256, 0, 0, false, StatusCode::kNotABook, kNoCarriedBookReason},
      {"no length", 400, 0, -1000, false, StatusCode::kNotABook, kNoCarriedBookReason},
      {"past the end", 400, 0, 1, false, StatusCode::kDamaged, kLocatorPastEndReason},
      {"inside the image", 400, -1, 0, false, StatusCode::kDamaged, kLocatorInImageReason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ElfFile elf = MakeElf();
    const auto start = static_cast<uint32_t>(elf.image_end + c.start_from_image_end);
    const auto length = static_cast<uint32_t>(book.size() + c.length_change);
    SetLocator(elf.bytes, elf.slot_at, c.mark, start, length);
    elf.bytes += book;
    Result<uint64_t> located = LocateBook(StringSource(elf.bytes));
    ASSERT_EQ(located.ok(), c.ok) << (located.ok() ? "" : located.status().message());
    if (c.ok) {
      EXPECT_EQ(*located, elf.image_end);
    } else {
      EXPECT_EQ(located.status().code(), c.code);
      EXPECT_NE(located.status().message().find(c.reason), std::string::npos)
          << located.status().message();
    }
  }
}

TEST(CarriedBookTest, CutOrHostileHeadersAreRefusedNotRead) {
  const ElfFile elf = MakeElf();
  // Dropping 10 bytes cuts the tail off the last section header, so the header table runs past the
  // end of the file.
  std::string cut = elf.bytes.substr(0, elf.image_end - 10);  // section table cut short
  std::string huge_offset = elf.bytes;
  // An e_shoff this close to the 64-bit maximum makes offset plus table size overflow.
  Put64(huge_offset, 0x28, UINT64_MAX - 8);
  std::string names_outside = elf.bytes;
  // The last header starts 64 bytes before image_end, and +24 is its sh_offset, sent far beyond
  // the file.
  Put64(names_outside, elf.image_end - 64 + 24, UINT64_MAX - 1);
  for (const std::string& bytes : {cut, huge_offset, names_outside}) {
    Result<uint64_t> located = LocateBook(StringSource(bytes));
    ASSERT_FALSE(located.ok());
    EXPECT_TRUE(located.status().IsDamaged()) << located.status().message();
  }
}

TEST(CarriedBookTest, SlotFieldsRoundTrip) {
  testing::ScriptedRandom random{5};
  CarriedSlot slot;
  // The mark is drawn through random and must land in kLowestMark..kHighestMark; start and length
  // are kept as given.
  slot.locator = MakeCarriedLocator(4096, 777, random);
  EXPECT_GE(slot.locator.mark, kLowestMark);
  EXPECT_LE(slot.locator.mark, kHighestMark);
  slot.version = {"书名", "作者", "2024-05-06"};
  slot.icon_png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(kMaxIconBytes - 8, 'i');
  Result<std::string> bytes = EncodeCarriedSlot(slot);
  ASSERT_TRUE(bytes.ok());
  ASSERT_EQ(bytes->size(), kCarriedSlotSize);
  Result<CarriedSlot> decoded = DecodeCarriedSlot(*bytes);
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded->locator.start, 4096u);
  EXPECT_EQ(decoded->locator.length, 777u);
  EXPECT_EQ(decoded->locator.mark, slot.locator.mark);
  EXPECT_EQ(decoded->version.title, "书名");
  EXPECT_EQ(decoded->version.author, "作者");
  EXPECT_EQ(decoded->version.version, "2024-05-06");
  EXPECT_TRUE(decoded->icon_png == slot.icon_png);
}

TEST(CarriedBookTest, OversizedFieldsAreRefusedOrCut) {
  CarriedSlot slot;
  // One byte over kMaxIconBytes is refused as TooLarge, while an overlong title below is cut
  // instead.
  slot.icon_png = std::string(kMaxIconBytes + 1, 'i');
  Result<std::string> refused = EncodeCarriedSlot(slot);
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.status().IsTooLarge());
  EXPECT_EQ(refused.status().message(), kIconTooLargeMessage);

  slot.icon_png.clear();
  std::string title = "a";
  while (title.size() < 2 * kVersionFieldBytes) {
    title += "书";  // three bytes: the cut must fall between characters
  }
  slot.version.title = title;
  Result<CarriedSlot> decoded = DecodeCarriedSlot(*EncodeCarriedSlot(slot));
  ASSERT_TRUE(decoded.ok());
  // Each added character is three bytes: 1 + 52 × 3 = 157 fits within 159, but a 53rd character
  // would reach 160, so the cut falls before it rather than inside it.
  EXPECT_EQ(decoded->version.title.size(), 157u);  // "a" and 52 characters fit in 159 bytes
  EXPECT_EQ(title.rfind(decoded->version.title, 0), 0u);
}

}  // namespace
}  // namespace mz
