// BookSettingsRecord: the book's 656-byte settings record.
//
// The record holds the book's display and behaviour settings and the sizes and
// positions of the sections written after it. This class names the fields that
// reading and writing a book use; all other bytes belong to the book settings and are
// carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/coding.h"
#include "storage/extent.h"

namespace mz {

inline constexpr size_t kBookSettingsRecordSize = 656;

// How a book opens (settings byte 324).
enum class OpeningMode : uint8_t {
  kNormal = 1,
  kReadOnly = 2,
  kBrowse = 3,
};

// Kind of the start or end screen file in the resource folder.
enum class ScreenFileForm : uint8_t {
  kBmp = 0,
  kJpeg = 1,
  kGif = 3,
  kText = 4,
  kFlash = 5,
  kWebPage = 6,
};

class BookSettingsRecord {
 public:
  using Bytes = std::array<uint8_t, kBookSettingsRecordSize>;

  static constexpr size_t kTitleTextWidth = 129;     // short string of 128
  static constexpr size_t kNotesFileNameWidth = 21;  // short string of 20
  static constexpr size_t kUpgradePasswordSize = 19;

  BookSettingsRecord() : bytes_{} {}
  explicit BookSettingsRecord(const Bytes& bytes) : bytes_(bytes) {}
  // At most kBookSettingsRecordSize bytes are copied; a shorter input is zero-extended.
  static BookSettingsRecord FromBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t, kBookSettingsRecordSize> bytes() const { return bytes_; }
  std::span<uint8_t, kBookSettingsRecordSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const BookSettingsRecord&, const BookSettingsRecord&) = default;

  // The main-window title, then "!end!", then the notice shown at the foot of the main
  // window (GBK; the setter cuts what does not fit).
  std::string title_text() const;
  void set_title_text(std::string_view text);
  // The two parts of the title text: before the first "!end!" (all of it when there is
  // none), and after it (empty when there is none).
  std::string window_title() const;
  std::string foot_notice() const;

  // Name of the book's notes file: twelve digits of the creation time + ".bj".
  std::string notes_file_name() const;
  void set_notes_file_name(std::string_view text);

  OpeningMode opening_mode() const { return OpeningMode{bytes_[kOpeningMode]}; }
  void set_opening_mode(OpeningMode mode) { bytes_[kOpeningMode] = static_cast<uint8_t>(mode); }

  // The index of the entry the home icon jumps to (the setting "entry n" is stored as
  // n - 1). While a book is open the workbench holds the home entry by its handle, so
  // that moves cannot change it, and writes its index back here before each save.
  uint32_t home_entry_index() const { return GetU32(bytes_, kHomeEntryIndex); }
  void set_home_entry_index(uint32_t value) { PutU32(bytes_, kHomeEntryIndex, value); }

  std::span<const uint8_t, kUpgradePasswordSize> upgrade_password_field() const {
    return std::span(bytes_).subspan<kUpgradePassword, kUpgradePasswordSize>();
  }
  std::span<uint8_t, kUpgradePasswordSize> mutable_upgrade_password_field() {
    return std::span(bytes_).subspan<kUpgradePassword, kUpgradePasswordSize>();
  }

  ScreenFileForm start_screen_form() const { return ScreenFileForm{bytes_[kStartScreenForm]}; }
  void set_start_screen_form(ScreenFileForm form) {
    bytes_[kStartScreenForm] = static_cast<uint8_t>(form);
  }
  ScreenFileForm end_screen_form() const { return ScreenFileForm{bytes_[kEndScreenForm]}; }
  void set_end_screen_form(ScreenFileForm form) {
    bytes_[kEndScreenForm] = static_cast<uint8_t>(form);
  }

  // Lengths of the blocks and sections after the record.
  uint32_t cover_length() const { return GetU32(bytes_, kCoverLength); }  // always 0
  void set_cover_length(uint32_t value) { PutU32(bytes_, kCoverLength, value); }
  uint32_t annotation_length() const { return GetU32(bytes_, kAnnotationLength); }
  void set_annotation_length(uint32_t value) { PutU32(bytes_, kAnnotationLength, value); }
  uint32_t header_picture_length() const { return GetU32(bytes_, kHeaderPictureLength); }
  void set_header_picture_length(uint32_t value) { PutU32(bytes_, kHeaderPictureLength, value); }
  uint32_t music_section_length() const { return GetU32(bytes_, kMusicSectionLength); }
  void set_music_section_length(uint32_t value) { PutU32(bytes_, kMusicSectionLength, value); }
  // Cover + annotation + header-picture lengths: from the end of this record to the
  // music section.
  uint32_t blocks_before_music_length() const { return GetU32(bytes_, kBlocksBeforeMusic); }
  void set_blocks_before_music_length(uint32_t value) { PutU32(bytes_, kBlocksBeforeMusic, value); }
  uint32_t book_picture_length() const { return GetU32(bytes_, kBookPictureLength); }
  void set_book_picture_length(uint32_t value) { PutU32(bytes_, kBookPictureLength, value); }
  uint32_t summary_section_length() const { return GetU32(bytes_, kSummarySectionLength); }
  void set_summary_section_length(uint32_t value) { PutU32(bytes_, kSummarySectionLength, value); }
  // Written 0; a reader takes values above 2000 as 0.
  uint32_t reserved_length() const { return GetU32(bytes_, kReservedLength); }
  void set_reserved_length(uint32_t value) { PutU32(bytes_, kReservedLength, value); }

  // The packs hold their length + 4, or 0 when there is no pack.
  uint32_t resource_pack_size() const { return GetU32(bytes_, kResourcePackSize); }
  void set_resource_pack_size(uint32_t value) { PutU32(bytes_, kResourcePackSize, value); }
  uint32_t external_link_pack_size() const { return GetU32(bytes_, kExternalLinkPackSize); }
  void set_external_link_pack_size(uint32_t value) { PutU32(bytes_, kExternalLinkPackSize, value); }
  uint32_t web_template_pack_size() const { return GetU32(bytes_, kWebTemplatePackSize); }
  void set_web_template_pack_size(uint32_t value) { PutU32(bytes_, kWebTemplatePackSize, value); }
  uint32_t configuration_pack_size() const { return GetU32(bytes_, kConfigurationPackSize); }
  void set_configuration_pack_size(uint32_t value) {
    PutU32(bytes_, kConfigurationPackSize, value);
  }

  // Positions of the sections found by position rather than by the lengths before them.
  uint32_t attachment_data_pos() const { return GetU32(bytes_, kAttachmentDataPos); }
  void set_attachment_data_pos(uint32_t value) { PutU32(bytes_, kAttachmentDataPos, value); }
  uint32_t attachment_tables_pos() const { return GetU32(bytes_, kAttachmentTablesPos); }
  void set_attachment_tables_pos(uint32_t value) { PutU32(bytes_, kAttachmentTablesPos, value); }
  uint32_t summary_section_pos() const { return GetU32(bytes_, kSummarySectionPos); }
  void set_summary_section_pos(uint32_t value) { PutU32(bytes_, kSummarySectionPos, value); }
  uint32_t external_link_pack_pos() const { return GetU32(bytes_, kExternalLinkPackPos); }
  void set_external_link_pack_pos(uint32_t value) { PutU32(bytes_, kExternalLinkPackPos, value); }
  // Also the end of the file before the web template pack.
  uint32_t web_template_pack_pos() const { return GetU32(bytes_, kWebTemplatePackPos); }
  void set_web_template_pack_pos(uint32_t value) { PutU32(bytes_, kWebTemplatePackPos, value); }

  // The sections found by a position and a length, each pair of fields above as one
  // extent. REQUIRES for the setters: offset and length below 2^32.
  void set_summary_section(const Extent& extent) {
    set_summary_section_pos(static_cast<uint32_t>(extent.offset));
    set_summary_section_length(static_cast<uint32_t>(extent.length));
  }
  Extent external_link_pack() const {
    return {external_link_pack_pos(), external_link_pack_size()};
  }
  void set_external_link_pack(const Extent& extent) {
    set_external_link_pack_pos(static_cast<uint32_t>(extent.offset));
    set_external_link_pack_size(static_cast<uint32_t>(extent.length));
  }
  Extent web_template_pack() const { return {web_template_pack_pos(), web_template_pack_size()}; }
  void set_web_template_pack(const Extent& extent) {
    set_web_template_pack_pos(static_cast<uint32_t>(extent.offset));
    set_web_template_pack_size(static_cast<uint32_t>(extent.length));
  }

 private:
  static constexpr size_t kTitleText = 0;
  static constexpr size_t kCoverLength = 220;
  static constexpr size_t kAnnotationLength = 232;
  static constexpr size_t kNotesFileName = 268;
  static constexpr size_t kHeaderPictureLength = 292;
  static constexpr size_t kMusicSectionLength = 296;
  static constexpr size_t kBlocksBeforeMusic = 300;
  static constexpr size_t kUpgradePassword = 305;
  static constexpr size_t kOpeningMode = 324;
  static constexpr size_t kBookPictureLength = 328;
  static constexpr size_t kSummarySectionLength = 336;
  static constexpr size_t kStartScreenForm = 341;
  static constexpr size_t kReservedLength = 348;
  static constexpr size_t kResourcePackSize = 368;
  static constexpr size_t kAttachmentDataPos = 388;
  static constexpr size_t kAttachmentTablesPos = 400;
  static constexpr size_t kSummarySectionPos = 424;
  static constexpr size_t kEndScreenForm = 456;
  static constexpr size_t kExternalLinkPackPos = 464;
  static constexpr size_t kExternalLinkPackSize = 468;
  static constexpr size_t kWebTemplatePackPos = 484;
  static constexpr size_t kWebTemplatePackSize = 488;
  static constexpr size_t kHomeEntryIndex = 560;
  static constexpr size_t kConfigurationPackSize = 588;

  Bytes bytes_;
};

static_assert(sizeof(BookSettingsRecord) == kBookSettingsRecordSize);

}  // namespace mz
