// A book carried by the reader program: the `mzbook` binary with a book appended after
// its last byte.
//
// The reader binary reserves a slot of its own in an ELF section named
// kCarriedSectionName. The slot is found by walking the file's section headers (the
// whole file is never scanned), and recognised by its magic. Its layout:
//
//   0    16  magic kCarriedSlotMagic
//   16   16  locator: mark (above 256 marks a book), S (where the book starts), 0,
//            L (the book's length; 0: no book) -- four 32-bit little-endian values
//   32    4  icon length (0: no icon of its own)
//   36    4  0
//   40  480  version information: title, author, version; 160 bytes each, UTF-8,
//            NUL-padded
//   520 ...  the icon, a PNG image of at most kMaxIconBytes
//
// The program as built has the magic and zeros; the generator patches the slot in its
// copy. The book lies at S..S+L, after the ELF image (the headers and every section and
// segment the headers name), and every position inside it is absolute in the file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/byte_io.h"
#include "storage/extent.h"

namespace mz {

inline constexpr std::string_view kCarriedSectionName = ".mzbook.book";
inline constexpr std::string_view kCarriedSlotMagic{"mzbook-carried:1", 16};
// The largest icon the slot holds (an icon image must stay below 16 959 bytes).
inline constexpr size_t kMaxIconBytes = 16958;
inline constexpr size_t kVersionFieldBytes = 160;
inline constexpr size_t kLocatorOffsetInSlot = 16;
inline constexpr size_t kIconLengthOffsetInSlot = 32;
inline constexpr size_t kVersionOffsetInSlot = 40;
inline constexpr size_t kIconOffsetInSlot = kVersionOffsetInSlot + 3 * kVersionFieldBytes;
inline constexpr size_t kCarriedSlotSize = kIconOffsetInSlot + kMaxIconBytes;
// A locator mark is drawn from this range; any mark above 256 names a book.
inline constexpr uint32_t kLowestMark = 345;
inline constexpr uint32_t kHighestMark = 682;

// Messages of the carried book.
inline constexpr std::string_view kIconTooLargeMessage =
    "导入的图标太大，请改变大小或颜色后再导入!";
inline constexpr std::string_view kNoCarriedBookReason = "这个程序文件没有携带图书";
inline constexpr std::string_view kLocatorPastEndReason = "图书位置超出了文件末尾，文件不完整";
inline constexpr std::string_view kLocatorInImageReason = "图书位置与程序本身重叠";

// Title, author and version of the carried book, shown by launchers and "about".
struct VersionInformation {
  std::string title;    // UTF-8, at most kVersionFieldBytes - 1 bytes kept
  std::string author;
  std::string version;
};

struct CarriedLocator {
  uint32_t mark = 0;
  uint32_t start = 0;   // S
  uint32_t length = 0;  // L
  bool carries_book() const { return mark > 256 && length != 0; }
};

// Everything the slot holds.
struct CarriedSlot {
  CarriedLocator locator;
  VersionInformation version;
  std::string icon_png;  // empty: the program's own icon
};

// Where the slot lies in an ELF file, and where the ELF image ends.
struct CarriedSlotPlace {
  Extent slot;              // absolute offset of the slot in the file, kCarriedSlotSize
  uint64_t image_end = 0;   // the first byte after the ELF image
};

// The slot of `file`: nullopt when the file is no 64-bit little-endian ELF file or has
// no section of that name holding the magic. A malformed ELF file whose headers point
// outside it is Status::Damaged.
Result<std::optional<CarriedSlotPlace>> FindCarriedSlot(const ByteSource& file);

// Encodes and decodes the slot's bytes (kCarriedSlotSize). Encoding refuses an icon
// larger than kMaxIconBytes (Status::TooLarge, kIconTooLargeMessage); longer version
// texts are cut at a character boundary.
Result<std::string> EncodeCarriedSlot(const CarriedSlot& slot);
Result<CarriedSlot> DecodeCarriedSlot(std::string_view bytes);

// The start S of the book `file` carries, read from its slot. nullopt: the file has no
// slot (it is no reader program). A slot whose locator names no book is
// Status::NotABook (kNoCarriedBookReason); a locator whose book runs past the end of the
// file or starts inside the ELF image is Status::Damaged with the reason.
Result<std::optional<uint64_t>> LocateCarriedBook(const ByteSource& file);

// Checks a decoded locator against the file it came from.
Status CheckCarriedLocator(const CarriedLocator& locator, const CarriedSlotPlace& place,
                           uint64_t file_size);

// A locator for a book of `length` bytes at `start`, with a drawn mark.
CarriedLocator MakeCarriedLocator(uint32_t start, uint32_t length, RandomSource& random);

}  // namespace mz
