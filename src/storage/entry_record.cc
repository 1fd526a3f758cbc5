/*
 * Implements the out-of-line members of EntryRecord: building a record from stored bytes or for a
 * new entry, editing the byte that packs music location and word wrap, stepping the compression
 * state, and mapping each EntryPiece onto its named fields. piece, set_piece and has_piece share
 * that one mapping. piece_source adds the added-source rule on top of the location flag that piece
 * returns. It also maps file names to music kinds and tells known document-kind codes apart.
 */
#include "storage/entry_record.h"

#include <algorithm>
#include <cassert>

#include "base/gbk.h"
#include "base/short_string.h"

namespace mz {
namespace {

// Random bytes of the reading-password block of a new record; its bytes 212, 213 and
// 245 stay zero.
constexpr size_t kPasswordSmallRandomFirst = 214;  // 214 and 215: random in 0..19
constexpr size_t kPasswordSmallRandomEnd = 216;
constexpr size_t kPasswordLargeRandomEnd = 245;  // 216..244: random in 0..249
constexpr uint32_t kPasswordSmallRandomBound = 20;
constexpr uint32_t kPasswordLargeRandomBound = 250;

// One test of MusicKindFromFileName: the dotted extension searched for anywhere in the name, and
// the kind a match gives.
struct MusicExtension {
  std::string_view dotted_extension;
  MusicKind kind;
};

// In the order the tests run; a later match overrides an earlier one.
constexpr MusicExtension kMusicExtensions[] = {
    {".mid", MusicKind::kMidi},       {".mp3", MusicKind::kMp3},
    {".avi", MusicKind::kAvi},        {".wmv", MusicKind::kWmv},
    {".wav", MusicKind::kWav},        {".wma", MusicKind::kWma},
    {".mp4", MusicKind::kMp4},        {".mpg", MusicKind::kMpeg},
    {".mpeg", MusicKind::kMpeg},      {".asf", MusicKind::kAsf},
    {".rar", MusicKind::kRarArchive}, {".zip", MusicKind::kZipArchive},
    {".rm", MusicKind::kRealMedia},   {".rmvb", MusicKind::kRealMediaVbr},
};

}  // namespace

// Codes 9, 29..41, 44..46 and 48 and above are unknown; for instance 9 gives false and 42 gives
// true.
bool IsKnownDocumentKind(uint8_t code) {
  return code <= 8 || (code >= 10 && code <= 28) || code == 42 || code == 43 || code == 47;
}

MusicKind MusicKindFromFileName(std::string_view name, bool external_link) {
  MusicKind kind = MusicKind::kNone;
  // Every test runs, not only up to the first match, so "a.mp3.wav" ends as kWav because ".wav"
  // comes later in the table. A test looks for the extension anywhere in the name, so "a.midi.txt"
  // matches ".mid".
  for (const MusicExtension& test : kMusicExtensions) {
    if (gbk::ContainsIgnoreCase(name, test.dotted_extension)) {
      kind = test.kind;
    }
  }
  // Applied after the loop, so with external_link set the extension tests have no effect on the
  // result.
  if (external_link) {
    kind = MusicKind::kExternalLink;
  }
  return kind;
}

EntryRecord EntryRecord::FromBytes(std::span<const uint8_t> bytes) {
  // Bytes past kEntryRecordSize are ignored.
  if (bytes.size() >= kEntryRecordSize) {
    Bytes full;  // every byte is copied over: no need to clear it first
    std::copy_n(bytes.begin(), kEntryRecordSize, full.begin());
    return EntryRecord(full);
  }
  // A shorter record keeps the zeros of the default constructor past its own bytes: a 56-byte
  // record leaves bytes 56..295 zero, and an empty span gives an all-zero record.
  EntryRecord record;
  std::copy_n(bytes.begin(), bytes.size(), record.bytes_.begin());
  return record;
}

EntryRecord EntryRecord::CreateNew(bool pictures_as_web_page, const LocalTime& now,
                                   RandomSource& random) {
  EntryRecord record;
  // Only the link and content flags are set to 1 (their stores); attachment, summary and music
  // flags stay 0.
  record.set_link_location(1);
  record.set_content_location(1);
  record.set_compression_state(CompressionState::kDocumentCompressed);
  record.set_rich_text_stamp(kRichTextStamp);
  record.set_pictures_as_web_page(pictures_as_web_page);

  // The entry id draws from random before the password bytes do; moving these calls changes which
  // values land where, against the order the header states.
  record.set_entry_id(NewGuidText(random));
  // One formatted text serves both fields, so a new record's created and modified times are equal.
  const std::string time_text = FormatDateTime(now);
  record.set_created(time_text);
  record.set_modified(time_text);

  for (size_t offset = kPasswordSmallRandomFirst; offset < kPasswordSmallRandomEnd; ++offset) {
    record.bytes_[offset] = static_cast<uint8_t>(random.Below(kPasswordSmallRandomBound));
  }
  for (size_t offset = kPasswordSmallRandomEnd; offset < kPasswordLargeRandomEnd; ++offset) {
    record.bytes_[offset] = static_cast<uint8_t>(random.Below(kPasswordLargeRandomBound));
  }

  // PDF display: opened from a file, byte 248 set, continuous pages; the rest 0.
  record.set_pdf_open_from_file(true);
  // Index 2 of the PDF display span, which starts at byte 246, is byte 248.
  record.mutable_pdf_display()[2] = 1;
  record.set_pdf_page_layout(PdfPageLayout::kContinuous);
  return record;
}

void EntryRecord::set_music_location(uint8_t location) {
  assert(location <= 9);
  // The tens digit (word wrap) is kept: a byte of 11 with location 0 becomes 10.
  const uint8_t tens = bytes_[kMusicLocationAndWrap] / 10;
  bytes_[kMusicLocationAndWrap] = static_cast<uint8_t>(tens * 10 + location);
}

void EntryRecord::set_word_wrap_off(bool off) {
  const uint8_t units = music_location();
  // The new byte is built from the units digit alone: 1 becomes 11 when off is true, and 11
  // becomes 1 when it is false.
  bytes_[kMusicLocationAndWrap] = static_cast<uint8_t>(off ? 10 + units : units);
}

void EntryRecord::MarkDocumentStoredCompressed() {
  // States already marking the document compressed, and codes outside the enum, are left as they
  // are.
  switch (compression_state()) {
    case CompressionState::kNoneCompressed:
      set_compression_state(CompressionState::kDocumentCompressed);
      break;
    case CompressionState::kMusicCompressed:
      set_compression_state(CompressionState::kBothCompressed);
      break;
    default:
      break;
  }
}

void EntryRecord::MarkMusicStoredCompressed() {
  switch (compression_state()) {
    case CompressionState::kNoneCompressed:
      set_compression_state(CompressionState::kMusicCompressed);
      break;
    case CompressionState::kDocumentCompressed:
      set_compression_state(CompressionState::kBothCompressed);
      break;
    default:
      break;
  }
}

// For attachments the length carries the record count and pos is 0-based. The link pos is read
// signed, so the -1 mark stays -1 in the int64 field.
PiecePlace EntryRecord::piece(EntryPiece piece) const {
  switch (piece) {
    case EntryPiece::kContent:
      return {content_pos(), content_length(), content_location()};
    case EntryPiece::kLink:
      return {link_pos(), link_length(), link_location()};
    case EntryPiece::kMusic:
      return {music_pos(), music_length(), music_location()};
    case EntryPiece::kAttachments:
      return {attachment_table_pos(), attachment_count(), attachment_location()};
    case EntryPiece::kSummary:
      return {summary_pos(), summary_length(), summary_location()};
  }
  // Reached only for a value outside the enum; gives an all-zero place.
  return {};
}

void EntryRecord::set_piece(EntryPiece piece, const PiecePlace& place) {
  const auto pos = static_cast<uint32_t>(place.pos);
  switch (piece) {
    case EntryPiece::kContent:
      set_content_pos(pos);
      set_content_length(place.length);
      set_content_location(place.location);
      break;
    case EntryPiece::kLink:
      // A signed cast here lets the -1 link mark round-trip; the other pieces take pos as an
      // unsigned 32-bit value.
      set_link_pos(static_cast<int32_t>(place.pos));
      set_link_length(place.length);
      set_link_location(place.location);
      break;
    case EntryPiece::kMusic:
      set_music_pos(pos);
      set_music_length(place.length);
      // Goes through set_music_location so the word-wrap digit sharing byte 33 survives; asserts
      // location <= 9.
      set_music_location(place.location);
      break;
    case EntryPiece::kAttachments:
      set_attachment_table_pos(pos);
      set_attachment_count(place.length);
      set_attachment_location(place.location);
      break;
    case EntryPiece::kSummary:
      set_summary_pos(pos);
      set_summary_length(place.length);
      set_summary_location(place.location);
      break;
  }
}

bool EntryRecord::has_piece(EntryPiece piece) const {
  const PiecePlace place = this->piece(piece);
  // The attachment table position is 0-based, so pos 0 is a valid position and only the count
  // decides.
  if (piece == EntryPiece::kAttachments) {
    return place.length >= 1;
  }
  // A 1-based pos of 0 means nothing is stored, and the link mark -1 also fails pos >= 1.
  return place.pos >= 1 && place.length >= 1;
}

uint8_t EntryRecord::piece_source(EntryPiece piece) const {
  const bool served_by_added_source =
      piece == EntryPiece::kContent || piece == EntryPiece::kLink || piece == EntryPiece::kMusic;
  // For example, a content location of 3 makes link data and music read from the added source at
  // flag 3 whatever their own flags say; attachments and summary still follow their own flags.
  if (served_by_added_source && content_location() >= kInAddedSource) {
    return content_location();
  }
  return this->piece(piece).location;
}

void EntryRecord::ClearLocationFlags() {
  set_link_location(0);
  set_content_location(0);
  set_attachment_location(0);
  set_summary_location(0);
  // The music flag goes through set_music_location, so the word-wrap digit is kept.
  set_music_location(0);
}

void EntryRecord::SetLocationFlagsToStores() {
  set_link_location(1);
  set_content_location(1);
  set_attachment_location(1);
  set_summary_location(1);
  set_music_location(1);
}

std::string EntryRecord::ReadText(size_t offset, size_t width) const {
  return ReadShortString(bytes_, offset, width);
}

void EntryRecord::WriteText(size_t offset, size_t width, std::string_view text) {
  WriteShortString(bytes_, offset, width, text);
}

}  // namespace mz
