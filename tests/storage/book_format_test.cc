// Checksums, the opening-mode byte, the new header and where sections lie.
#include "storage/book_format.h"

#include <gtest/gtest.h>

#include <string>

#include "base/coding.h"
#include "base/gbk.h"
#include "support/bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::Noise;
using testing::ScriptedRandom;

// Reads the book's file checksum field, the four bytes at offset 228, so the book passed in must
// be at least 232 bytes long.
uint32_t StoredChecksum(const std::string& book) {
  return DecodeFixed32(reinterpret_cast<const uint8_t*>(book.data() + 228));
}

// Recomputes the file checksum and writes it into that same field. The sum skips the field, so
// stamping twice writes the same value, and the second checksum test relies on that.
void Stamp(std::string& book) {
  const uint32_t sum = *ComputeFileChecksum(StringSource(book));
  EncodeFixed32(reinterpret_cast<uint8_t*>(book.data() + 228), sum);
}

// Flips the low bit of one header byte at a time. Each of offsets 0, 56, 129 and 226 must break
// the stored header checksum, while byte 240, past the covered range, must not.
TEST(HeaderChecksumTest, CoversBytesUpTo226) {
  ScriptedRandom random({5});
  BookHeader header = NewBookHeader(random, LocalTime::Now());
  StampHeaderChecksum(header);
  ASSERT_TRUE(HeaderChecksumMatches(header));
  for (size_t offset : {0, 56, 129, 226}) {
    BookHeader changed = header;
    changed.mutable_bytes()[offset] ^= 0x01;
    EXPECT_FALSE(HeaderChecksumMatches(changed)) << "byte " << offset;
  }
  BookHeader outside = header;
  outside.mutable_bytes()[240] ^= 0x01;
  EXPECT_TRUE(HeaderChecksumMatches(outside)) << "byte 240 lies after the checksum";
}

// Noise gives three whole 4096-byte reads. Offsets 227 and 232 sit just before and just after the
// field at 228..231, so the bytes next to the field are summed even though the field itself is
// not.
TEST(FileChecksumTest, DetectsAOneByteChangeAndIgnoresItsOwnField) {
  std::string book = Noise(3 * 4096, 3);
  Stamp(book);
  ASSERT_TRUE(*FileChecksumMatches(StringSource(book)));
  // Stamping again gives the same value: the field does not count itself.
  const uint32_t first = StoredChecksum(book);
  Stamp(book);
  EXPECT_EQ(StoredChecksum(book), first);
  for (size_t offset : {size_t{0}, size_t{227}, size_t{232}, size_t{3 * 4096 - 1}}) {
    std::string changed = book;
    changed[offset] = static_cast<char>(changed[offset] + 1);
    EXPECT_FALSE(*FileChecksumMatches(StringSource(changed))) << "byte " << offset;
  }
}

// Worked cases: 5000 bytes is one whole read, so bytes 4096..4999 fall outside the sum. 2 052 095
// bytes is still 500 reads, because 501 reads would need 2 052 096. From 2 052 096 bytes upward
// the count stays at 500, so the sum stops at byte 2 048 000.
TEST(FileChecksumTest, SumsWholeReadsOfTheStartOfTheBook) {
  // n = floor(size / 4096) reads, at least one; 500 reads once the book passes
  // 2 052 095 bytes. Bytes past the last read are not part of the sum.
  struct Case {
    size_t size;
    size_t covered;
  } cases[] = {{1000, 1000},          {4096, 4096},         {5000, 4096}, {2052095, 500 * 4096 + 0},
               {2052096, 500 * 4096}, {3000000, 500 * 4096}};
  for (const Case& c : cases) {
    const std::string book = Noise(c.size, 3);
    const uint32_t base = *ComputeFileChecksum(StringSource(book));
    // Only books with bytes past the last read can show that a change there leaves the sum alone;
    // the 1000- and 4096-byte cases have none.
    if (c.covered < c.size) {
      std::string tail = book;
      tail[c.covered] = static_cast<char>(tail[c.covered] + 1);
      EXPECT_EQ(*ComputeFileChecksum(StringSource(tail)), base) << c.size;
    }
    std::string last = book;
    last[c.covered - 1] = static_cast<char>(last[c.covered - 1] + 1);
    // Raising the last covered byte by one must raise the sum by exactly one, so that byte is
    // added once with no weighting.
    EXPECT_EQ(*ComputeFileChecksum(StringSource(last)), base + 1) << c.size;
  }
}

// The book follows 5000 bytes of other data. The stamp must count positions from start, leave the
// bytes before start as they were, and hand the same sum back through the header.
TEST(FileChecksumTest, StampsABookInsideALargerFile) {
  testing::TempDir temp;
  const uint64_t start = 5000;
  std::string file = Noise(start, 3) + Noise(9000, 7);
  testing::WriteFileBytes(temp / "reader.bin", file);
  BookHeader header;
  ASSERT_TRUE(StampFileChecksum(temp / "reader.bin", start, header).ok());
  const std::string stamped = testing::ReadFileBytes(temp / "reader.bin");
  EXPECT_EQ(stamped.substr(0, start), file.substr(0, start)) << "the program part is untouched";
  EXPECT_EQ(header.file_checksum(), StoredChecksum(stamped.substr(start)));
  EXPECT_TRUE(*FileChecksumMatches(StringSource(std::string_view(stamped).substr(start))));
}

// The scripted values are drawn in order across the three modes. Each encoded mode must decode
// back to itself, and raising byte 3 alone must make decoding refuse, so byte 3 is checked against
// the other bytes.
TEST(OpeningModeTest, RoundTripsEveryModeAndRefusesOtherCheckBytes) {
  ScriptedRandom random({0, 97, 97, 59, 0, 0, 30, 50, 60});
  for (OpeningMode mode : {OpeningMode::kNormal, OpeningMode::kReadOnly, OpeningMode::kBrowse}) {
    BookHeader header;
    EncodeOpeningMode(header, mode, random);
    const auto bytes = header.opening_mode_bytes();
    EXPECT_GE(bytes[0], 66);
    EXPECT_LE(bytes[2], 144);
    EXPECT_EQ(DecodeOpeningMode(header), mode);
    header.mutable_opening_mode_bytes()[3] += 1;
    EXPECT_EQ(DecodeOpeningMode(header), std::nullopt);
  }
  // The largest sum (125 + 130 + 144) still leaves room for the browse offset.
  BookHeader header;
  // These three scripted values give the largest sum named above, which is the browse case nearest
  // the top of a byte.
  ScriptedRandom largest({59, 97, 97});
  EncodeOpeningMode(header, OpeningMode::kBrowse, largest);
  EXPECT_EQ(DecodeOpeningMode(header), OpeningMode::kBrowse);
}

// A new header takes its save date from the given time as year-month-day. It draws its notice key
// from the random source, which this test only bounds to 22..167.
TEST(NewBookHeaderTest, HoldsTheDefaultsOfANewBook) {
  ScriptedRandom random({9});
  LocalTime now;
  now.year = 2026;
  now.month = 12;
  now.day = 13;
  const BookHeader header = NewBookHeader(random, now);
  EXPECT_EQ(header.writer_version(), "8.9.6");
  EXPECT_EQ(header.book_marker(), "!!!mzschina5!!!");
  EXPECT_TRUE(IsKnownBookMarker(header.book_marker()));
  EXPECT_EQ(*gbk::ToUtf8(header.author()), "未知者");
  EXPECT_EQ(header.save_date(), "2026-12-13");
  EXPECT_EQ(header.entry_record_size(), 296u);
  EXPECT_EQ(header.data_generation(), 2);
  EXPECT_EQ(header.new_book_mark(), 1);
  EXPECT_EQ(header.reserved_value(0), -1);
  EXPECT_EQ(header.reserved_value(1), -1);
  EXPECT_EQ(DecodeOpeningMode(header), OpeningMode::kNormal);
  EXPECT_GE(header.notice_key(), 22);
  EXPECT_LE(header.notice_key(), 167);
}

// The four numbered markers and the unnumbered one are accepted. A changed last character or a
// higher number is refused.
TEST(BookMarkerTest, AcceptsOlderMarkersOnly) {
  for (const char* marker : {"!!!mzschina5!!!", "!!!mzschina4!!!", "!!!mzschina3!!!",
                             "!!!mzschina2!!!", "!!!mzschina!!!"}) {
    EXPECT_TRUE(IsKnownBookMarker(marker)) << marker;
  }
  EXPECT_FALSE(IsKnownBookMarker("!!!mzschina5!!@")) << "an upgrade file is no book";
  EXPECT_FALSE(IsKnownBookMarker("!!!mzschina6!!!"));
}

// The comparison goes character by character. "8.9.52" is below "8.9.6" because '5' comes before
// '6' at the fifth character, and "10.0" is below "2.2" because '1' comes before '2'.
TEST(VersionTest, ComparesAsText) {
  EXPECT_TRUE(VersionBelow("8.9.52", "8.9.6"));
  EXPECT_TRUE(VersionBelow("5.2.5.9", "5.2.6"));
  EXPECT_FALSE(VersionBelow("8.9.6", "8.9.6"));
  EXPECT_TRUE(VersionBelow("10.0", "2.2")) << "text order, as the books were written";
}

// Sets fixed section lengths (notice 100, catalogue text 50, content 1000, link 200) so the layout
// tests can trace positions from them; only the version and the entry count vary.
BookHeader HeaderWith(std::string_view version, uint32_t entries) {
  BookHeader header;
  header.set_writer_version(version);
  header.set_entry_count(entries);
  header.set_entry_record_size(296);
  header.set_notice_length(100);
  header.set_catalogue_text_length(50);
  header.set_content_section_length(1000);
  header.set_link_section_length(200);
  return header;
}

// Traced with start 3000: the 256-byte header puts the notice at +256. Its 100 bytes put the
// records at +356, and three 296-byte records put the catalogue at +1244. Content, link and the
// settings record then each follow the lengths before them.
TEST(BookLayoutTest, FindsEverySectionFromTheLengthsBeforeIt) {
  const uint64_t start = 3000;
  const BookHeader header = HeaderWith("8.9.6", 3);
  BookSettingsRecord settings;
  settings.set_cover_length(0);
  settings.set_annotation_length(40);
  settings.set_header_picture_length(60);
  settings.set_blocks_before_music_length(100);
  settings.set_music_section_length(500);
  settings.set_book_picture_length(70);
  settings.set_resource_pack_size(300);
  settings.set_attachment_tables_pos(90000);
  settings.set_web_template_pack_pos(95000);
  settings.set_web_template_pack_size(44);
  settings.set_configuration_pack_size(20);

  const BookLayout layout = ComputeBookLayout(header, settings, start);
  EXPECT_EQ(layout.notice, start + 256);
  EXPECT_EQ(layout.records, start + 356);
  EXPECT_EQ(layout.catalogue, start + 356 + 3 * 296);
  EXPECT_EQ(layout.content_base, layout.catalogue + 50);
  EXPECT_EQ(layout.link_base, layout.content_base + 1000);
  EXPECT_EQ(layout.settings, layout.link_base + 200);
  EXPECT_EQ(layout.settings, SettingsRecordPosition(header, start));
  // The settings record is 656 bytes long, so the blocks after it begin there. The music base lies
  // 100 bytes on, which equals both blocks_before_music_length and 0 + 40 + 60.
  const uint64_t after_settings = layout.settings + 656;
  EXPECT_EQ(layout.annotation, after_settings);
  EXPECT_EQ(layout.header_picture, after_settings + 40);
  EXPECT_EQ(layout.music_base, after_settings + 100);
  EXPECT_EQ(layout.book_picture, after_settings + 100 + 500);
  ASSERT_TRUE(layout.text_format.has_value());
  EXPECT_EQ(*layout.text_format, layout.book_picture + 70);
  ASSERT_TRUE(layout.resource_pack.has_value());
  // The text-format block is 396 bytes, so the resource pack begins that far after it.
  EXPECT_EQ(layout.resource_pack->offset, *layout.text_format + 396);
  // The attachment tables and the configuration pack come from stored positions, with no start
  // added: 95000 plus the 44-byte web template pack gives 95044.
  EXPECT_EQ(layout.attachment_tables, 90000u);
  EXPECT_EQ(layout.configuration_pack.offset, 95044u);
}

// Record sizes by version in these cases are 20 below 5.0, 56 from 5.0, 96 from 5.9.0 and 296 from
// 7.3.1. The text-format block is present by 5.8.9 but not at 5.0. With start 0 and two entries
// the catalogue sits at 356 + 2 × size, for example 548 for 96-byte records.
TEST(BookLayoutTest, OlderBooksHaveShorterRecordsAndFewerBlocks) {
  struct Case {
    const char* version;
    uint32_t record_size;
    bool text_format;
  } cases[] = {{"4.9", 20, false},  {"5.0", 56, false},  {"5.8.9", 56, true},
               {"5.9.0", 96, true}, {"7.3.0", 96, true}, {"7.3.1", 296, true}};
  for (const Case& c : cases) {
    const BookHeader header = HeaderWith(c.version, 2);
    EXPECT_EQ(EntryRecordSizeOf(header), c.record_size) << c.version;
    const BookLayout layout = ComputeBookLayout(header, BookSettingsRecord(), 0);
    EXPECT_EQ(layout.catalogue, 356 + 2 * c.record_size) << c.version;
    EXPECT_EQ(layout.text_format.has_value(), c.text_format) << c.version;
  }
}

}  // namespace
}  // namespace mz
