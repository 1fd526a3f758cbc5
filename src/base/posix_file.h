// The operating system's file calls, in one place.
//
// Every read, write and sync of a file descriptor in the program goes through here, so
// that the one rule for a call interrupted by a signal (EINTR: call again) is written
// once, and every failure of the system becomes a Status::IoError naming the file and
// the system's reason.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/status.h"

namespace mz {

// Calls `call` again for as long as a signal interrupts it (-1 with errno EINTR) and
// returns its last result. For calls that return -1 on failure and set errno.
template <typename Call>
auto RetryOnInterrupt(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

// The failure of a system call on `path`: `what` (a short Chinese text), the path and
// the system's reason for `error` (an errno value).
Status SystemError(std::string_view what, const std::filesystem::path& path, int error);

// An open file descriptor, closed when the object goes. Reads and writes at an offset
// (pread/pwrite) leave the file position alone; the sequential ones move it.
class PosixFile {
 public:
  // open(2) with O_CLOEXEC added. A missing file (or folder on the way) is
  // Status::NotFound, any other refusal Status::IoError; the message starts with `what`.
  static Result<PosixFile> Open(const std::filesystem::path& path, int flags, mode_t mode = 0,
                                std::string_view what = "无法打开文件");
  // Takes over a descriptor opened elsewhere (named `path` in messages).
  PosixFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  PosixFile() = default;
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  ~PosixFile();

  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Reads up to `size` bytes at the file position; 0 means the end of the file.
  Result<size_t> Read(char* data, size_t size);
  // Reads `size` bytes at `offset`, fewer only where the file ends first; returns the
  // count read.
  Result<size_t> ReadAt(uint64_t offset, char* data, size_t size) const;
  // Writes all of `bytes` at the file position.
  Status Write(std::string_view bytes);
  // Writes all of `bytes` at `offset`.
  Status WriteAt(uint64_t offset, std::string_view bytes);
  // Moves the file position to `offset`.
  Status Seek(uint64_t offset);
  // Cuts (or extends) the file to `size` bytes.
  Status Truncate(uint64_t size);
  // Sets the permission bits.
  Status SetMode(mode_t mode);
  Result<struct stat> Stat() const;
  // Flushes the file's data to the disk (fsync).
  Status Sync();
  // Closes the descriptor, reporting a failure of the close itself (a delayed write
  // error). Closing a closed file does nothing.
  Status Close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// Flushes `folder` so that a rename or a new name in it survives a crash. Best effort:
// callers have made their change by then and cannot undo it.
void SyncFolder(const std::filesystem::path& folder);

}  // namespace mz
