// The book file as a whole: the constants of the format, the two checksums, the
// opening-mode check byte, writer versions, and where each section lies.
//
// A book starts at offset S of its file: 0 for a book file, the append point for a
// book carried inside a reader executable. All positions stored inside a book are
// absolute positions in the containing file. Sections 1..14 lie back to back after the
// header; the later ones are found by positions in the settings record:
//
//   header (256) | opening notice | entry table | catalogue text | content section |
//   link section | settings record (656) | cover | annotation list | header picture |
//   music section | book picture | text format block (396) | resource pack |
//   attachment tables, attachment data, summary section, external-link pack,
//   web template pack, book configuration pack (by position) | trailer header copy
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/atomic_file.h"
#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "base/version_text.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"
#include "storage/byte_io.h"
#include "storage/extent.h"
#include "storage/text_format_block.h"

namespace mz {

// Constants of the format. Books made with other values are not readable.
namespace format {
// Header byte 227 = sum of header bytes 0..226 mod this.
inline constexpr uint32_t kHeaderChecksumModulus = 251;
// Subtracted from the byte sum of the file checksum.
inline constexpr uint32_t kFileChecksumAddend = 0x2E6D7A73;
// Header byte 116 = (byte 113 + byte 114 + byte 115) mod this + the mode's offset.
inline constexpr uint32_t kOpeningModeModulus = 197;
inline constexpr uint8_t kOpeningModeOffsetNormal = 17;
inline constexpr uint8_t kOpeningModeOffsetReadOnly = 37;
inline constexpr uint8_t kOpeningModeOffsetBrowse = 53;
static_assert(kOpeningModeModulus + kOpeningModeOffsetBrowse <= 255);
}  // namespace format

inline constexpr std::string_view kWriterVersion = "8.9.6";
inline constexpr std::string_view kBookMarker = "!!!mzschina5!!!";
// An upgrade file ends its marker in "@" instead of the last "!".
inline constexpr std::string_view kUpgradeMarker = "!!!mzschina5!!@";
inline constexpr uint32_t kCurrentEntryRecordSize = 296;

// Whether `marker` is the current book marker or one of the older ones.
bool IsKnownBookMarker(std::string_view marker);

// --- Header checksum (byte 227) ---
uint8_t ComputeHeaderChecksum(const BookHeader& header);
inline void StampHeaderChecksum(BookHeader& header) {
  header.set_header_checksum(ComputeHeaderChecksum(header));
}
inline bool HeaderChecksumMatches(const BookHeader& header) {
  return header.header_checksum() == ComputeHeaderChecksum(header);
}

// --- File checksum (bytes 228..231) ---
// Over the book as `book` gives it (its offset 0 is S): n = floor(size / 4096), at least
// 1, and 500 when the size exceeds 2 052 095; the sum of all bytes of n consecutive
// 4096-byte reads (the last may be short), minus the four bytes at 228..231, minus
// format::kFileChecksumAddend, modulo 2^32.
Result<uint32_t> ComputeFileChecksum(const ByteSource& book);
// Computes the checksum and writes it at 228..231 of `book_file` (the book starting at
// `start`), updating `header` to match.
Status StampFileChecksum(const std::filesystem::path& book_file, uint64_t start,
                         BookHeader& header);
// The same for a new file not yet in its place: writes out its buffer, computes the
// checksum of the book starting at `start` and patches it in; returns the checksum.
Result<uint32_t> PatchFileChecksum(ReplacingFile& file, uint64_t start);
Result<bool> FileChecksumMatches(const ByteSource& book);

// --- Opening mode (bytes 113..116) ---
// Draws bytes 113..115 (in 66..125, 33..130, 47..144) and sets the check byte for `mode`.
void EncodeOpeningMode(BookHeader& header, OpeningMode mode, RandomSource& random);
// The mode the check byte names, or nullopt when it names none.
std::optional<OpeningMode> DecodeOpeningMode(const BookHeader& header);

// A header for a new book: banner, version, marker, author "未知者", today's date, the
// random filler bytes, the notice key, record size 296, data generation 2, normal mode.
// Checksums are left to the writer.
BookHeader NewBookHeader(RandomSource& random, const LocalTime& now);

// --- Sections ---

// The entry record size of a book: by writer version for older books, else header +204.
uint32_t EntryRecordSizeOf(const BookHeader& header);

// Where each section of a book lies (absolute positions in the containing file).
struct BookLayout {
  uint64_t start = 0;    // S
  uint64_t notice = 0;   // opening notice
  uint64_t records = 0;  // entry table
  uint32_t record_size = 0;
  uint64_t catalogue = 0;               // catalogue text block
  uint64_t content_base = 0;            // content section
  uint64_t link_base = 0;               // link section
  uint64_t settings = 0;                // settings record (P)
  uint64_t cover = 0;                   // cover block
  uint64_t annotation = 0;              // annotation list block
  uint64_t header_picture = 0;          // header picture block
  uint64_t music_base = 0;              // music section
  uint64_t book_picture = 0;            // book picture block
  std::optional<uint64_t> text_format;  // text format block, when the book has one
  std::optional<Extent> resource_pack;  // resource pack, when the book has one
  uint64_t attachment_tables = 0;
  uint64_t attachment_data = 0;
  uint64_t summary_base = 0;  // the summary section's offset
  // The packs found by position; an empty extent: no pack. Each pack section (the
  // resource pack's too) is a 4-byte word, then the pack itself; see PackInSection.
  Extent external_link_pack;
  Extent web_template_pack;
  Extent configuration_pack;  // right after the web template pack
};

// Position of the settings record of a book starting at `start`.
uint64_t SettingsRecordPosition(const BookHeader& header, uint64_t start);

// The pack held by a book-level pack section (resource, external links, web template,
// configuration): the section is a 4-byte word and then the pack, and its size field
// counts both, so the pack starts at position + 4. Books written before this layout
// hold the pack at the position itself, its own zero word taking the place of the
// word; at position + 4 they show the first record tag at once, while the current
// form shows the pack's zero word first (a record tag never starts with four zero
// bytes), and the pack reader takes either. Empty when the section is shorter than the
// word.
Extent PackInSection(const Extent& section);

// The whole layout, once the settings record has been read.
BookLayout ComputeBookLayout(const BookHeader& header, const BookSettingsRecord& settings,
                             uint64_t start);

// --- Trailer ---
// Whether the book as `book` gives it (its offset 0 is S, laid out as `layout`) ends
// with the trailer that a normal-mode book carries: a copy of `header`, bytes 228..231
// aside (the file checksum is stamped after the copy is written), lying after the last
// pack. The file checksum does not cover the end of a large book, so only this check
// finds such a book cut short.
bool TrailerMatches(const ByteSource& book, const BookHeader& header, const BookLayout& layout);

}  // namespace mz
