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

AttachmentRecord AttachmentRecord::FromBytes(std::span<const uint8_t> bytes) {
  AttachmentRecord record;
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
  return std::move(shortened.notice);
}

}  // namespace mz
