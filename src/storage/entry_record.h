// EntryRecord: the fixed 296-byte record that every catalogue entry carries.
//
// The record says what kind of document the entry holds, where each piece of its data
// lies (the book file, a data store of the working folder, or an added source file),
// how the entry is drawn and how it behaves. Records are written to the book file byte
// for byte, so the layout below is part of the file format. Integers are little-endian.
// A "pos" field holds a 1-based byte position, 0 meaning that nothing is stored.
//
// Invariant: the record is always exactly kEntryRecordSize bytes. Bytes that no
// accessor names are carried through unchanged; they are zero in a new record.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/coding.h"
#include "base/random.h"

namespace mz {

inline constexpr size_t kEntryRecordSize = 296;

// Record sizes of books written by older versions; such records are read into the
// first bytes of a full record and the rest is zero.
inline constexpr size_t kEntryRecordSizeOldest = 20;
inline constexpr size_t kEntryRecordSizeOlder = 56;
inline constexpr size_t kEntryRecordSizeOld = 96;

// The document an entry holds (byte 14). Codes not listed here come from newer
// versions of the program; IsKnownDocumentKind tells them apart.
enum class DocumentKind : uint8_t {
  kRichText = 0,
  kWebArchive = 1,     // .mht
  kWordDocument = 2,   // .doc
  kExcelWorkbook = 3,  // .xls
  kPdfDocument = 4,
  kHelpFile = 5,        // .chm
  kProgram = 6,         // .exe
  kPresentation = 7,    // .ppt
  kArchive = 8,         // .rar, offered for export
  kWebPageFolder = 10,  // web page with its folder, stored as a folder pack
  kJpegPicture = 11,
  kGifPicture = 12,
  kFlashMovie = 13,  // .swf
  kIcon = 14,        // .ico
  kTiffPicture = 15,
  kBmpPicture = 16,
  kWpsDocument = 17,
  kVisioDrawing = 18,  // .vsd
  kDjvuDocument = 19,
  kCadDrawing = 20,        // .dwg
  kCadTemplate = 21,       // .dwt
  kCadExchange = 22,       // .dxf
  kScene3d = 23,           // .max
  kPhotoshopImage = 24,    // .psd
  kPresentationShow = 25,  // .pps
  kCebDocument = 26,
  kPngPicture = 27,
  kGdDocument = 28,
  kWordDocument2007 = 42,   // .docx
  kExcelWorkbook2007 = 43,  // .xlsx
  kPresentation2007 = 47,   // .pptx
};

bool IsKnownDocumentKind(uint8_t code);

// The kind of an entry's background music or video (byte 32).
enum class MusicKind : uint8_t {
  kNone = 0,
  kMidi = 1,
  kMp3 = 2,
  kAvi = 3,
  kWmv = 4,
  kMpeg = 5,  // .mpg, .mpeg
  kAsf = 6,
  kWav = 11,
  kWma = 12,
  kMp4 = 14,
  kExternalLink = 15,  // the stored file holds a path or an address
  kRealMedia = 21,     // .rm
  kRealMediaVbr = 22,  // .rmvb
  kRarArchive = 50,
  kZipArchive = 51,
};

// The music kind of a file name (GBK). The tests run in a fixed order and each one
// that matches overrides the ones before it: a test matches when the name contains
// "." and the extension, ignoring case, so "a.rmvb" ends as kRealMediaVbr although it
// also contains ".rm". With external_link set the result is always kExternalLink.
// A name that matches no test gives kNone.
MusicKind MusicKindFromFileName(std::string_view name, bool external_link);

// How the entry's document is held (byte 78).
enum class ContentForm : uint8_t {
  kStored = 0,       // the document is stored in the book
  kOutsideFile = 1,  // the link data holds the path of an outside file
  kWebAddress = 2,   // the link data holds a web address
};

// Which of the document and the music are stored compressed (byte 40). States 0 and 3
// hold a plain-stored document, 0 and 1 plain-stored music; only older books have them.
enum class CompressionState : uint8_t {
  kNoneCompressed = 0,
  kDocumentCompressed = 1,
  kMusicCompressed = 3,
  kBothCompressed = 4,
};

// Visibility of the entry in browse mode (byte 69).
enum class HiddenMark : uint8_t {
  kShown = 0,
  kHidden = 1,
  kHiddenInNewWindow = 2,  // hidden, and opened in a new window
};

// Page size of the entry in the page-flip view (byte 92).
enum class PageFlipMode : uint8_t {
  kDefault = 0,
  kHalfPage = 1,
  kFullPage = 2,
};

// How an embedded PDF is laid out when shown (byte 250).
enum class PdfPageLayout : uint8_t {
  kSinglePage = 1,
  kContinuous = 2,
  kPageFlip = 3,
};

// The pieces of an entry's data. Each lies in one place, which the record names by a
// position, a length and a location flag (see PiecePlace).
enum class EntryPiece { kContent, kLink, kMusic, kAttachments, kSummary };
inline constexpr std::array<EntryPiece, 5> kAllEntryPieces = {
    EntryPiece::kContent, EntryPiece::kLink, EntryPiece::kMusic, EntryPiece::kAttachments,
    EntryPiece::kSummary};

// Location flags: where a piece lives.
inline constexpr uint8_t kInBookFile = 0;     // the book file, in the piece's section
inline constexpr uint8_t kInStore = 1;        // the piece's data store
inline constexpr uint8_t kInAddedSource = 2;  // this and above: an added source file

// One piece as the record holds it.
struct PiecePlace {
  // Content, link data, music, summary: the 1-based position of the item, 0 for none
  // (link data may hold EntryRecord::kLinkPosMark instead). Attachments: the 0-based
  // position of the entry's attachment table.
  int64_t pos = 0;
  // Content, link data, summary: the bytes after the item word; music: all its bytes;
  // attachments: the number of 120-byte records in the table.
  uint32_t length = 0;
  // The piece's own location flag.
  uint8_t location = kInBookFile;

  friend bool operator==(const PiecePlace&, const PiecePlace&) = default;
};

class EntryRecord {
 public:
  using Bytes = std::array<uint8_t, kEntryRecordSize>;

  // Width of the fixed-size parts.
  static constexpr size_t kEntryIdWidth = 44;  // short string of 43
  static constexpr size_t kTimeWidth = 20;     // short string of 19
  static constexpr size_t kReadingPasswordBlockSize = 34;
  static constexpr size_t kPdfDisplaySize = 7;

  // The value of link pos that marks, instead of a position, a rich-text document
  // imported from a plain text file or a picture that opens in a new window.
  static constexpr int32_t kLinkPosMark = -1;
  // Written into byte 91 of every new or re-saved rich-text entry.
  static constexpr uint8_t kRichTextStamp = 71;

  // All bytes zero (not the defaults of a new entry: see CreateNew).
  EntryRecord() : bytes_{} {}
  explicit EntryRecord(const Bytes& bytes) : bytes_(bytes) {}

  // A record from the bytes stored in a book: at most kEntryRecordSize bytes are
  // copied, a shorter record of an older book is zero-extended.
  static EntryRecord FromBytes(std::span<const uint8_t> bytes);

  // A record for a new entry: all zero, then the link and content locations, the
  // compression state and the rich-text stamp set, pictures-as-web-page from the
  // software default, a new entry id, created and modified set to now, the random
  // bytes of the reading-password block and the PDF display defaults.
  // Draws from random, in this order: the 16 bytes of the entry id, bytes 214 and 215
  // (each Below(20)), then bytes 216..244 (each Below(250)).
  static EntryRecord CreateNew(bool pictures_as_web_page, const LocalTime& now,
                               RandomSource& random);

  std::span<const uint8_t, kEntryRecordSize> bytes() const { return bytes_; }
  std::span<uint8_t, kEntryRecordSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const EntryRecord&, const EntryRecord&) = default;

  // Where the document lies.
  uint32_t content_pos() const { return GetU32(bytes_, kContentPos); }
  void set_content_pos(uint32_t value) { PutU32(bytes_, kContentPos, value); }
  uint32_t content_length() const { return GetU32(bytes_, kContentLength); }
  void set_content_length(uint32_t value) { PutU32(bytes_, kContentLength, value); }
  // 0 = book file, 1 = content store, 2 and above = an added source file that then
  // serves the entry's content, link data and music.
  uint8_t content_location() const { return bytes_[kContentLocation]; }
  void set_content_location(uint8_t value) { bytes_[kContentLocation] = value; }
  DocumentKind document_kind() const { return DocumentKind{bytes_[kDocumentKind]}; }
  void set_document_kind(DocumentKind kind) { bytes_[kDocumentKind] = static_cast<uint8_t>(kind); }
  ContentForm content_form() const { return ContentForm{bytes_[kContentForm]}; }
  void set_content_form(ContentForm form) { bytes_[kContentForm] = static_cast<uint8_t>(form); }
  // Length of the compressed plain-text copy at the end of the content item; 0 = none.
  uint32_t plain_text_length() const { return GetU32(bytes_, kPlainTextLength); }
  void set_plain_text_length(uint32_t value) { PutU32(bytes_, kPlainTextLength, value); }

  // Link data. A link pos of kLinkPosMark is a mark, not a position.
  int32_t link_pos() const { return GetI32(bytes_, kLinkPos); }
  void set_link_pos(int32_t value) { PutI32(bytes_, kLinkPos, value); }
  bool link_pos_is_mark() const { return link_pos() == kLinkPosMark; }
  uint32_t link_length() const { return GetU32(bytes_, kLinkLength); }
  void set_link_length(uint32_t value) { PutU32(bytes_, kLinkLength, value); }
  // 0 = book file, 1 = link store.
  uint8_t link_location() const { return bytes_[kLinkLocation]; }
  void set_link_location(uint8_t value) { bytes_[kLinkLocation] = value; }

  // Music.
  uint32_t music_pos() const { return GetU32(bytes_, kMusicPos); }
  void set_music_pos(uint32_t value) { PutU32(bytes_, kMusicPos, value); }
  uint32_t music_length() const { return GetU32(bytes_, kMusicLength); }
  void set_music_length(uint32_t value) { PutU32(bytes_, kMusicLength, value); }
  MusicKind music_kind() const { return MusicKind{bytes_[kMusicKind]}; }
  void set_music_kind(MusicKind kind) { bytes_[kMusicKind] = static_cast<uint8_t>(kind); }
  bool inherit_music() const { return bytes_[kInheritMusic] != 0; }
  void set_inherit_music(bool on) { bytes_[kInheritMusic] = on ? 1 : 0; }

  // Byte 33 holds two values: the units digit is the music location (0 = book file,
  // 1 = music store), the tens digit is 1 when word wrap is off for the entry's rich
  // text. Valid values are 0, 1, 10 and 11.
  uint8_t music_location_and_word_wrap() const { return bytes_[kMusicLocationAndWrap]; }
  void set_music_location_and_word_wrap(uint8_t value) { bytes_[kMusicLocationAndWrap] = value; }
  uint8_t music_location() const { return bytes_[kMusicLocationAndWrap] % 10; }
  void set_music_location(uint8_t location);  // location in 0..9; keeps the tens digit
  bool word_wrap_off() const { return bytes_[kMusicLocationAndWrap] / 10 == 1; }
  void set_word_wrap_off(bool off);  // adds or removes 10; keeps the units digit

  // Which of the stored document and music are compressed.
  CompressionState compression_state() const { return CompressionState{bytes_[kCompressionState]}; }
  void set_compression_state(CompressionState state) {
    bytes_[kCompressionState] = static_cast<uint8_t>(state);
  }
  // Storing a document compressed moves 0 to 1 and 3 to 4; other states stay.
  void MarkDocumentStoredCompressed();
  // Storing music compressed moves 0 to 3 and 1 to 4; other states stay.
  void MarkMusicStoredCompressed();

  // Attachments: attachment_count records of 120 bytes at the 0-based
  // attachment_table_pos of the source that attachment_location names (0 = book file,
  // 1 = attachment store, 2 and above = an added source file).
  uint32_t attachment_count() const { return GetU32(bytes_, kAttachmentCount); }
  void set_attachment_count(uint32_t value) { PutU32(bytes_, kAttachmentCount, value); }
  uint32_t attachment_table_pos() const { return GetU32(bytes_, kAttachmentTablePos); }
  void set_attachment_table_pos(uint32_t value) { PutU32(bytes_, kAttachmentTablePos, value); }
  uint8_t attachment_location() const { return bytes_[kAttachmentLocation]; }
  void set_attachment_location(uint8_t value) { bytes_[kAttachmentLocation] = value; }

  // Summary (0 = book file, 1 = summary store, 2 and above = an added source file).
  uint32_t summary_pos() const { return GetU32(bytes_, kSummaryPos); }
  void set_summary_pos(uint32_t value) { PutU32(bytes_, kSummaryPos, value); }
  uint32_t summary_length() const { return GetU32(bytes_, kSummaryLength); }
  void set_summary_length(uint32_t value) { PutU32(bytes_, kSummaryLength, value); }
  uint8_t summary_location() const { return bytes_[kSummaryLocation]; }
  void set_summary_location(uint8_t value) { bytes_[kSummaryLocation] = value; }

  // Every piece through one pair of calls (the named accessors below are the same
  // bytes). set_piece writes the position, length and flag of the piece; a music
  // location keeps the word-wrap digit it shares a byte with.
  PiecePlace piece(EntryPiece piece) const;
  void set_piece(EntryPiece piece, const PiecePlace& place);
  // Whether the entry has the piece at all: a position (not the link mark) and a
  // length; attachments: at least one record.
  bool has_piece(EntryPiece piece) const;
  // The one rule for where a piece is read from: an added source named by the content
  // location (kInAddedSource and above) also serves the entry's link data and music;
  // every other piece follows its own flag.
  uint8_t piece_source(EntryPiece piece) const;

  // The location flags (link, content, attachment, summary and the music digit of
  // byte 33). After a normal open every entry's data is read from the book file until
  // it is edited, so all flags go to 0; in big-file mode all data lives in the stores,
  // so all flags go to 1. The word-wrap digit is kept.
  void ClearLocationFlags();
  void SetLocationFlagsToStores();

  // Drawing in the catalogue.
  // Image index of the node; 0 = chosen automatically.
  uint8_t display_icon() const { return bytes_[kDisplayIcon]; }
  void set_display_icon(uint8_t value) { bytes_[kDisplayIcon] = value; }
  // Image index while the node is selected.
  uint8_t selected_icon() const { return bytes_[kSelectedIcon]; }
  void set_selected_icon(uint8_t value) { bytes_[kSelectedIcon] = value; }
  // Attribute read by the custom-drawn catalogue and the page-flip view.
  uint8_t display_attribute() const { return bytes_[kDisplayAttribute]; }
  void set_display_attribute(uint8_t value) { bytes_[kDisplayAttribute] = value; }
  // The entry's own catalogue font; a size of 0 means the catalogue font of the
  // software settings.
  int32_t catalogue_font_size() const { return GetI32(bytes_, kCatalogueFontSize); }
  void set_catalogue_font_size(int32_t value) { PutI32(bytes_, kCatalogueFontSize, value); }
  uint32_t catalogue_font_colour() const { return GetU32(bytes_, kCatalogueFontColour); }
  void set_catalogue_font_colour(uint32_t value) { PutU32(bytes_, kCatalogueFontColour, value); }
  uint8_t catalogue_font_style() const { return bytes_[kCatalogueFontStyle]; }
  void set_catalogue_font_style(uint8_t value) { bytes_[kCatalogueFontStyle] = value; }

  // Marks and behaviour.
  bool bookmark_mark() const { return bytes_[kBookmarkMark] != 0; }
  void set_bookmark_mark(bool on) { bytes_[kBookmarkMark] = on ? 1 : 0; }
  bool reading_password_mark() const { return bytes_[kReadingPasswordMark] != 0; }
  void set_reading_password_mark(bool on) { bytes_[kReadingPasswordMark] = on ? 1 : 0; }
  bool internal_files_link_mark() const { return bytes_[kInternalFilesLinkMark] != 0; }
  void set_internal_files_link_mark(bool on) { bytes_[kInternalFilesLinkMark] = on ? 1 : 0; }
  bool expand_on_open() const { return bytes_[kExpandOnOpen] != 0; }
  void set_expand_on_open(bool on) { bytes_[kExpandOnOpen] = on ? 1 : 0; }
  HiddenMark hidden_mark() const { return HiddenMark{bytes_[kHiddenMark]}; }
  void set_hidden_mark(HiddenMark mark) { bytes_[kHiddenMark] = static_cast<uint8_t>(mark); }
  bool use_web_template() const { return bytes_[kUseWebTemplate] != 0; }
  void set_use_web_template(bool on) { bytes_[kUseWebTemplate] = on ? 1 : 0; }
  // 0 = the text is paginated automatically in the page-flip view.
  bool no_text_paging() const { return bytes_[kNoTextPaging] != 0; }
  void set_no_text_paging(bool on) { bytes_[kNoTextPaging] = on ? 1 : 0; }
  uint8_t rich_text_stamp() const { return bytes_[kRichTextStampByte]; }
  void set_rich_text_stamp(uint8_t value) { bytes_[kRichTextStampByte] = value; }
  PageFlipMode page_flip_mode() const { return PageFlipMode{bytes_[kPageFlipMode]}; }
  void set_page_flip_mode(PageFlipMode mode) { bytes_[kPageFlipMode] = static_cast<uint8_t>(mode); }
  // A transient mark used inside a single catalogue command; 0 outside them.
  uint8_t work_mark() const { return bytes_[kWorkMark]; }
  void set_work_mark(uint8_t value) { bytes_[kWorkMark] = value; }
  bool pictures_as_web_page() const { return bytes_[kPicturesAsWebPage] != 0; }
  void set_pictures_as_web_page(bool on) { bytes_[kPicturesAsWebPage] = on ? 1 : 0; }
  bool name_on_flip_picture() const { return bytes_[kNameOnFlipPicture] != 0; }
  void set_name_on_flip_picture(bool on) { bytes_[kNameOnFlipPicture] = on ? 1 : 0; }

  // Identity and times (GBK short strings; the setters cut what does not fit).
  // The entry id is a brace-enclosed GUID text that never changes.
  std::string entry_id() const { return ReadText(kEntryId, kEntryIdWidth); }
  void set_entry_id(std::string_view text) { WriteText(kEntryId, kEntryIdWidth, text); }
  // "yyyy-mm-dd hh:nn:ss"
  std::string created() const { return ReadText(kCreated, kTimeWidth); }
  void set_created(std::string_view text) { WriteText(kCreated, kTimeWidth, text); }
  std::string modified() const { return ReadText(kModified, kTimeWidth); }
  void set_modified(std::string_view text) { WriteText(kModified, kTimeWidth, text); }

  // The entry's bytes of the reading password, interpreted by the password code.
  std::span<const uint8_t, kReadingPasswordBlockSize> reading_password_block() const {
    return std::span(bytes_).subspan<kReadingPasswordBlock, kReadingPasswordBlockSize>();
  }
  std::span<uint8_t, kReadingPasswordBlockSize> mutable_reading_password_block() {
    return std::span(bytes_).subspan<kReadingPasswordBlock, kReadingPasswordBlockSize>();
  }

  // PDF display, bytes 246..252 as a whole (byte 248 has no meaning of its own here
  // and is reached through this span), and the named parts.
  std::span<const uint8_t, kPdfDisplaySize> pdf_display() const {
    return std::span(bytes_).subspan<kPdfDisplay, kPdfDisplaySize>();
  }
  std::span<uint8_t, kPdfDisplaySize> mutable_pdf_display() {
    return std::span(bytes_).subspan<kPdfDisplay, kPdfDisplaySize>();
  }
  // true = the PDF is opened from a file, false = from memory.
  bool pdf_open_from_file() const { return bytes_[kPdfOpenFromFile] != 0; }
  void set_pdf_open_from_file(bool on) { bytes_[kPdfOpenFromFile] = on ? 1 : 0; }
  // true = actual size, false = fit to the width.
  bool pdf_actual_size() const { return bytes_[kPdfActualSize] != 0; }
  void set_pdf_actual_size(bool on) { bytes_[kPdfActualSize] = on ? 1 : 0; }
  PdfPageLayout pdf_page_layout() const { return PdfPageLayout{bytes_[kPdfPageLayout]}; }
  void set_pdf_page_layout(PdfPageLayout layout) {
    bytes_[kPdfPageLayout] = static_cast<uint8_t>(layout);
  }
  bool pdf_show_outline() const { return bytes_[kPdfShowOutline] != 0; }
  void set_pdf_show_outline(bool on) { bytes_[kPdfShowOutline] = on ? 1 : 0; }

 private:
  // Byte offsets of the fields.
  static constexpr size_t kContentPos = 0;
  static constexpr size_t kLinkPos = 4;
  static constexpr size_t kLinkLength = 8;
  static constexpr size_t kBookmarkMark = 12;
  static constexpr size_t kLinkLocation = 13;
  static constexpr size_t kDocumentKind = 14;
  static constexpr size_t kContentLocation = 15;
  static constexpr size_t kContentLength = 16;
  static constexpr size_t kDisplayIcon = 20;
  static constexpr size_t kDisplayAttribute = 21;
  static constexpr size_t kMusicPos = 24;
  static constexpr size_t kMusicLength = 28;
  static constexpr size_t kMusicKind = 32;
  static constexpr size_t kMusicLocationAndWrap = 33;
  static constexpr size_t kPlainTextLength = 36;
  static constexpr size_t kCompressionState = 40;
  static constexpr size_t kAttachmentCount = 44;
  static constexpr size_t kAttachmentTablePos = 48;
  static constexpr size_t kAttachmentLocation = 52;
  static constexpr size_t kSummaryPos = 56;
  static constexpr size_t kSummaryLength = 60;
  static constexpr size_t kSummaryLocation = 64;
  static constexpr size_t kReadingPasswordMark = 66;
  static constexpr size_t kInternalFilesLinkMark = 67;
  static constexpr size_t kExpandOnOpen = 68;
  static constexpr size_t kHiddenMark = 69;
  static constexpr size_t kUseWebTemplate = 76;
  static constexpr size_t kSelectedIcon = 77;
  static constexpr size_t kContentForm = 78;
  static constexpr size_t kCatalogueFontSize = 80;
  static constexpr size_t kCatalogueFontColour = 84;
  static constexpr size_t kCatalogueFontStyle = 88;
  static constexpr size_t kInheritMusic = 89;
  static constexpr size_t kNoTextPaging = 90;
  static constexpr size_t kRichTextStampByte = 91;
  static constexpr size_t kPageFlipMode = 92;
  static constexpr size_t kWorkMark = 93;
  static constexpr size_t kPicturesAsWebPage = 94;
  static constexpr size_t kNameOnFlipPicture = 95;
  static constexpr size_t kEntryId = 96;
  static constexpr size_t kCreated = 140;
  static constexpr size_t kModified = 160;
  static constexpr size_t kReadingPasswordBlock = 212;
  static constexpr size_t kPdfDisplay = 246;
  static constexpr size_t kPdfOpenFromFile = 247;
  static constexpr size_t kPdfActualSize = 249;
  static constexpr size_t kPdfPageLayout = 250;
  static constexpr size_t kPdfShowOutline = 251;

  std::string ReadText(size_t offset, size_t width) const;
  void WriteText(size_t offset, size_t width, std::string_view text);

  Bytes bytes_;
};

static_assert(sizeof(EntryRecord) == kEntryRecordSize, "an entry record is its bytes");

}  // namespace mz
