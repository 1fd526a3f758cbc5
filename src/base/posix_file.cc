/*
 * Wraps a descriptor together with its path, used in messages. Each system call is retried on
 * EINTR through RetryOnInterrupt, and each failure becomes SystemError. Ownership moves with the
 * object: a moved-from PosixFile holds -1 and closes nothing, and Close clears the descriptor
 * before reporting.
 */
#include "base/posix_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace mz {

Status SystemError(std::string_view what, const std::filesystem::path& path, int error) {
  return Status::IoError(std::string(what) + "：" + path.string() + "（" +
                         std::generic_category().message(error) + "）");
}

Result<PosixFile> PosixFile::Open(const std::filesystem::path& path, int flags, mode_t mode,
                                  std::string_view what) {
  // O_CLOEXEC keeps the descriptor from being inherited by a program started with exec.
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), flags | O_CLOEXEC, mode); });
  if (fd < 0) {
    // errno is saved at once, because building the message could change it.
    const int error = errno;
    const Status status = SystemError(what, path, error);
    // ENOENT becomes NotFound with the same message, so callers can tell a missing file apart from
    // other failures.
    if (error == ENOENT) {
      return Status::NotFound(status.message());
    }
    return status;
  }
  return PosixFile(fd, path);
}

// exchange leaves `other` at -1, so its destructor closes nothing.
PosixFile::PosixFile(PosixFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {
}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  // Without this check a self-move would close the very descriptor it keeps.
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

PosixFile::~PosixFile() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

Result<size_t> PosixFile::Read(char* data, size_t size) {
  const ssize_t got = RetryOnInterrupt([&] { return ::read(fd_, data, size); });
  if (got < 0) {
    return SystemError("读取文件出错", path_, errno);
  }
  return static_cast<size_t>(got);
}

// pread may return fewer bytes than asked, so the loop resumes at offset + done. The file position
// is not used, which lets the method be const.
Result<size_t> PosixFile::ReadAt(uint64_t offset, char* data, size_t size) const {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = RetryOnInterrupt(
        [&] { return ::pread(fd_, data + done, size - done, static_cast<off_t>(offset + done)); });
    if (got < 0) {
      return SystemError("读取文件出错", path_, errno);
    }
    // Only here can fewer than `size` bytes come back.
    if (got == 0) {
      break;  // the end of the file
    }
    done += static_cast<size_t>(got);
  }
  return done;
}

Status PosixFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt([&] { return ::write(fd_, bytes.data(), bytes.size()); });
    // A write that returns 0 would loop forever, so it is reported as EIO.
    if (put <= 0) {
      return SystemError("写入文件出错", path_, put < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  return Status::Ok();
}

Status PosixFile::WriteAt(uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = RetryOnInterrupt(
        [&] { return ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset)); });
    if (put <= 0) {
      return SystemError("写入文件出错", path_, put < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<size_t>(put));
    // The offset moves with the written bytes, so a partial pwrite resumes where it stopped.
    offset += static_cast<uint64_t>(put);
  }
  return Status::Ok();
}

Status PosixFile::Seek(uint64_t offset) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return SystemError("写入文件出错", path_, errno);
  }
  return Status::Ok();
}

Status PosixFile::Truncate(uint64_t size) {
  if (RetryOnInterrupt([&] { return ::ftruncate(fd_, static_cast<off_t>(size)); }) != 0) {
    return SystemError("无法截断文件", path_, errno);
  }
  return Status::Ok();
}

Status PosixFile::SetMode(mode_t mode) {
  if (::fchmod(fd_, mode) != 0) {
    return SystemError("无法设置文件权限", path_, errno);
  }
  return Status::Ok();
}

Result<struct stat> PosixFile::Stat() const {
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    return SystemError("无法读取文件", path_, errno);
  }
  return info;
}

Status PosixFile::Sync() {
  if (RetryOnInterrupt([&] { return ::fsync(fd_); }) != 0) {
    return SystemError("无法将文件写入磁盘", path_, errno);
  }
  return Status::Ok();
}

Status PosixFile::Close() {
  if (fd_ < 0) {
    return Status::Ok();
  }
  // Not retried: after an interrupted close the descriptor is gone on Linux.
  if (::close(std::exchange(fd_, -1)) != 0) {
    return SystemError("写入文件出错", path_, errno);
  }
  return Status::Ok();
}

void SyncFolder(const std::filesystem::path& folder) {
  // The folder is opened read-only with O_DIRECTORY only to fsync it; a failure to open it or to
  // sync it is dropped.
  Result<PosixFile> opened = PosixFile::Open(folder, O_RDONLY | O_DIRECTORY);
  if (opened.ok()) {
    (void)opened->Sync();
  }
}

}  // namespace mz
