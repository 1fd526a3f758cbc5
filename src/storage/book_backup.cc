/*
 * Chooses where a book's backup goes and writes it: BackupFolder picks the folder, BackupPath the
 * name, CopyBookFile checks the book and copies it, and BackUpBeforeSave adds a size limit and the
 * undated path for the backup before a save.
 */
#include "storage/book_backup.h"

#include <system_error>

#include "base/atomic_file.h"
#include "storage/book_reader.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// "备份文件", the default backup folder's name (UTF-8, as file names on disk are).
constexpr std::string_view kDefaultBackupFolder = "备份文件";

}  // namespace

fs::path BackupFolder(const fs::path& book, const fs::path& configured) {
  if (!configured.empty()) {
    return configured;
  }
  // With no folder in the book's path, this is a folder name relative to the current directory.
  return book.parent_path() / kDefaultBackupFolder;
}

fs::path BackupPath(const fs::path& book, const fs::path& folder,
                    const std::optional<LocalTime>& dated) {
  std::string name = book.stem().string();
  if (dated) {
    name += FormatDate(*dated);
  }
  // The date joins the stem with no separator, and the book's extension is dropped.
  return folder / (name + "#.bak1");
}

Status CopyBookFile(const fs::path& book, const fs::path& target) {
  Result<FileRegion> source = FileRegion::Open(book);
  if (!source.ok()) {
    return source.status();
  }
  Result<uint64_t> start = LocateBook(*source);
  // A book that cannot be located gets the same refusal as one that fails the check, and either
  // way no folder or file is made.
  if (!start.ok() || !CheckBook(*source, *start).ok()) {
    return Status::Refused(std::string(kBackupUnsoundMessage));
  }
  std::error_code error;
  fs::create_directories(FolderOf(target), error);
  Result<ReplacingFile> copy = ReplacingFile::Create(target);
  if (!copy.ok()) {
    return copy.status();
  }
  ReplacingSink sink(std::move(*copy));
  // The whole file is copied from byte 0, including any bytes before the book's start.
  if (Status copied = CopyBytes(*source, 0, source->size(), sink); !copied.ok()) {
    return copied;
  }
  return sink.file().Commit();
}

Result<fs::path> BackUpBeforeSave(const fs::path& book, const fs::path& folder) {
  std::error_code error;
  const uintmax_t size = fs::file_size(book, error);
  if (error) {
    return Status::NotFound("没有文件可备份: " + book.string());
  }
  // A book of exactly kLargestAutomaticBackup bytes is still backed up.
  if (size > kLargestAutomaticBackup) {
    return Status::TooLarge(std::string(kBackupTooLargeMessage));
  }
  const fs::path target = BackupPath(book, folder, std::nullopt);
  if (Status copied = CopyBookFile(book, target); !copied.ok()) {
    return copied;
  }
  return target;
}

}  // namespace mz
