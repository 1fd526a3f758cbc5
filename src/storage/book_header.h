// BookHeader: the 256 bytes at the start of a book.
//
// The header names the book's writer version, counts its entries, gives the lengths of
// the sections that follow it, and holds the opening mode, the enciphered password
// blocks, a few flags and the two checksums. This class is a fixed buffer with an
// accessor per field; it computes no checksum and deciphers nothing. Bytes that no
// accessor names are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coding.h"

namespace mz {

inline constexpr size_t kBookHeaderSize = 256;

class BookHeader {
 public:
  using Bytes = std::array<uint8_t, kBookHeaderSize>;

  static constexpr size_t kPasswordBlockSize = 20;
  static constexpr size_t kOpeningModeBytesSize = 4;
  static constexpr size_t kReservedRandomSize = 6;
  static constexpr size_t kReservedTailSize = 4;
  // The header checksum covers bytes [0, kChecksummedSize).
  static constexpr size_t kChecksummedSize = 227;

  BookHeader() : bytes_{} {}
  explicit BookHeader(const Bytes& bytes) : bytes_(bytes) {}
  // At most kBookHeaderSize bytes are copied; a shorter input is zero-extended.
  static BookHeader FromBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t, kBookHeaderSize> bytes() const { return bytes_; }
  std::span<uint8_t, kBookHeaderSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const BookHeader&, const BookHeader&) = default;

  // Texts (GBK short strings; the setters cut what does not fit).
  std::string banner() const;  // not interpreted
  void set_banner(std::string_view text);
  std::string writer_version() const;  // compared as text to select conversions
  void set_writer_version(std::string_view text);
  std::string reserved_text() const;  // ignored when reading
  void set_reserved_text(std::string_view text);
  std::string author() const;
  void set_author(std::string_view text);
  std::string save_date() const;  // "yyyy-mm-dd"
  void set_save_date(std::string_view text);
  std::string book_marker() const;
  void set_book_marker(std::string_view text);

  uint32_t entry_count() const { return GetU32(bytes_, kEntryCount); }
  void set_entry_count(uint32_t value) { PutU32(bytes_, kEntryCount, value); }

  // Random filler bytes and reserved values; a reader ignores them.
  uint8_t first_random_byte() const { return bytes_[kFirstRandomByte]; }
  void set_first_random_byte(uint8_t value) { bytes_[kFirstRandomByte] = value; }
  uint8_t second_random_byte() const { return bytes_[kSecondRandomByte]; }
  void set_second_random_byte(uint8_t value) { bytes_[kSecondRandomByte] = value; }
  // index 0 or 1; a new book writes -1 in both.
  int32_t reserved_value(size_t index) const;
  void set_reserved_value(size_t index, int32_t value);
  std::span<const uint8_t, kReservedRandomSize> reserved_random_bytes() const {
    return std::span(bytes_).subspan<kReservedRandom, kReservedRandomSize>();
  }
  std::span<uint8_t, kReservedRandomSize> mutable_reserved_random_bytes() {
    return std::span(bytes_).subspan<kReservedRandom, kReservedRandomSize>();
  }
  std::span<const uint8_t, kReservedTailSize> reserved_tail() const {
    return std::span(bytes_).subspan<kReservedTail, kReservedTailSize>();
  }
  std::span<uint8_t, kReservedTailSize> mutable_reserved_tail() {
    return std::span(bytes_).subspan<kReservedTail, kReservedTailSize>();
  }

  // Bytes 113..116: three random bytes and the opening-mode check byte.
  std::span<const uint8_t, kOpeningModeBytesSize> opening_mode_bytes() const {
    return std::span(bytes_).subspan<kOpeningModeBytes, kOpeningModeBytesSize>();
  }
  std::span<uint8_t, kOpeningModeBytesSize> mutable_opening_mode_bytes() {
    return std::span(bytes_).subspan<kOpeningModeBytes, kOpeningModeBytesSize>();
  }

  // RGB values.
  uint32_t document_background_colour() const { return GetU32(bytes_, kDocumentBackground); }
  void set_document_background_colour(uint32_t value) {
    PutU32(bytes_, kDocumentBackground, value);
  }
  uint32_t catalogue_background_colour() const { return GetU32(bytes_, kCatalogueBackground); }
  void set_catalogue_background_colour(uint32_t value) {
    PutU32(bytes_, kCatalogueBackground, value);
  }

  // Key of the opening notice: each notice byte is stored as (byte + key) mod 256.
  uint8_t notice_key() const { return bytes_[kNoticeKey]; }
  void set_notice_key(uint8_t value) { bytes_[kNoticeKey] = value; }

  // The enciphered passwords, 20 bytes each.
  std::span<const uint8_t, kPasswordBlockSize> open_password_block() const {
    return std::span(bytes_).subspan<kOpenPassword, kPasswordBlockSize>();
  }
  std::span<uint8_t, kPasswordBlockSize> mutable_open_password_block() {
    return std::span(bytes_).subspan<kOpenPassword, kPasswordBlockSize>();
  }
  std::span<const uint8_t, kPasswordBlockSize> edit_password_block() const {
    return std::span(bytes_).subspan<kEditPassword, kPasswordBlockSize>();
  }
  std::span<uint8_t, kPasswordBlockSize> mutable_edit_password_block() {
    return std::span(bytes_).subspan<kEditPassword, kPasswordBlockSize>();
  }
  std::span<const uint8_t, kPasswordBlockSize> reading_password_block() const {
    return std::span(bytes_).subspan<kReadingPassword, kPasswordBlockSize>();
  }
  std::span<uint8_t, kPasswordBlockSize> mutable_reading_password_block() {
    return std::span(bytes_).subspan<kReadingPassword, kPasswordBlockSize>();
  }

  // Number of leading entries readable without the reading password.
  uint32_t free_reading_count() const { return GetU32(bytes_, kFreeReadingCount); }
  void set_free_reading_count(uint32_t value) { PutU32(bytes_, kFreeReadingCount, value); }

  // Sizes of the sections that follow the header.
  uint32_t catalogue_text_length() const { return GetU32(bytes_, kCatalogueTextLength); }
  void set_catalogue_text_length(uint32_t value) { PutU32(bytes_, kCatalogueTextLength, value); }
  uint32_t content_section_length() const { return GetU32(bytes_, kContentSectionLength); }
  void set_content_section_length(uint32_t value) { PutU32(bytes_, kContentSectionLength, value); }
  uint32_t entry_record_size() const { return GetU32(bytes_, kEntryRecordSizeField); }
  void set_entry_record_size(uint32_t value) { PutU32(bytes_, kEntryRecordSizeField, value); }
  uint32_t notice_length() const { return GetU32(bytes_, kNoticeLength); }
  void set_notice_length(uint32_t value) { PutU32(bytes_, kNoticeLength, value); }
  uint32_t link_section_length() const { return GetU32(bytes_, kLinkSectionLength); }
  void set_link_section_length(uint32_t value) { PutU32(bytes_, kLinkSectionLength, value); }

  // Flags.
  // Whether the first text of the book settings record is not empty.
  bool has_settings_title() const { return bytes_[kHasSettingsTitle] != 0; }
  void set_has_settings_title(bool on) { bytes_[kHasSettingsTitle] = on ? 1 : 0; }
  uint8_t password_prompt_style() const { return bytes_[kPasswordPromptStyle]; }
  void set_password_prompt_style(uint8_t value) { bytes_[kPasswordPromptStyle] = value; }
  uint8_t browse_floating_window() const { return bytes_[kBrowseFloatingWindow]; }
  void set_browse_floating_window(uint8_t value) { bytes_[kBrowseFloatingWindow] = value; }
  uint8_t skin() const { return bytes_[kSkin]; }
  void set_skin(uint8_t value) { bytes_[kSkin] = value; }
  uint8_t new_book_mark() const { return bytes_[kNewBookMark]; }  // 1 in a new book
  void set_new_book_mark(uint8_t value) { bytes_[kNewBookMark] = value; }
  uint8_t data_generation() const { return bytes_[kDataGeneration]; }  // 2
  void set_data_generation(uint8_t value) { bytes_[kDataGeneration] = value; }
  bool page_flip_book() const { return bytes_[kPageFlipBook] != 0; }
  void set_page_flip_book(bool on) { bytes_[kPageFlipBook] = on ? 1 : 0; }
  uint8_t browse_option() const { return bytes_[kBrowseOption]; }
  void set_browse_option(uint8_t value) { bytes_[kBrowseOption] = value; }
  // 0 when the book allows remembering its password, 1 when it does not.
  uint8_t remember_password_off() const { return bytes_[kRememberPasswordOff]; }
  void set_remember_password_off(uint8_t value) { bytes_[kRememberPasswordOff] = value; }
  // The book's data live in external files beside it.
  bool big_file_mode() const { return bytes_[kBigFileMode] != 0; }
  void set_big_file_mode(bool on) { bytes_[kBigFileMode] = on ? 1 : 0; }

  // Checksums, as raw values.
  uint8_t header_checksum() const { return bytes_[kHeaderChecksum]; }
  void set_header_checksum(uint8_t value) { bytes_[kHeaderChecksum] = value; }
  uint32_t file_checksum() const { return GetU32(bytes_, kFileChecksum); }
  void set_file_checksum(uint32_t value) { PutU32(bytes_, kFileChecksum, value); }

 private:
  static constexpr size_t kBannerWidth = 21;
  static constexpr size_t kWriterVersionWidth = 11;
  static constexpr size_t kReservedTextWidth = 21;
  static constexpr size_t kAuthorWidth = 16;
  static constexpr size_t kSaveDateWidth = 16;
  static constexpr size_t kBookMarkerWidth = 16;

  static constexpr size_t kBanner = 0;
  static constexpr size_t kWriterVersion = 21;
  static constexpr size_t kFirstRandomByte = 32;
  static constexpr size_t kReservedText = 33;
  static constexpr size_t kEntryCount = 56;
  static constexpr size_t kAuthor = 60;
  static constexpr size_t kSaveDate = 76;
  static constexpr size_t kReservedValues = 92;
  static constexpr size_t kReservedRandom = 107;
  static constexpr size_t kOpeningModeBytes = 113;
  static constexpr size_t kDocumentBackground = 120;
  static constexpr size_t kCatalogueBackground = 124;
  static constexpr size_t kSecondRandomByte = 128;
  static constexpr size_t kNoticeKey = 129;
  static constexpr size_t kOpenPassword = 130;
  static constexpr size_t kEditPassword = 150;
  static constexpr size_t kReadingPassword = 170;
  static constexpr size_t kFreeReadingCount = 192;
  static constexpr size_t kCatalogueTextLength = 196;
  static constexpr size_t kContentSectionLength = 200;
  static constexpr size_t kEntryRecordSizeField = 204;
  static constexpr size_t kNoticeLength = 208;
  static constexpr size_t kLinkSectionLength = 212;
  static constexpr size_t kHasSettingsTitle = 216;
  static constexpr size_t kPasswordPromptStyle = 217;
  static constexpr size_t kBrowseFloatingWindow = 218;
  static constexpr size_t kSkin = 219;
  static constexpr size_t kNewBookMark = 220;
  static constexpr size_t kDataGeneration = 223;
  static constexpr size_t kPageFlipBook = 224;
  static constexpr size_t kBrowseOption = 225;
  static constexpr size_t kHeaderChecksum = 227;
  static constexpr size_t kFileChecksum = 228;
  static constexpr size_t kRememberPasswordOff = 232;
  static constexpr size_t kBigFileMode = 233;
  static constexpr size_t kReservedTail = 234;
  static constexpr size_t kBookMarker = 238;

  Bytes bytes_;
};

static_assert(sizeof(BookHeader) == kBookHeaderSize);

}  // namespace mz
