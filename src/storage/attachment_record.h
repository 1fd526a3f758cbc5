// AttachmentRecord: the 120-byte record that describes one attachment of an entry.
//
// An entry's attachment records lie one after the other in an attachment table; the
// entry record gives their count and the table's position. Each record points at the
// attachment's 30-byte head in the attachment data, followed by the stored
// (compressed) file. Bytes that no accessor names are carried through unchanged.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/coding.h"

namespace mz {

inline constexpr size_t kAttachmentRecordSize = 120;
// The head in front of each attachment's stored file; its bytes 4..7 hold the head's
// own position.
inline constexpr size_t kAttachmentHeadSize = 30;
inline constexpr size_t kAttachmentHeadPosField = 4;

// Attachment names longer than this many bytes are shortened (see
// ShortenAttachmentName).
inline constexpr size_t kAttachmentNameLimit = 56;

// A table whose display name comes out longer than this, or whose size in KiB is above
// kMaxAttachmentSizeKib, is damaged (see IsSoundAttachment).
inline constexpr size_t kMaxDisplayNameBytes = 60;
inline constexpr uint32_t kMaxAttachmentSizeKib = 629145600;

// The 30-byte head in front of each stored attachment file: bytes 0..3 = FF 00 FF 01,
// 4..7 the head's own position in the attachment store when it was written, 8..11 the
// stored length of the file after it, 12..29 filler (byte 12 + j = the sum of 2*i*i
// for i = 13 .. 13 + j, mod 256). A reader accepts a head whose first two bytes are
// FF 00; anything else is damage.
std::string EncodeAttachmentHead(uint32_t position, uint32_t stored_length);
bool IsAttachmentHead(std::string_view head);

// A name as it goes into an attachment record, and the notice to show the user when
// the name had to be shortened (GBK: "附件：" + full name + line feed + "文件名太长，只能取
// 前56个字节，即28个汉字！"). The caller shows the notice; nothing is shown here.
struct AttachmentName {
  std::string name;
  std::optional<std::string> notice;
};

// A name of at most kAttachmentNameLimit bytes is kept as it is. A longer one becomes
// its first 52 bytes (fewer when byte 52 would split a double-byte character) + "~" +
// the full name's length in bytes, in decimal, + its extension (from the last ".",
// empty when there is none). The name is GBK.
AttachmentName ShortenAttachmentName(std::string_view gbk_name);

// The name a list shows for a stored name: lower-cased. Stored names were shortened
// when they were stored; shortening again would turn "~70" into "~59".
std::string AttachmentDisplayName(std::string_view gbk_name);

class AttachmentRecord {
 public:
  using Bytes = std::array<uint8_t, kAttachmentRecordSize>;

  static constexpr size_t kNameWidth = 65;  // short string of 64

  AttachmentRecord() : bytes_{} {}
  explicit AttachmentRecord(const Bytes& bytes) : bytes_(bytes) {}
  // At most kAttachmentRecordSize bytes are copied; a shorter input is zero-extended.
  static AttachmentRecord FromBytes(std::span<const uint8_t> bytes);

  std::span<const uint8_t, kAttachmentRecordSize> bytes() const { return bytes_; }
  std::span<uint8_t, kAttachmentRecordSize> mutable_bytes() { return bytes_; }

  friend bool operator==(const AttachmentRecord&, const AttachmentRecord&) = default;

  // Position of the attachment's 30-byte head in the attachment data (book file) or the
  // attachment store.
  uint32_t head_pos() const { return GetU32(bytes_, kHeadPos); }
  void set_head_pos(uint32_t value) { PutU32(bytes_, kHeadPos, value); }
  // Length of the stored (compressed) data after the head.
  uint32_t stored_length() const { return GetU32(bytes_, kStoredLength); }
  void set_stored_length(uint32_t value) { PutU32(bytes_, kStoredLength, value); }
  // Size of the file before compression in KiB, rounded to the nearest.
  uint32_t size_kib() const { return GetU32(bytes_, kSizeKib); }
  void set_size_kib(uint32_t value) { PutU32(bytes_, kSizeKib, value); }
  // 0 = in the book file, 1 = in the attachment store, 2 and above = an added source.
  uint8_t location() const { return bytes_[kLocation]; }
  void set_location(uint8_t value) { bytes_[kLocation] = value; }

  // The stored name (GBK). set_name writes the name as given, cut at a character
  // boundary to the 64 bytes the field holds; SetFileName applies the long-name rule
  // first and returns the notice for the user, if any.
  std::string name() const;
  void set_name(std::string_view gbk_name);
  std::optional<std::string> SetFileName(std::string_view gbk_name);

  // Whether the record can be listed: a name, a size of at least 1 KiB and at most
  // kMaxAttachmentSizeKib, and a display name of at most kMaxDisplayNameBytes. One
  // record that fails makes its whole table damaged.
  bool IsSound() const;

 private:
  static constexpr size_t kHeadPos = 0;
  static constexpr size_t kStoredLength = 4;
  static constexpr size_t kSizeKib = 8;
  static constexpr size_t kLocation = 32;
  static constexpr size_t kName = 33;

  Bytes bytes_;
};

static_assert(sizeof(AttachmentRecord) == kAttachmentRecordSize);

}  // namespace mz
