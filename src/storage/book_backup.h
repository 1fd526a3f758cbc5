// Backup copies of a book file (".bak1"), made before a save when the user wants it
// and on request.
//
// A backup goes into the backup folder: the one the software settings name, else
// "备份文件" inside the book's own folder. Its name is the book's stem, then for a backup
// on request the date "yyyy-mm-dd", then "#.bak1": an automatic backup replaces the
// previous automatic one, two backups on request on one day replace each other, on
// different days they stay side by side. Only a sound book is copied (its marker and
// both checksums match), so a broken book never replaces a good backup. The copy is
// written to a temporary file and renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/clock.h"
#include "base/status.h"

namespace mz {

inline constexpr std::string_view kBackupTooLargeMessage =
    "文件超过了50M，没有进行自动备份，请适当进行手动备份!"
    "\n建议采用大文件方式进行管理，具体查看使用帮助";
inline constexpr std::string_view kBackupUnsoundMessage =
    "文件没有正确保存，不能进行自动备份，请手动复制一份到其它盘!";
// Books larger than this get no automatic backup.
inline constexpr uint64_t kLargestAutomaticBackup = 52428800;

// The backup folder of `book`: `configured` when not empty, else "备份文件" beside it.
std::filesystem::path BackupFolder(const std::filesystem::path& book,
                                   const std::filesystem::path& configured);

// The backup file of `book` in `folder`; dated for a backup on request.
std::filesystem::path BackupPath(const std::filesystem::path& book,
                                 const std::filesystem::path& folder,
                                 const std::optional<LocalTime>& dated);

// Copies a sound `book` (at `start` of its file) to `target`, creating its folder.
// Refused (kBackupUnsoundMessage) when the book fails the checks, and NotFound when there
// is no book file.
Status CopyBookFile(const std::filesystem::path& book, const std::filesystem::path& target);

// The automatic backup before a save: nothing when the book file does not exist, refused
// (TooLarge, kBackupTooLargeMessage) above kLargestAutomaticBackup; otherwise
// CopyBookFile to its undated backup path. Returns the backup's path.
Result<std::filesystem::path> BackUpBeforeSave(const std::filesystem::path& book,
                                               const std::filesystem::path& folder);

}  // namespace mz
