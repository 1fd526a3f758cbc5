/*
 * Turns book settings into the fixed bytes of a settings export file and back, and moves those
 * bytes to and from disk. FormatSettingsFile writes the version, the record size, the record with
 * the opening mode folded in, then the header. ParseSettingsFile checks the size, version, record
 * size, opening mode and password blocks before it copies anything into a copy of `base`. Export
 * and import only wrap these two with writing and reading the file.
 */
#include "app/book_settings_file.h"

#include <system_error>

#include "base/atomic_file.h"
#include "base/coding.h"
#include "storage/password_block.h"

namespace mz {
namespace {

constexpr uint32_t kFileVersion = 1;
constexpr size_t kRecordAt = 8;
// With a 656-byte record the header starts at byte 664 and ends at 920, the whole file size.
constexpr size_t kHeaderAt = kRecordAt + kBookSettingsRecordSize;
constexpr std::string_view kNotASettingsFile = "不是文书设置信息文件";

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The message gives both sizes, e.g. 900 bytes against 920.
Status SizeProblem(size_t size) {
  return Status::InvalidArgument(std::string(kNotASettingsFile) + "（长度 " + std::to_string(size) +
                                 " 字节，应为 " + std::to_string(kSettingsFileSize) + " 字节）");
}

// An empty block passes; only a block the inspector calls damaged refuses the file.
bool SoundPasswordBlock(std::span<const uint8_t> block) {
  return InspectPasswordBlock(block) != PasswordBlockState::kDamaged;
}

}  // namespace

std::string FormatSettingsFile(const BookSettings& settings) {
  std::string bytes(kSettingsFileSize, '\0');
  auto* out = reinterpret_cast<uint8_t*>(bytes.data());
  EncodeFixed32(out, kFileVersion);
  EncodeFixed32(out + 4, kBookSettingsRecordSize);
  BookSettingsRecord record = settings.record;
  // The mode goes into a copy of the record, so the settings' own record is left as it is.
  record.set_opening_mode(settings.opening_mode);
  std::ranges::copy(record.bytes(), out + kRecordAt);
  std::ranges::copy(settings.header.bytes(), out + kHeaderAt);
  return bytes;
}

Result<BookSettings> ParseSettingsFile(std::string_view text, const BookSettings& base) {
  const std::span<const uint8_t> bytes = AsBytes(text);
  if (bytes.size() != kSettingsFileSize) {
    return SizeProblem(bytes.size());
  }
  if (DecodeFixed32(bytes.data()) != kFileVersion ||
      DecodeFixed32(bytes.data() + 4) != kBookSettingsRecordSize) {
    return Status::InvalidArgument(std::string(kNotASettingsFile) + "（版本或记录长度不对）");
  }
  const BookSettingsRecord record =
      BookSettingsRecord::FromBytes(bytes.subspan(kRecordAt, kBookSettingsRecordSize));
  const BookHeader header = BookHeader::FromBytes(bytes.subspan(kHeaderAt, kBookHeaderSize));
  // Any value outside 1 to 3 refuses the file before a single field is copied.
  const auto mode = static_cast<uint8_t>(record.opening_mode());
  if (mode < 1 || mode > 3) {
    return Status::Damaged(std::string(kNotASettingsFile) + "（打开方式不对）");
  }
  if (!SoundPasswordBlock(header.open_password_block()) ||
      !SoundPasswordBlock(header.edit_password_block()) ||
      !SoundPasswordBlock(header.reading_password_block()) ||
      !SoundPasswordBlock(record.upgrade_password_field())) {
    return Status::Damaged(std::string(kNotASettingsFile) + "（密码数据已损坏）");
  }
  // Only the fields copied below change; on any refusal above, `base` was never touched.
  BookSettings settings = base;
  CopyOwnedSettingsBytes(record, settings.record);  // the upgrade password with them
  CopyOwnedHeaderFields(header, settings.header);
  settings.opening_mode = record.opening_mode();
  return settings;
}

Status ExportSettingsFile(const std::filesystem::path& path, const BookSettings& settings) {
  return WriteFileAtomically(path, FormatSettingsFile(settings));
}

Result<BookSettings> ImportSettingsFile(const std::filesystem::path& path,
                                        const BookSettings& base) {
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(path, error);
  // A size that cannot be read is not refused here; ReadFile and the exact size check in
  // ParseSettingsFile decide then, and a shorter file is refused there.
  if (!error && size > kSettingsFileSize) {
    return SizeProblem(static_cast<size_t>(size));
  }
  Result<std::string> bytes = ReadFile(path);
  if (!bytes.ok()) {
    return bytes.status();
  }
  return ParseSettingsFile(*bytes, base);
}

}  // namespace mz
