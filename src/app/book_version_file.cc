/*
 * Keeps a book's e-book information as an ini text inside an encoded block at
 * bookinfo/bookinfo.zip under the configuration's files folder. The kKeys table pairs each ini key
 * with a BookVersionFields member, so reading and writing walk the same list. Decode turns the
 * block into fields through GBK-to-UTF-8 conversion and an IniIndex lookup. Writing and importing
 * both replace the file atomically and then record its path in the configuration. Reads go through
 * ReadLimited, which checks the size before loading anything.
 */
#include "app/book_version_file.h"

#include <array>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/ini_file.h"
#include "base/text_lines.h"
#include "storage/block_codec.h"

namespace mz {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kSection = "softinfo";
// The information format's own version, written with the fields.
constexpr std::string_view kFormatVersion = "8.9.6";

fs::path FileOf(const BookConfiguration& configuration) {
  return configuration.files_folder() / "bookinfo" / "bookinfo.zip";
}

using FieldMember = std::string BookVersionFields::*;
// A new field needs a pair here and a matching change to the array's count, since both read and
// write are driven only by this table.
constexpr std::array<std::pair<std::string_view, FieldMember>, 10> kKeys = {{
    {"FILEVERSIONINFO", &BookVersionFields::file_version},
    {"FileDescription", &BookVersionFields::description},
    {"LegalCopyright", &BookVersionFields::copyright},
    {"ProductVersion", &BookVersionFields::product_version},
    {"ProductName", &BookVersionFields::product_name},
    {"CompanyName", &BookVersionFields::company_name},
    {"InternalName", &BookVersionFields::internal_name},
    {"Comments", &BookVersionFields::comments},
    {"LegalTrademarks", &BookVersionFields::trademarks},
    {"OriginalFilename", &BookVersionFields::original_file_name},
}};

// A value on one line: line breaks would end the key early.
std::string OneLine(std::string text) {
  // Each CR and LF becomes a space rather than being removed. For example, "a\r\nb" becomes "a
  // b".
  for (char& byte : text) {
    if (byte == '\r' || byte == '\n') {
      byte = ' ';
    }
  }
  return text;
}

Result<BookVersionFields> Decode(std::string_view block) {
  // Any decode failure, whatever its cause, is reported as the single Damaged status.
  Result<std::string> text = DecodeBlock(block);
  if (!text.ok()) {
    return Status::Damaged("E书信息文件已损坏");
  }
  std::vector<std::string> lines;
  for (const std::string_view line : LinesOf(*text)) {
    lines.push_back(gbk::ToUtf8Lossy(line));
  }
  const IniIndex file(lines);
  BookVersionFields fields;
  // Keys outside the table, such as softversion, are ignored. A key the file lacks keeps the
  // default constructed in `fields`.
  for (const auto& [key, member] : kKeys) {
    if (std::optional<std::string> value = file.Find(kSection, key)) {
      fields.*member = std::move(*value);
    }
  }
  if (fields.file_version.empty()) {
    // The default comes from a freshly constructed BookVersionFields, so it follows any change to
    // the member's initialiser.
    fields.file_version = BookVersionFields().file_version;
  }
  return fields;
}

Result<std::string> ReadLimited(const fs::path& file) {
  std::error_code error;
  const uintmax_t size = fs::file_size(file, error);
  if (error) {
    return Status::IoError("无法读取文件：" + file.string());
  }
  // The size is checked before the file is read, so an oversized file is never loaded. A file of
  // exactly kLargestBookVersionFile bytes passes.
  if (size > kLargestBookVersionFile) {
    return Status::TooLarge("E书信息文件过大");
  }
  return ReadFile(file);
}

}  // namespace

fs::path BookVersionFile(const BookConfiguration& configuration) {
  const fs::path file = FileOf(configuration);
  std::error_code error;
  // An error from is_regular_file yields the empty path, the same as a missing file.
  return fs::is_regular_file(file, error) ? file : fs::path();
}

Result<BookVersionFields> ReadBookVersionFields(const BookConfiguration& configuration) {
  const fs::path file = BookVersionFile(configuration);
  if (file.empty()) {
    return BookVersionFields();
  }
  Result<std::string> bytes = ReadLimited(file);
  if (!bytes.ok()) {
    return bytes.status();
  }
  return Decode(*bytes);
}

Status WriteBookVersionFields(const BookConfiguration& configuration,
                              const BookVersionFields& fields, RandomSource& random) {
  std::string text = "[" + std::string(kSection) + "]\n";
  // Each value is converted to GBK with the lossy converter, so characters GBK lacks do not stop
  // the write.
  for (const auto& [key, member] : kKeys) {
    text += std::string(key) + "=" + gbk::FromUtf8Lossy(OneLine(fields.*member)) + "\n";
  }
  text += "softversion=" + std::string(kFormatVersion) + "\n";
  const fs::path file = FileOf(configuration);
  if (Status written = WriteFileAtomically(file, EncodeBlock(text, Compression::kDefault, random),
                                           MissingFolder::kCreate);
      !written.ok()) {
    return written;
  }
  // The stored path starts with the files folder's own name, not a full path.
  return configuration.set_version_information_path(
      configuration.files_folder().filename().string() + "/bookinfo/bookinfo.zip");
}

Status ImportBookVersionFile(const BookConfiguration& configuration, const fs::path& source) {
  Result<std::string> bytes = ReadLimited(source);
  if (!bytes.ok()) {
    return bytes.status();
  }
  // The decoded fields are only a check. The original bytes are written below unchanged, not
  // re-encoded.
  if (Result<BookVersionFields> fields = Decode(*bytes); !fields.ok()) {
    return fields.status();
  }
  const fs::path file = FileOf(configuration);
  if (Status written = WriteFileAtomically(file, *bytes, MissingFolder::kCreate); !written.ok()) {
    return written;
  }
  return configuration.set_version_information_path(
      configuration.files_folder().filename().string() + "/bookinfo/bookinfo.zip");
}

}  // namespace mz
