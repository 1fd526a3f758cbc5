/*
 * Implements the attachment record's field access together with the naming and head rules declared
 * beside it. Names are shortened before they are stored, and heads are built and recognised by
 * their first bytes. IsSound judges a record from its name and size.
 */
#include "storage/attachment_record.h"

#include <algorithm>

#include "base/gbk.h"
#include "base/short_string.h"

namespace mz {
namespace {

// A long name keeps this many bytes of its start.
constexpr size_t kKeptNameBytes = 52;

// GBK of "附件：".
constexpr std::string_view kNoticeStart = "\xB8\xBD\xBC\xFE\xA3\xBA";
// GBK of "文件名太长，只能取前56个字节，即28个汉字！". The digits are separate literals so
// that they are not read as part of a hexadecimal escape.
constexpr std::string_view kNoticeEnd =
    "\xCE\xC4\xBC\xFE\xC3\xFB\xCC\xAB\xB3\xA4\xA3\xAC\xD6\xBB\xC4\xDC\xC8\xA1\xC7\xB0"
    "56"
    "\xB8\xF6\xD7\xD6\xBD\xDA\xA3\xAC\xBC\xB4"
    "28"
    "\xB8\xF6\xBA\xBA\xD7\xD6\xA3\xA1";

}  // namespace

AttachmentName ShortenAttachmentName(std::string_view gbk_name) {
  AttachmentName result;
  if (gbk_name.size() <= kAttachmentNameLimit) {
    result.name = std::string(gbk_name);
    return result;
  }
  // "." is never the trail byte of a double-byte character, so the last one found is a
  // real dot.
  const size_t dot = gbk_name.rfind('.');
  // A 70-byte name ending in ".txt" becomes its first 52 bytes + "~70" + ".txt", 59 bytes in all;
  // a name without a dot gets no extension.
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : gbk_name.substr(dot);
  result.name = std::string(gbk::CutAtBoundary(gbk_name, kKeptNameBytes));
  result.name += '~';
  result.name += std::to_string(gbk_name.size());
  result.name += extension;

  std::string notice(kNoticeStart);
  notice += gbk_name;
  notice += '\n';
  notice += kNoticeEnd;
  result.notice = std::move(notice);
  return result;
}

std::string AttachmentDisplayName(std::string_view gbk_name) {
  return gbk::ToLower(gbk_name);
}

std::string EncodeAttachmentHead(uint32_t position, uint32_t stored_length) {
  std::string head(kAttachmentHeadSize, '\0');
  auto* bytes = reinterpret_cast<uint8_t*>(head.data());
  bytes[0] = 255;
  bytes[1] = 0;
  bytes[2] = 255;
  bytes[3] = 1;
  EncodeFixed32(bytes + kAttachmentHeadPosField, position);
  EncodeFixed32(bytes + 8, stored_length);
  uint32_t sum = 0;
  // The filler is a running sum: byte 12 = 2·13² mod 256 = 338 mod 256 = 82, and byte 13 = (338 +
  // 2·14²) mod 256 = 730 mod 256 = 218.
  for (size_t j = 0; 12 + j < kAttachmentHeadSize; ++j) {
    const uint32_t i = 13 + static_cast<uint32_t>(j);
    sum += 2 * i * i;
    bytes[12 + j] = static_cast<uint8_t>(sum % 256);
  }
  return head;
}

bool IsAttachmentHead(std::string_view head) {
  // Only the first two bytes and the length are tested; the position, stored length and filler are
  // not compared.
  return head.size() >= kAttachmentHeadSize && static_cast<uint8_t>(head[0]) == 255 && head[1] == 0;
}

AttachmentRecord AttachmentRecord::FromBytes(std::span<const uint8_t> bytes) {
  AttachmentRecord record;
  // Bytes past the input stay zero from the default constructor, and input past 120 bytes is
  // ignored.
  std::copy_n(bytes.begin(), std::min(bytes.size(), kAttachmentRecordSize), record.bytes_.begin());
  return record;
}

std::string AttachmentRecord::name() const {
  return ReadShortString(bytes_, kName, kNameWidth);
}

void AttachmentRecord::set_name(std::string_view gbk_name) {
  WriteShortString(bytes_, kName, kNameWidth, gbk_name);
}

std::optional<std::string> AttachmentRecord::SetFileName(std::string_view gbk_name) {
  AttachmentName shortened = ShortenAttachmentName(gbk_name);
  set_name(shortened.name);
  // The shortened name is stored even when a notice comes back.
  return std::move(shortened.notice);
}

bool AttachmentRecord::IsSound() const {
  const std::string stored = name();
  return !stored.empty() && size_kib() > 0 && size_kib() <= kMaxAttachmentSizeKib &&
         AttachmentDisplayName(stored).size() <= kMaxDisplayNameBytes;
}

}  // namespace mz
