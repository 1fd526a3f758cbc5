// The entry record: field offsets, new-record defaults, older record sizes, byte 33,
// compression-state moves, location flags and music kinds.
#include "storage/entry_record.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "field_check.h"

namespace mz {
namespace {

using testing::CheckField;
using testing::FieldCase;
using testing::FilledRecord;
using testing::Sequence;
using testing::ShortStringBytes;

// Copies source over the start of target; std::copy does no bounds check, so source must be no
// longer than N.
template <size_t N>
void CopyInto(std::span<uint8_t, N> target, const std::vector<uint8_t>& source) {
  std::copy(source.begin(), source.end(), target.begin());
}

// Each case gives a field's byte offset, the bytes its setter should leave there, the setter and a
// check on the getter, and CheckField takes one case at a time. Multi-byte values are stored low
// byte first, so 0x11223344 appears as 44 33 22 11.
const std::vector<FieldCase<EntryRecord>>& EntryFields() {
  using R = EntryRecord;
  // The id and times are fixed-width short strings: 44 bytes at 96 and 20 bytes each at 140 and
  // 160, so created ends exactly where modified begins.
  static const std::vector<FieldCase<R>> cases = {
      {"content pos",
       0,
       {0x44, 0x33, 0x22, 0x11},
       [](R& r) { r.set_content_pos(0x11223344); },
       [](const R& r) { return r.content_pos() == 0x11223344u; }},
      {"link pos",
       4,
       {0x04, 0x03, 0x02, 0x01},
       [](R& r) { r.set_link_pos(0x01020304); },
       [](const R& r) { return r.link_pos() == 0x01020304 && !r.link_pos_is_mark(); }},
      {"link pos mark",
       4,
       {0xFF, 0xFF, 0xFF, 0xFF},
       [](R& r) { r.set_link_pos(EntryRecord::kLinkPosMark); },
       [](const R& r) { return r.link_pos() == -1 && r.link_pos_is_mark(); }},
      {"link length",
       8,
       {0x08, 0x07, 0x06, 0x05},
       [](R& r) { r.set_link_length(0x05060708); },
       [](const R& r) { return r.link_length() == 0x05060708u; }},
      {"bookmark mark",
       12,
       {1},
       [](R& r) { r.set_bookmark_mark(true); },
       [](const R& r) { return r.bookmark_mark(); }},
      {"link location",
       13,
       {1},
       [](R& r) { r.set_link_location(1); },
       [](const R& r) { return r.link_location() == 1; }},
      {"document kind",
       14,
       {42},
       [](R& r) { r.set_document_kind(DocumentKind::kWordDocument2007); },
       [](const R& r) { return r.document_kind() == DocumentKind::kWordDocument2007; }},
      {"content location",
       15,
       {2},
       [](R& r) { r.set_content_location(2); },
       [](const R& r) { return r.content_location() == 2; }},
      {"content length",
       16,
       {0x0C, 0x0B, 0x0A, 0x09},
       [](R& r) { r.set_content_length(0x090A0B0C); },
       [](const R& r) { return r.content_length() == 0x090A0B0Cu; }},
      {"display icon",
       20,
       {36},
       [](R& r) { r.set_display_icon(36); },
       [](const R& r) { return r.display_icon() == 36; }},
      {"display attribute",
       21,
       {7},
       [](R& r) { r.set_display_attribute(7); },
       [](const R& r) { return r.display_attribute() == 7; }},
      {"music pos",
       24,
       {0x10, 0x0F, 0x0E, 0x0D},
       [](R& r) { r.set_music_pos(0x0D0E0F10); },
       [](const R& r) { return r.music_pos() == 0x0D0E0F10u; }},
      {"music length",
       28,
       {0x14, 0x13, 0x12, 0x11},
       [](R& r) { r.set_music_length(0x11121314); },
       [](const R& r) { return r.music_length() == 0x11121314u; }},
      {"music kind",
       32,
       {22},
       [](R& r) { r.set_music_kind(MusicKind::kRealMediaVbr); },
       [](const R& r) { return r.music_kind() == MusicKind::kRealMediaVbr; }},
      {"music location and word wrap",
       33,
       {11},
       [](R& r) { r.set_music_location_and_word_wrap(11); },
       [](const R& r) {
         // 11 carries both values: tens digit 1 turns word wrap off, and units digit 1 is the
         // music location.
         return r.music_location_and_word_wrap() == 11 && r.music_location() == 1 &&
                r.word_wrap_off();
       }},
      {"plain-text length",
       36,
       {0x18, 0x17, 0x16, 0x15},
       [](R& r) { r.set_plain_text_length(0x15161718); },
       [](const R& r) { return r.plain_text_length() == 0x15161718u; }},
      {"compression state",
       40,
       {4},
       [](R& r) { r.set_compression_state(CompressionState::kBothCompressed); },
       [](const R& r) { return r.compression_state() == CompressionState::kBothCompressed; }},
      {"attachment count",
       44,
       {0x1C, 0x1B, 0x1A, 0x19},
       [](R& r) { r.set_attachment_count(0x191A1B1C); },
       [](const R& r) { return r.attachment_count() == 0x191A1B1Cu; }},
      {"attachment table pos",
       48,
       {0x20, 0x1F, 0x1E, 0x1D},
       [](R& r) { r.set_attachment_table_pos(0x1D1E1F20); },
       [](const R& r) { return r.attachment_table_pos() == 0x1D1E1F20u; }},
      {"attachment location",
       52,
       {3},
       [](R& r) { r.set_attachment_location(3); },
       [](const R& r) { return r.attachment_location() == 3; }},
      {"summary pos",
       56,
       {0x24, 0x23, 0x22, 0x21},
       [](R& r) { r.set_summary_pos(0x21222324); },
       [](const R& r) { return r.summary_pos() == 0x21222324u; }},
      {"summary length",
       60,
       {0x28, 0x27, 0x26, 0x25},
       [](R& r) { r.set_summary_length(0x25262728); },
       [](const R& r) { return r.summary_length() == 0x25262728u; }},
      {"summary location",
       64,
       {1},
       [](R& r) { r.set_summary_location(1); },
       [](const R& r) { return r.summary_location() == 1; }},
      {"reading-password mark",
       66,
       {1},
       [](R& r) { r.set_reading_password_mark(true); },
       [](const R& r) { return r.reading_password_mark(); }},
      {"internal-files link mark",
       67,
       {1},
       [](R& r) { r.set_internal_files_link_mark(true); },
       [](const R& r) { return r.internal_files_link_mark(); }},
      {"expand on open",
       68,
       {0},
       [](R& r) { r.set_expand_on_open(false); },
       [](const R& r) { return !r.expand_on_open(); }},
      {"hidden mark",
       69,
       {2},
       [](R& r) { r.set_hidden_mark(HiddenMark::kHiddenInNewWindow); },
       [](const R& r) { return r.hidden_mark() == HiddenMark::kHiddenInNewWindow; }},
      {"use web template",
       76,
       {1},
       [](R& r) { r.set_use_web_template(true); },
       [](const R& r) { return r.use_web_template(); }},
      {"selected icon",
       77,
       {25},
       [](R& r) { r.set_selected_icon(25); },
       [](const R& r) { return r.selected_icon() == 25; }},
      {"content form",
       78,
       {2},
       [](R& r) { r.set_content_form(ContentForm::kWebAddress); },
       [](const R& r) { return r.content_form() == ContentForm::kWebAddress; }},
      {"catalogue font size",
       80,
       {12, 0, 0, 0},
       [](R& r) { r.set_catalogue_font_size(12); },
       [](const R& r) { return r.catalogue_font_size() == 12; }},
      {"catalogue font colour",
       84,
       {0x40, 0x80, 0xFF, 0x00},
       [](R& r) { r.set_catalogue_font_colour(0x00FF8040); },
       [](const R& r) { return r.catalogue_font_colour() == 0x00FF8040u; }},
      {"catalogue font style",
       88,
       {3},
       [](R& r) { r.set_catalogue_font_style(3); },
       [](const R& r) { return r.catalogue_font_style() == 3; }},
      {"inherit music",
       89,
       {1},
       [](R& r) { r.set_inherit_music(true); },
       [](const R& r) { return r.inherit_music(); }},
      {"no text paging",
       90,
       {1},
       [](R& r) { r.set_no_text_paging(true); },
       [](const R& r) { return r.no_text_paging(); }},
      {"rich-text stamp",
       91,
       {71},
       [](R& r) { r.set_rich_text_stamp(71); },
       [](const R& r) { return r.rich_text_stamp() == 71; }},
      {"page-flip mode",
       92,
       {2},
       [](R& r) { r.set_page_flip_mode(PageFlipMode::kFullPage); },
       [](const R& r) { return r.page_flip_mode() == PageFlipMode::kFullPage; }},
      {"work mark",
       93,
       {5},
       [](R& r) { r.set_work_mark(5); },
       [](const R& r) { return r.work_mark() == 5; }},
      {"pictures as web page",
       94,
       {1},
       [](R& r) { r.set_pictures_as_web_page(true); },
       [](const R& r) { return r.pictures_as_web_page(); }},
      {"name on flip picture",
       95,
       {1},
       [](R& r) { r.set_name_on_flip_picture(true); },
       [](const R& r) { return r.name_on_flip_picture(); }},
      {"entry id", 96, ShortStringBytes("{0F8FAD5B-D9CB-469F-A165-70867728950E}", 44),
       [](R& r) { r.set_entry_id("{0F8FAD5B-D9CB-469F-A165-70867728950E}"); },
       [](const R& r) { return r.entry_id() == "{0F8FAD5B-D9CB-469F-A165-70867728950E}"; }},
      {"created", 140, ShortStringBytes("2024-01-02 03:04:05", 20),
       [](R& r) { r.set_created("2024-01-02 03:04:05"); },
       [](const R& r) { return r.created() == "2024-01-02 03:04:05"; }},
      {"modified", 160, ShortStringBytes("2025-11-12 13:14:15", 20),
       [](R& r) { r.set_modified("2025-11-12 13:14:15"); },
       [](const R& r) { return r.modified() == "2025-11-12 13:14:15"; }},
      {"reading-password block", 212, Sequence(34, 1),
       [](R& r) { CopyInto(r.mutable_reading_password_block(), Sequence(34, 1)); },
       [](const R& r) {
         // The 34-byte password block covers bytes 212 to 245.
         return std::vector<uint8_t>(r.reading_password_block().begin(),
                                     r.reading_password_block().end()) == Sequence(34, 1);
       }},
      {"PDF display", 246, Sequence(7, 100),
       [](R& r) { CopyInto(r.mutable_pdf_display(), Sequence(7, 100)); },
       [](const R& r) {
         // The seven-byte PDF display block spans 246 to 252, the same bytes as the single-byte
         // PDF fields at 247, 249, 250 and 251.
         return std::vector<uint8_t>(r.pdf_display().begin(), r.pdf_display().end()) ==
                Sequence(7, 100);
       }},
      {"PDF opened from file",
       247,
       {0},
       [](R& r) { r.set_pdf_open_from_file(false); },
       [](const R& r) { return !r.pdf_open_from_file(); }},
      {"PDF actual size",
       249,
       {1},
       [](R& r) { r.set_pdf_actual_size(true); },
       [](const R& r) { return r.pdf_actual_size(); }},
      {"PDF page layout",
       250,
       {3},
       [](R& r) { r.set_pdf_page_layout(PdfPageLayout::kPageFlip); },
       [](const R& r) { return r.pdf_page_layout() == PdfPageLayout::kPageFlip; }},
      {"PDF outline",
       251,
       {1},
       [](R& r) { r.set_pdf_show_outline(true); },
       [](const R& r) { return r.pdf_show_outline(); }},
  };
  return cases;
}

TEST(EntryRecordTest, EachAccessorWritesOnlyItsFieldAndReadsItBack) {
  for (const FieldCase<EntryRecord>& field_case : EntryFields()) {
    CheckField(field_case);
  }
}

TEST(EntryRecordTest, EachPieceIsItsPositionLengthAndLocationFields) {
  struct Case {
    EntryPiece piece;
    size_t pos_at;
    size_t length_at;
    size_t location_at;
    uint8_t location_byte;  // as stored: music keeps the word-wrap tens digit of 0xA5
  };
  // The attachments piece keeps its length at 44, before its position at 48, unlike the other
  // pieces. Music's location byte is 161 because the fill byte 165 keeps its tens, 160, and takes
  // units 1.
  const Case cases[] = {
      {EntryPiece::kContent, 0, 16, 15, 1},  {EntryPiece::kLink, 4, 8, 13, 1},
      {EntryPiece::kMusic, 24, 28, 33, 161}, {EntryPiece::kAttachments, 48, 44, 52, 1},
      {EntryPiece::kSummary, 56, 60, 64, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.piece));
    EntryRecord record = FilledRecord<EntryRecord>();
    // Every byte of the position and length differs, so a field written at the wrong offset or in
    // the wrong order shows up; the location bytes of 1 expected above mean kInStore is stored as
    // 1.
    const PiecePlace place{0x01020304, 0x0A0B0C0D, kInStore};
    record.set_piece(c.piece, place);
    EXPECT_EQ(record.piece(c.piece), place);
    const auto bytes = record.bytes();
    // Every byte outside the piece's three fields must still hold the fill byte, so set_piece may
    // touch nothing else.
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint8_t expected = testing::kFillByte;
      if (i >= c.pos_at && i < c.pos_at + 4) {
        expected = static_cast<uint8_t>(4 - (i - c.pos_at));
      } else if (i >= c.length_at && i < c.length_at + 4) {
        expected = static_cast<uint8_t>(0x0D - (i - c.length_at));
      } else if (i == c.location_at) {
        expected = c.location_byte;
      }
      EXPECT_EQ(bytes[i], expected) << "byte " << i;
    }
  }
}

TEST(EntryRecordTest, PiecesFollowTheirOwnFlagUnlessAnAddedSourceServesThem) {
  struct Case {
    uint8_t content_location;
    uint8_t own_flag;
    EntryPiece piece;
    uint8_t source;
  };
  // Locations 0 and 1 leave each piece on its own flag, while location 3 redirects link and music
  // but not summary or attachments. For kContent, set_content_location runs after set_piece and
  // overwrites the same byte 15, so the result is 2.
  const Case cases[] = {
      {0, 1, EntryPiece::kLink, 1},        {1, 0, EntryPiece::kMusic, 0},
      {3, 1, EntryPiece::kLink, 3},        {3, 0, EntryPiece::kMusic, 3},
      {2, 1, EntryPiece::kContent, 2},     {3, 1, EntryPiece::kSummary, 1},
      {3, 0, EntryPiece::kAttachments, 0},
  };
  for (const Case& c : cases) {
    EntryRecord record;
    record.set_piece(c.piece, {1, 1, c.own_flag});
    record.set_content_location(c.content_location);
    EXPECT_EQ(record.piece_source(c.piece), c.source)
        << static_cast<int>(c.piece) << " in " << int{c.content_location};
  }
}

TEST(EntryRecordTest, APieceNeedsAPositionAndALength) {
  struct Case {
    EntryPiece piece;
    PiecePlace place;
    bool present;
  };
  // A piece is present only with a nonzero position and a nonzero length, and the -1 link mark
  // counts as absent; attachments alone accept position 0.
  const Case cases[] = {
      {EntryPiece::kContent, {1, 1, 0}, true},
      {EntryPiece::kContent, {0, 9, 0}, false},
      {EntryPiece::kSummary, {5, 0, 1}, false},
      {EntryPiece::kLink, {EntryRecord::kLinkPosMark, 9, 0}, false},
      {EntryPiece::kAttachments, {0, 1, 1}, true},  // a table at offset 0
      {EntryPiece::kAttachments, {7, 0, 1}, false},
  };
  for (const Case& c : cases) {
    EntryRecord record;
    record.set_piece(c.piece, c.place);
    EXPECT_EQ(record.has_piece(c.piece), c.present) << static_cast<int>(c.piece);
  }
}

// Plays back a script and remembers the bound of every draw.
class RecordingRandom final : public RandomSource {
 public:
  explicit RecordingRandom(std::vector<uint32_t> script) : script_(std::move(script)) {}
  // Records the bound of every call in order, and the defaults test compares this list against the
  // expected draw sequence.
  uint32_t Below(uint32_t bound) override {
    bounds_.push_back(bound);
    const uint32_t value = next_ < script_.size() ? script_[next_] : 0;
    ++next_;
    return value;
  }
  const std::vector<uint32_t>& bounds() const { return bounds_; }
  size_t calls() const { return next_; }

 private:
  std::vector<uint32_t> script_;
  std::vector<uint32_t> bounds_;
  // Counts every call, including those past the script's end (which return 0), so calls() can
  // exceed the script length.
  size_t next_ = 0;
};

// The expected time string stops at seconds, so millisecond 123 never reaches the record.
LocalTime FixedTime() {
  LocalTime time;
  time.year = 2024;
  time.month = 3;
  time.day = 5;
  time.hour = 7;
  time.minute = 8;
  time.second = 9;
  time.millisecond = 123;
  return time;
}

TEST(EntryRecordTest, NewRecordMatchesTheDefaultsByteForByte) {
  // 16 draws for the entry id, 2 for bytes 214 and 215, 29 for bytes 216..244.
  std::vector<uint32_t> script;
  for (uint32_t i = 0; i < 16; ++i) {
    script.push_back(0x10 + i);
  }
  // Bytes 214 and 215 take the two draws below 20 directly. Bytes 216..244 take the 29 draws below
  // 250, whose formula gives distinct values because 37 and 250 share no factor.
  script.push_back(7);
  script.push_back(19);
  for (uint32_t i = 0; i < 29; ++i) {
    script.push_back((i * 37 + 5) % 250);
  }
  RecordingRandom random(script);

  // The byte comparison below covers the whole record, not only the named fields.
  const EntryRecord record = EntryRecord::CreateNew(true, FixedTime(), random);

  // Any byte not set below must be zero in a new record, including 212, 213 and 245 around the
  // drawn bytes.
  std::array<uint8_t, kEntryRecordSize> expected{};
  // Per the field table, 13 and 15 are the link and content location flags, 40 the compression
  // state and 91 the rich-text stamp.
  expected[13] = 1;
  expected[15] = 1;
  expected[40] = 1;
  expected[91] = 71;
  expected[94] = 1;
  // Draws 0x10..0x1F are printed in order as uppercase hex. The seventh, 0x16, appears as 46 and
  // the ninth, 0x18, as 98, because the version-4 and variant bits of a random GUID are forced
  // onto them.
  const std::string id = "{10111213-1415-4617-9819-1A1B1C1D1E1F}";
  const std::string time = "2024-03-05 07:08:09";
  std::vector<uint8_t> id_field = ShortStringBytes(id, 44);
  // The same formatted time fills both created at 140 and modified at 160.
  std::vector<uint8_t> time_field = ShortStringBytes(time, 20);
  std::copy(id_field.begin(), id_field.end(), expected.begin() + 96);
  std::copy(time_field.begin(), time_field.end(), expected.begin() + 140);
  std::copy(time_field.begin(), time_field.end(), expected.begin() + 160);
  expected[214] = 7;
  expected[215] = 19;
  for (size_t i = 0; i < 29; ++i) {
    expected[216 + i] = static_cast<uint8_t>((i * 37 + 5) % 250);
  }
  // 247 is the PDF opened-from-file flag and 250 the page layout, and byte 248 is set to 1 as
  // well.
  expected[247] = 1;
  expected[248] = 1;
  expected[250] = 2;

  for (size_t i = 0; i < kEntryRecordSize; ++i) {
    EXPECT_EQ(record.bytes()[i], expected[i]) << "byte " << i;
  }
  std::vector<uint32_t> expected_bounds(16, 256);
  expected_bounds.insert(expected_bounds.end(), 2, 20);
  expected_bounds.insert(expected_bounds.end(), 29, 250);
  // The draws must come in this order with these bounds: 16 below 256, 2 below 20 and 29 below
  // 250.
  EXPECT_EQ(random.bounds(), expected_bounds);
}

TEST(EntryRecordTest, NewRecordTakesPicturesAsWebPageFromTheSoftwareDefault) {
  // An empty script makes every draw 0; only byte 94 is checked, and it follows the first
  // argument.
  RecordingRandom random({});
  EXPECT_EQ(EntryRecord::CreateNew(false, FixedTime(), random).bytes()[94], 0);
  EXPECT_EQ(EntryRecord::CreateNew(true, FixedTime(), random).bytes()[94], 1);
}

TEST(EntryRecordTest, OlderRecordSizesAreZeroExtended) {
  // Bytes up to the stored size are kept, and the rest of the full record reads zero.
  for (size_t size : {kEntryRecordSizeOldest, kEntryRecordSizeOlder, kEntryRecordSizeOld}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> stored(size);
    for (size_t i = 0; i < size; ++i) {
      stored[i] = static_cast<uint8_t>(0x80 + i);
    }
    const EntryRecord record = EntryRecord::FromBytes(stored);
    for (size_t i = 0; i < kEntryRecordSize; ++i) {
      EXPECT_EQ(record.bytes()[i], i < size ? stored[i] : 0) << "byte " << i;
    }
  }
}

TEST(EntryRecordTest, OldestRecordKeepsItsFields) {
  std::vector<uint8_t> stored(kEntryRecordSizeOldest, 0);
  EntryRecord source;
  source.set_content_pos(17);
  source.set_link_pos(EntryRecord::kLinkPosMark);
  source.set_document_kind(DocumentKind::kJpegPicture);
  source.set_content_length(900);
  // Copies the first kEntryRecordSizeOldest bytes of a record with fields set at offsets 0 to 19,
  // so those offsets must fall within the oldest size.
  std::copy_n(source.bytes().begin(), stored.size(), stored.begin());

  const EntryRecord record = EntryRecord::FromBytes(stored);
  EXPECT_EQ(record.content_pos(), 17u);
  EXPECT_TRUE(record.link_pos_is_mark());
  EXPECT_EQ(record.document_kind(), DocumentKind::kJpegPicture);
  EXPECT_EQ(record.content_length(), 900u);
  EXPECT_EQ(record.music_pos(), 0u);
}

TEST(EntryRecordTest, FullRecordRoundTripsUnchanged) {
  std::array<uint8_t, kEntryRecordSize> stored;
  for (size_t i = 0; i < stored.size(); ++i) {
    stored[i] = static_cast<uint8_t>(i * 7 + 3);
  }
  // A full-size record is taken byte for byte, and its copy compares equal.
  const EntryRecord record = EntryRecord::FromBytes(stored);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), record.bytes().begin()));
  const EntryRecord copy = record;
  EXPECT_EQ(copy, record);
}

TEST(EntryRecordTest, MusicLocationAndWordWrapShareByte33) {
  struct Case {
    uint8_t before;
    void (*change)(EntryRecord&);
    uint8_t after;
  };
  // Byte 33 is split in decimal, not in bits. Setting one half keeps the other, so 11 with wrap
  // turned on becomes 1 and 10 given music location 1 becomes 11. Setting a half to its current
  // value leaves the byte alone, as 11 with wrap off shows.
  const Case cases[] = {
      {0, [](EntryRecord& r) { r.set_word_wrap_off(true); }, 10},
      {1, [](EntryRecord& r) { r.set_word_wrap_off(true); }, 11},
      {11, [](EntryRecord& r) { r.set_word_wrap_off(true); }, 11},
      {11, [](EntryRecord& r) { r.set_word_wrap_off(false); }, 1},
      {10, [](EntryRecord& r) { r.set_word_wrap_off(false); }, 0},
      {10, [](EntryRecord& r) { r.set_music_location(1); }, 11},
      {11, [](EntryRecord& r) { r.set_music_location(0); }, 10},
      {0, [](EntryRecord& r) { r.set_music_location(1); }, 1},
  };
  for (const Case& c : cases) {
    EntryRecord record;
    record.set_music_location_and_word_wrap(c.before);
    c.change(record);
    EXPECT_EQ(record.music_location_and_word_wrap(), c.after) << "from " << int{c.before};
  }
  EntryRecord record;
  record.set_music_location_and_word_wrap(10);
  EXPECT_TRUE(record.word_wrap_off());
  EXPECT_EQ(record.music_location(), 0);
  record.set_music_location_and_word_wrap(1);
  EXPECT_FALSE(record.word_wrap_off());
  EXPECT_EQ(record.music_location(), 1);
}

TEST(EntryRecordTest, StoringDocumentOrMusicMovesTheCompressionState) {
  struct Case {
    CompressionState before;
    CompressionState after_document;
    CompressionState after_music;
  };
  using S = CompressionState;
  // The marks combine like two flags: each adds its own half, kBothCompressed absorbs both, and
  // marking a half that is already set changes nothing.
  const Case cases[] = {
      {S::kNoneCompressed, S::kDocumentCompressed, S::kMusicCompressed},
      {S::kDocumentCompressed, S::kDocumentCompressed, S::kBothCompressed},
      {S::kMusicCompressed, S::kBothCompressed, S::kMusicCompressed},
      {S::kBothCompressed, S::kBothCompressed, S::kBothCompressed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.before));
    EntryRecord document;
    // Each start state is marked once for the document and separately for the music, so the two
    // columns are independent.
    document.set_compression_state(c.before);
    document.MarkDocumentStoredCompressed();
    EXPECT_EQ(document.compression_state(), c.after_document);
    EntryRecord music;
    music.set_compression_state(c.before);
    music.MarkMusicStoredCompressed();
    EXPECT_EQ(music.compression_state(), c.after_music);
  }
  // Storing both, in either order, ends compressed for both.
  EntryRecord record;
  record.MarkMusicStoredCompressed();
  record.MarkDocumentStoredCompressed();
  EXPECT_EQ(record.compression_state(), S::kBothCompressed);
}

TEST(EntryRecordTest, ClearingLocationFlagsTouchesOnlyTheFlagsAndKeepsWordWrap) {
  for (uint8_t byte33 : {uint8_t{11}, uint8_t{1}}) {
    EntryRecord record = FilledRecord<EntryRecord>();
    // Location 2 in byte 15 shows that clearing writes zero whatever value was there.
    record.set_content_location(2);
    record.set_music_location_and_word_wrap(byte33);
    EntryRecord expected = record;
    // Only bytes 13, 15, 52 and 64 become zero, and byte 33 loses its units digit but keeps its
    // tens: 11 becomes 10 and 1 becomes 0.
    expected.mutable_bytes()[13] = 0;
    expected.mutable_bytes()[15] = 0;
    expected.mutable_bytes()[52] = 0;
    expected.mutable_bytes()[64] = 0;
    expected.mutable_bytes()[33] = byte33 == 11 ? 10 : 0;

    record.ClearLocationFlags();
    EXPECT_EQ(record, expected) << "byte 33 was " << int{byte33};
  }
}

TEST(EntryRecordTest, BigFileModeSetsEveryLocationFlagToTheStores) {
  for (uint8_t byte33 : {uint8_t{10}, uint8_t{0}}) {
    EntryRecord record = FilledRecord<EntryRecord>();
    record.set_music_location_and_word_wrap(byte33);
    EntryRecord expected = record;
    // Each flag becomes 1, and byte 33 gains units 1 on its kept tens: 10 becomes 11 and 0 becomes
    // 1.
    expected.mutable_bytes()[13] = 1;
    expected.mutable_bytes()[15] = 1;
    expected.mutable_bytes()[52] = 1;
    expected.mutable_bytes()[64] = 1;
    expected.mutable_bytes()[33] = byte33 == 10 ? 11 : 1;

    record.SetLocationFlagsToStores();
    EXPECT_EQ(record, expected) << "byte 33 was " << int{byte33};
  }
}

TEST(EntryRecordTest, MusicKindFollowsTheFileNameWithLaterTestsWinning) {
  struct Case {
    const char* name;
    bool external_link;
    MusicKind expected;
  };
  // Matching ignores case and finds an extension anywhere in the name; tests run in a fixed order
  // and the last match wins, so "film.rmvb" matches both ".rm" and ".rmvb" and ends as the latter.
  // A double-byte name with ".Mp3" still gives kMp3, and with the external-link flag set the
  // result is kExternalLink whatever the name.
  const Case cases[] = {
      {"tune.mid", false, MusicKind::kMidi},
      {"TUNE.MID", false, MusicKind::kMidi},
      {"song.mp3", false, MusicKind::kMp3},
      {"film.avi", false, MusicKind::kAvi},
      {"film.wmv", false, MusicKind::kWmv},
      {"sound.wav", false, MusicKind::kWav},
      {"sound.wma", false, MusicKind::kWma},
      {"film.mp4", false, MusicKind::kMp4},
      {"film.mpg", false, MusicKind::kMpeg},
      {"film.mpeg", false, MusicKind::kMpeg},
      {"film.asf", false, MusicKind::kAsf},
      {"pack.rar", false, MusicKind::kRarArchive},
      {"pack.zip", false, MusicKind::kZipArchive},
      {"film.rm", false, MusicKind::kRealMedia},
      // ".rmvb" also contains ".rm"; the later test wins.
      {"film.rmvb", false, MusicKind::kRealMediaVbr},
      {"mix.mp3.wav", false, MusicKind::kWav},
      // A GBK name: "\xD2\xF4\xC0\xD6" is two double-byte characters.
      {"\xD2\xF4\xC0\xD6.Mp3", false, MusicKind::kMp3},
      {"notes.txt", false, MusicKind::kNone},
      {"song.mp3", true, MusicKind::kExternalLink},
      {"http://example.org/live", true, MusicKind::kExternalLink},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MusicKindFromFileName(c.name, c.external_link), c.expected) << c.name;
  }
}

TEST(EntryRecordTest, KnownDocumentKindsAreExactlyTheListedCodes) {
  std::vector<int> known;
  // Probes every byte value and compares the accepted set exactly, so adding or dropping a single
  // known kind fails the test.
  for (int code = 0; code <= 255; ++code) {
    if (IsKnownDocumentKind(static_cast<uint8_t>(code))) {
      known.push_back(code);
    }
  }
  // Code 9 and every code from 29 to 41 are not known kinds.
  std::vector<int> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8};
  for (int code = 10; code <= 28; ++code) {
    expected.push_back(code);
  }
  expected.insert(expected.end(), {42, 43, 47});
  EXPECT_EQ(known, expected);
}

}  // namespace
}  // namespace mz
