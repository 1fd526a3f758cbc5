/*
 * Finds, prepares and repairs the data folder of a big-file book. IsBigFileBook reads the header
 * where the book starts, and BigFileFolder and BigFileDataFiles derive the paths the other
 * functions use. OpenBigFileFolder acts only on a big-file book: it takes over older ".tmp" data
 * files, then calls FinishCompaction, which either removes an uncommitted compaction's leftovers
 * or renames the prepared files into place. Renames are flushed through the folder before the
 * marker is removed. CompactionStep numbers those steps from 21 on.
 */
#include "storage/big_file_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "base/posix_file.h"
#include "storage/book_format.h"
#include "storage/book_header.h"
#include "storage/book_reader.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// By Store.
constexpr std::array<std::string_view, kAllStores.size()> kDataFileStems = {
    "mzdatafile", "mzlkfile", "mzmufile", "mzfjfile", "mzsxfile"};

// Errors are swallowed, so a path that cannot be checked counts as absent.
bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(path, error);
}

// A directory fsync makes creations and renames inside it durable; without it a crash could lose a
// rename already done.
Status FlushFolder(const fs::path& folder) {
  Result<PosixFile> opened = PosixFile::Open(folder, O_RDONLY | O_DIRECTORY);
  if (!opened.ok()) {
    return opened.status();
  }
  return opened->Sync();
}

Status Rename(const fs::path& from, const fs::path& to) {
  std::error_code error;
  fs::rename(from, to, error);
  if (error) {
    return Status::IoError("文件名修改失败，请关闭软件后，请手动修改文件：" + from.string() +
                           " 重命名为：" + to.string());
  }
  return Status::Ok();
}

}  // namespace

// Any failure to open, locate or read a whole header gives false, so such a file is treated as an
// ordinary book.
bool IsBigFileBook(const fs::path& book) {
  Result<FileRegion> file = FileRegion::Open(book);
  if (!file.ok()) {
    return false;
  }
  Result<uint64_t> start = LocateBook(*file);
  std::string bytes;
  if (!start.ok() || !file->ReadAt(*start, kBookHeaderSize, &bytes).ok() ||
      bytes.size() != kBookHeaderSize) {
    return false;
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  return IsKnownBookMarker(header.book_marker()) && header.big_file_mode();
}

fs::path BigFileFolder(const fs::path& book) {
  std::string stem = book.string();
  // Strips the extension: "/a/book.txt" gives stem "/a/book" and folder "/a/bookmz".
  if (book.has_extension()) {
    stem.resize(stem.size() - book.extension().string().size());
  }
  const fs::path beside = stem + "mz";
  if (Exists(beside / kBigFileContentName)) {
    return beside;
  }
  // The "~1"/"~2" folder is used only when the folder beside the book holds no content file.
  if (stem.ends_with("~1") || stem.ends_with("~2")) {
    return stem;
  }
  return beside;
}

DataFilePaths BigFileDataFiles(const fs::path& folder) {
  DataFilePaths paths;
  for (size_t i = 0; i < paths.size(); ++i) {
    paths[i] = folder / (std::string(kDataFileStems[i]) + ".mda");
  }
  return paths;
}

// Appends after the extension: "mzdatafile.mda" becomes "mzdatafile.mda1".
fs::path CompactedName(const fs::path& data_file) {
  return data_file.string() + "1";
}

Status PrepareBigFileFolder(const fs::path& folder, bool empty) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return Status::IoError("无法创建大文件数据目录: " + folder.string());
  }
  for (const fs::path& file : BigFileDataFiles(folder)) {
    // Without `empty`, existing data files keep their bytes and missing ones are created.
    const int flags = O_WRONLY | O_CREAT | (empty ? O_TRUNC : 0);
    Result<PosixFile> opened = PosixFile::Open(file, flags, 0644, "无法创建大文件数据文件");
    if (!opened.ok()) {
      return opened.status();
    }
    if (Status synced = opened->Sync(); !synced.ok()) {
      return synced;
    }
  }
  return FlushFolder(folder);
}

Status OpenBigFileFolder(const fs::path& book) {
  if (!IsBigFileBook(book)) {
    return Status::Ok();
  }
  const fs::path folder = BigFileFolder(book);
  for (const fs::path& file : BigFileDataFiles(folder)) {
    fs::path older = file;
    older.replace_extension(".tmp");
    // A ".tmp" file is taken over only when its ".mda" file is absent, so existing data is never
    // replaced.
    if (!Exists(file) && Exists(older)) {
      if (Status moved = Rename(older, file); !moved.ok()) {
        return moved;
      }
    }
  }
  // Runs after the takeover, so FinishCompaction sees the data files under their ".mda" names.
  if (Status finished = FinishCompaction(book); !finished.ok()) {
    return finished;
  }
  if (!Exists(folder / kBigFileContentName)) {
    return Status::NotFound(std::string(kBigFileDataMissingMessage));
  }
  return Status::Ok();
}

Status FinishCompaction(const fs::path& book) {
  const fs::path folder = BigFileFolder(book);
  const fs::path marker = folder / kCompactionMarkerName;
  const fs::path index = folder / kCompactedIndexName;
  std::error_code error;
  if (!Exists(marker)) {
    // Not committed: the old files were never touched.
    for (const fs::path& file : BigFileDataFiles(folder)) {
      fs::remove(CompactedName(file), error);
    }
    fs::remove(index, error);
    return Status::Ok();
  }
  // Five data files give steps 21 to 25, and step 26 comes just before the marker is removed.
  int step = 20;
  for (const fs::path& file : BigFileDataFiles(folder)) {
    // A prepared file that is gone was moved by an earlier, interrupted run, so repeating this
    // loop is harmless.
    if (Exists(CompactedName(file))) {
      if (Status moved = Rename(CompactedName(file), file); !moved.ok()) {
        return moved;
      }
    }
    CompactionStep(++step);
  }
  // The data files must be durably in place before the index that points into them replaces the
  // book.
  if (Status flushed = FlushFolder(folder); !flushed.ok()) {
    return flushed;
  }
  if (Exists(index)) {
    if (Status moved = Rename(index, book); !moved.ok()) {
      return moved;
    }
    if (Status flushed = FlushFolder(FolderOf(book)); !flushed.ok()) {
      return flushed;
    }
  }
  CompactionStep(++step);
  // The marker goes last: a kill before this point makes the next open repeat the remaining moves.
  fs::remove(marker, error);
  return FlushFolder(folder);
}

void CompactionStep(int step) {
  const char* kill_at = std::getenv("MZ_COMPACTION_KILL_AT");
  // atoi gives 0 for a non-number, which matches no step.
  if (kill_at != nullptr && std::atoi(kill_at) == step) {
    std::raise(SIGKILL);
  }
}

}  // namespace mz
