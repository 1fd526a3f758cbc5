// The settings export file (".set4"): a book's settings record and header, to give
// another book the same settings.
//
// Layout (little-endian): a 32-bit 1, a 32-bit 656 (the record size), the 656-byte book
// settings record, the 256-byte book header: exactly 920 bytes.
//
// The file comes from anywhere, so reading treats it as untrusted: anything but that
// exact layout (short, long, another version or record size) is refused, and so is a
// file whose password blocks are neither empty nor sound verifiers or whose opening
// mode is not one of the three. A refused file changes nothing.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/book_settings.h"
#include "base/status.h"

namespace mz {

inline constexpr std::string_view kSettingsFileFilter = "文书设置信息(*.set4)|*.set4";
inline constexpr std::string_view kSettingsFileExportTitle = "保存文书设置信息";
inline constexpr std::string_view kSettingsFileImportTitle = "导入文书设置信息";
inline constexpr size_t kSettingsFileSize = 4 + 4 + 656 + 256;

// The file's bytes for `settings`.
std::string FormatSettingsFile(const BookSettings& settings);

// `base` with the record, the owned header fields and the opening mode of the file's
// bytes; the comment address stays. Refused (InvalidArgument or Damaged with a message
// that says what is wrong) when the bytes are not a settings file.
Result<BookSettings> ParseSettingsFile(std::string_view bytes, const BookSettings& base);

// Writes the settings file at `path` (replacing it whole).
Status ExportSettingsFile(const std::filesystem::path& path, const BookSettings& settings);
// Reads the settings file at `path`; a file larger than a settings file is refused
// without being read.
Result<BookSettings> ImportSettingsFile(const std::filesystem::path& path,
                                        const BookSettings& base);

}  // namespace mz
