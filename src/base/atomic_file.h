// Whole-file reads and crash-safe whole-file replacement.
//
// Every settings and line file is rewritten as a whole; books and other large files are
// streamed into a ReplacingFile. WriteFileAtomically never
// leaves a half-written target: the bytes go to a new file beside the target, reach
// the disk, and only then take the target's name. A reader sees either the old file
// or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/posix_file.h"
#include "base/status.h"

namespace mz {

enum class MissingFolder {
  kFail,    // the target's folder must exist
  kCreate,  // create the target's folder (and its parents) when missing
};

// Replaces the file at path by one holding exactly bytes.
//
// The bytes are written to a uniquely named temporary file in the target's folder
// (created with O_EXCL), flushed with fsync, renamed over the target, and the folder
// is flushed so that the new name survives a crash. A replaced file keeps its
// permission bits; a new file gets the usual 0666 less the umask.
//
// On failure the temporary file is removed and the target is as it was. The folder
// flush after the rename is best effort: the replacement has happened by then and
// cannot be undone, so a failure there is not reported. A target that is a symbolic
// link is replaced by a regular file; the link's own target is left alone.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           MissingFolder folder = MissingFolder::kFail);

// A new file that takes the place of `target` only once it is complete: the writer of
// a book, of its working backup, of an e-book executable or of a backup copy.
//
// The bytes go to a uniquely named temporary file in the target's folder (created with
// O_EXCL, so nobody else has it open), through a buffer. Commit writes out the buffer,
// flushes the file to the disk, renames it over the target and flushes the folder, so
// that after a crash the target is either the old file or the whole new one. Abandon,
// or the destructor of a file that was not committed, removes the temporary file: a
// failure anywhere leaves the target as it was and nothing behind.
//
// The file takes the permission bits of the file it replaces, when there is one;
// otherwise it has 0666 less the umask.
class ReplacingFile {
 public:
  static Result<ReplacingFile> Create(const std::filesystem::path& target);
  ReplacingFile(ReplacingFile&& other) noexcept;
  ReplacingFile& operator=(ReplacingFile&&) = delete;
  ReplacingFile(const ReplacingFile&) = delete;
  ~ReplacingFile();

  // The temporary file's name (while not committed) and the final one.
  const std::filesystem::path& path() const { return file_.path(); }
  const std::filesystem::path& target() const { return target_; }
  // Bytes written so far, buffered or not.
  uint64_t position() const { return flushed_ + buffer_.size(); }

  // Appends bytes (buffered).
  Status Write(std::string_view bytes);
  // Overwrites bytes written earlier at `offset`; the range must lie in what was
  // written. Writes out the buffer first.
  Status Patch(uint64_t offset, std::string_view bytes);
  // Writes out the buffer, so that the file can be read back or written to directly.
  Status Flush();
  // The open temporary file, for direct writes after a Flush (a kernel copy); then
  // Skip tells how many bytes were so added at the end.
  PosixFile& file() { return file_; }
  Status Skip(uint64_t appended);

  // Puts the file in the target's place (see above). `identity`, when given, receives
  // the file's status taken just before the rename (which keeps it).
  // REQUIRES: not committed or abandoned yet.
  Status Commit(struct stat* identity = nullptr);
  // Removes the temporary file; the target stays as it was.
  void Abandon();

 private:
  ReplacingFile(PosixFile file, std::filesystem::path target)
      : file_(std::move(file)), target_(std::move(target)) {}

  PosixFile file_;
  std::filesystem::path target_;
  std::string buffer_;
  uint64_t flushed_ = 0;
  bool done_ = false;  // committed or abandoned
};

// Whether the file at `path` may not be replaced: it has no write permission for anyone
// (so that a read-only book stays read-only for the superuser too), or none for us.
// False when there is no file there.
bool IsReadOnlyFile(const std::filesystem::path& path);

// The folder that holds path; "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// The whole content of the file at path. A missing file is an error like any other.
Result<std::string> ReadFile(const std::filesystem::path& path);

// The whole content of the file at path, or nullopt when there is no file there
// (the path or one of its folders does not exist). Any other failure (no permission,
// a folder at path, a read error) is an error.
Result<std::optional<std::string>> ReadFileIfExists(const std::filesystem::path& path);

}  // namespace mz
