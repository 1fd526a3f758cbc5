/*
 * Computes and checks the book's two checksums and its opening-mode check byte, builds a new
 * book's header, and finds every section. The file checksum reads through a ByteSource whose
 * offset 0 is the book's start, so one routine serves a book file and a book inside another file.
 * Section positions chain from the header lengths to the settings record, whose fields give the
 * rest. The writer version decides which blocks exist.
 */
#include "storage/book_format.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/coding.h"
#include "base/gbk.h"

namespace mz {
namespace {

constexpr uint64_t kChecksumReadSize = 4096;
// 2052095 is 501 × 4096 − 1, so up to it floor(size / 4096) is at most 500. Above it the count is
// held at 500, so no book is summed beyond 2 048 000 bytes.
constexpr uint64_t kChecksumAllReadsBelow = 2052095;
constexpr uint64_t kChecksumReadsOfLargeBooks = 500;
constexpr uint64_t kFileChecksumOffset = 228;

uint8_t OpeningModeOffset(OpeningMode mode) {
  switch (mode) {
    case OpeningMode::kReadOnly:
      return format::kOpeningModeOffsetReadOnly;
    case OpeningMode::kBrowse:
      return format::kOpeningModeOffsetBrowse;
    case OpeningMode::kNormal:
      break;
  }
  return format::kOpeningModeOffsetNormal;
}

uint32_t OpeningModeSum(const BookHeader& header) {
  const auto bytes = header.opening_mode_bytes();
  // For bytes 100, 50 and 60 the sum is 210, which mod 197 gives 13.
  return (uint32_t{bytes[0]} + bytes[1] + bytes[2]) % format::kOpeningModeModulus;
}

}  // namespace

bool IsKnownBookMarker(std::string_view marker) {
  static constexpr std::string_view kMarkers[] = {kBookMarker, "!!!mzschina4!!!", "!!!mzschina3!!!",
                                                  "!!!mzschina2!!!", "!!!mzschina!!!"};
  for (std::string_view known : kMarkers) {
    if (marker == known) {
      return true;
    }
  }
  return false;
}

uint8_t ComputeHeaderChecksum(const BookHeader& header) {
  uint32_t sum = 0;
  for (size_t i = 0; i < BookHeader::kChecksummedSize; ++i) {
    sum += header.bytes()[i];
  }
  return static_cast<uint8_t>(sum % format::kHeaderChecksumModulus);
}

Result<uint32_t> ComputeFileChecksum(const ByteSource& book) {
  const uint64_t size = book.size();
  // For 10 000 bytes this gives 2 reads covering 8192 bytes, so the last 1808 are not summed. For
  // 3000 bytes it gives 1 read of all 3000.
  uint64_t reads = std::max<uint64_t>(size / kChecksumReadSize, 1);
  if (size > kChecksumAllReadsBelow) {
    reads = kChecksumReadsOfLargeBooks;
  }
  const uint64_t covered = std::min(size, reads * kChecksumReadSize);
  uint32_t sum = 0;
  std::string piece;
  for (uint64_t offset = 0; offset < covered; offset += kChecksumReadSize) {
    if (Status read = book.ReadAt(offset, std::min(kChecksumReadSize, covered - offset), &piece);
        !read.ok()) {
      return read;
    }
    for (char byte : piece) {
      sum += static_cast<uint8_t>(byte);
    }
  }
  // The checksum field itself does not count, whatever it holds now.
  if (size >= kFileChecksumOffset + 4 && covered >= kFileChecksumOffset + 4) {
    if (Status read = book.ReadAt(kFileChecksumOffset, 4, &piece); !read.ok()) {
      return read;
    }
    for (char byte : piece) {
      sum -= static_cast<uint8_t>(byte);
    }
  }
  // Unsigned arithmetic wraps, which gives the modulo 2^32.
  return sum - format::kFileChecksumAddend;
}

Result<bool> FileChecksumMatches(const ByteSource& book) {
  std::string field;
  if (Status read = book.ReadAt(kFileChecksumOffset, 4, &field); !read.ok()) {
    return read;
  }
  Result<uint32_t> sum = ComputeFileChecksum(book);
  if (!sum.ok()) {
    return sum.status();
  }
  // The field is decoded with the counterpart of the EncodeFixed32 coding that ChecksumField
  // writes, so a stamped book compares equal.
  return *sum == DecodeFixed32(reinterpret_cast<const uint8_t*>(field.data()));
}

namespace {

std::string ChecksumField(uint32_t checksum) {
  std::string field(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(field.data()), checksum);
  return field;
}

Result<uint32_t> FileChecksumAt(const std::filesystem::path& book_file, uint64_t start) {
  // The region starts at `start`, so offset 228 in it is byte 228 of the book, not of the
  // containing file.
  Result<FileRegion> book = FileRegion::Open(book_file, start, UINT64_MAX);
  if (!book.ok()) {
    return book.status();
  }
  return ComputeFileChecksum(*book);
}

}  // namespace

Status StampFileChecksum(const std::filesystem::path& book_file, uint64_t start,
                         BookHeader& header) {
  // The checksum comes from the file as it stands. The bytes then written at 228..231 are outside
  // the sum, so writing them keeps the checksum valid.
  Result<uint32_t> checksum = FileChecksumAt(book_file, start);
  if (!checksum.ok()) {
    return checksum.status();
  }
  Result<PosixFile> file = PosixFile::Open(book_file, O_WRONLY, 0, "无法写入文件");
  if (!file.ok()) {
    return file.status();
  }
  if (Status status = file->WriteAt(start + kFileChecksumOffset, ChecksumField(*checksum));
      !status.ok()) {
    return status;
  }
  if (Status status = file->Close(); !status.ok()) {
    return status;
  }
  // `header` changes only after the write and the close succeed, so on failure it keeps its old
  // value.
  header.set_file_checksum(*checksum);
  return Status::Ok();
}

Result<uint32_t> PatchFileChecksum(ReplacingFile& file, uint64_t start) {
  // Buffered bytes must reach the file first, because the checksum is read back through the file's
  // path.
  if (Status status = file.Flush(); !status.ok()) {
    return status;
  }
  Result<uint32_t> checksum = FileChecksumAt(file.path(), start);
  if (!checksum.ok()) {
    return checksum.status();
  }
  if (Status status = file.Patch(start + kFileChecksumOffset, ChecksumField(*checksum));
      !status.ok()) {
    return status;
  }
  return *checksum;
}

void EncodeOpeningMode(BookHeader& header, OpeningMode mode, RandomSource& random) {
  auto bytes = header.mutable_opening_mode_bytes();
  // Because of the static_assert, sum mod 197 plus the largest offset is at most 196 + 53 = 249,
  // so the check byte always fits in a byte.
  bytes[0] = static_cast<uint8_t>(random.Between(66, 125));
  bytes[1] = static_cast<uint8_t>(random.Between(33, 130));
  bytes[2] = static_cast<uint8_t>(random.Between(47, 144));
  // With filler bytes 100, 50 and 60 in normal mode, the check byte is 13 + 17 = 30.
  bytes[3] = static_cast<uint8_t>(OpeningModeSum(header) + OpeningModeOffset(mode));
}

std::optional<OpeningMode> DecodeOpeningMode(const BookHeader& header) {
  const uint32_t sum = OpeningModeSum(header);
  const uint8_t check = header.opening_mode_bytes()[3];
  // The offsets 17, 37 and 53 differ, so at most one mode can match. A check byte that fits none
  // gives nullopt.
  for (OpeningMode mode : {OpeningMode::kNormal, OpeningMode::kReadOnly, OpeningMode::kBrowse}) {
    if (check == sum + OpeningModeOffset(mode)) {
      return mode;
    }
  }
  return std::nullopt;
}

BookHeader NewBookHeader(RandomSource& random, const LocalTime& now) {
  BookHeader header;
  header.set_banner(*gbk::FromUtf8("欢迎使用mzbook"));
  header.set_writer_version(kWriterVersion);
  header.set_first_random_byte(static_cast<uint8_t>(random.Between(23, 145)));
  header.set_author(*gbk::FromUtf8("未知者"));
  header.set_save_date(FormatDate(now));
  header.set_reserved_value(0, -1);
  header.set_reserved_value(1, -1);
  for (uint8_t& byte : header.mutable_reserved_random_bytes()) {
    byte = static_cast<uint8_t>(random.Below(256));
  }
  EncodeOpeningMode(header, OpeningMode::kNormal, random);
  header.set_second_random_byte(static_cast<uint8_t>(random.Between(11, 150)));
  header.set_notice_key(static_cast<uint8_t>(random.Between(22, 167)));
  header.set_entry_record_size(kCurrentEntryRecordSize);
  header.set_new_book_mark(1);
  header.set_data_generation(2);
  auto tail = header.mutable_reserved_tail();  // bytes 234..237; 235..237 random
  // Tail byte 234 is left at the zero the default header holds.
  for (size_t i = 1; i < tail.size(); ++i) {
    tail[i] = static_cast<uint8_t>(random.Between(7, 156));
  }
  header.set_book_marker(kBookMarker);
  return header;
}

uint32_t EntryRecordSizeOf(const BookHeader& header) {
  const std::string version = header.writer_version();
  // Books below "5.0" use 20-byte records, below "5.9.0" 56 and below "7.3.1" 96. "7.3.1" itself
  // and later take the size stored in the header.
  if (VersionBelow(version, "5.0")) {
    return 20;
  }
  if (VersionBelow(version, "5.9.0")) {
    return 56;
  }
  if (VersionBelow(version, "7.3.1")) {
    return 96;
  }
  return header.entry_record_size();
}

uint64_t SettingsRecordPosition(const BookHeader& header, uint64_t start) {
  const uint64_t records = start + kBookHeaderSize + header.notice_length();
  // The 64-bit multiply keeps large tables exact: 296-byte records × 20 000 000 entries is 5 920
  // 000 000, beyond 32 bits.
  const uint64_t table = uint64_t{EntryRecordSizeOf(header)} * header.entry_count();
  return records + table + header.catalogue_text_length() + header.content_section_length() +
         header.link_section_length();
}

BookLayout ComputeBookLayout(const BookHeader& header, const BookSettingsRecord& settings,
                             uint64_t start) {
  const std::string version = header.writer_version();
  BookLayout layout;
  layout.start = start;
  layout.notice = start + kBookHeaderSize;
  layout.records = layout.notice + header.notice_length();
  layout.record_size = EntryRecordSizeOf(header);
  layout.catalogue = layout.records + uint64_t{layout.record_size} * header.entry_count();
  layout.content_base = layout.catalogue + header.catalogue_text_length();
  layout.link_base = layout.content_base + header.content_section_length();
  layout.settings = layout.link_base + header.link_section_length();

  // Books of writer versions above "8.3.9" and below "8.4.6" gave the record 660 bytes.
  const uint64_t settings_size = VersionAbove(version, "8.3.9") && VersionBelow(version, "8.4.6")
                                     ? 660
                                     : kBookSettingsRecordSize;
  // The blocks after the settings record move with the record size the version selects.
  const uint64_t after_settings = layout.settings + settings_size;
  layout.cover = after_settings;
  layout.annotation = layout.cover + settings.cover_length();
  // Older books lack some blocks; the boundary versions themselves lack them too.
  const uint32_t annotation_length =
      VersionAbove(version, "4.9.6") ? settings.annotation_length() : 0;
  layout.header_picture = layout.annotation + annotation_length;
  // Above "4.9.9" the music section is found from a single settings length measured from the
  // record's end. Older books chain it after the header picture.
  layout.music_base = VersionAbove(version, "4.9.9")
                          ? after_settings + settings.blocks_before_music_length()
                          : layout.header_picture + settings.header_picture_length();
  layout.book_picture = layout.music_base + settings.music_section_length();
  uint64_t next = layout.book_picture + settings.book_picture_length();
  if (VersionAbove(version, "5.1.9")) {
    layout.text_format = next;
    next += kTextFormatBlockSize;
  }
  if (VersionAbove(version, "5.2.5.9") && settings.resource_pack_size() > 0) {
    layout.resource_pack = Extent{next, settings.resource_pack_size()};
  }
  layout.attachment_tables = settings.attachment_tables_pos();
  layout.attachment_data = settings.attachment_data_pos();
  layout.summary_base = settings.summary_section_pos();
  layout.external_link_pack = settings.external_link_pack();
  layout.web_template_pack = settings.web_template_pack();
  // The configuration pack has no position of its own; it starts where the web template pack ends.
  layout.configuration_pack = {layout.web_template_pack.end(), settings.configuration_pack_size()};
  return layout;
}

Extent PackInSection(const Extent& section) {
  // A section of 4 bytes or fewer holds no pack, so {1000, 4} gives {1000, 0}, while {1000, 54}
  // gives {1004, 50}.
  if (section.length <= 4) {
    return {section.offset, 0};
  }
  return {section.offset + 4, section.length - 4};
}

bool TrailerMatches(const ByteSource& book, const BookHeader& header, const BookLayout& layout) {
  const uint64_t size = book.size();
  const uint64_t packs_end = layout.configuration_pack.end();
  if (size < kBookHeaderSize ||
      (packs_end > layout.start && packs_end - layout.start > size - kBookHeaderSize)) {
    return false;
  }
  std::string trailer;
  if (!book.ReadAt(size - kBookHeaderSize, kBookHeaderSize, &trailer).ok()) {
    return false;
  }
  BookHeader copy = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(trailer.data()), trailer.size()));
  BookHeader expected = header;
  // Only the file-checksum field is zeroed on both sides. Every other byte, the header checksum
  // included, must match.
  copy.set_file_checksum(0);
  expected.set_file_checksum(0);
  return copy == expected;
}

}  // namespace mz
