/*
 * Create opens an O_EXCL temporary beside the target, named after it with 64 random bits, and
 * gives it the target's permission bits. Write gathers bytes in a 256 KiB buffer, and Patch and
 * Skip keep position() in step with direct writes. Commit flushes, fsyncs, renames over the target
 * and syncs the folder. Callers go Create, then writes, then Commit or Abandon; done_ makes the
 * destructor do nothing once either has run. ReadFileIfExists reads in 64 KiB chunks and treats a
 * missing path as no file.
 */
#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <system_error>

namespace mz {
namespace {

namespace fs = std::filesystem;

// Attempts at finding an unused temporary name before giving up.
constexpr int kTemporaryNameAttempts = 16;
// Longest target name that is repeated in its temporary file's name; longer names are
// left out so that the temporary name stays within the file system's limit.
constexpr size_t kLongestNameInTemporary = 128;

// 64 bits for a temporary name. Uniqueness comes from O_EXCL; randomness only keeps
// retries rare when several writers share a folder.
uint64_t NameBits() {
  uint64_t bits = 0;
  // Any failure or short return of getrandom, for example when the kernel's random pool is not
  // ready under GRND_NONBLOCK, falls back to the mix below.
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
    return bits;
  }
  // The shared counter makes two calls in the same clock tick of one process still differ.
  static std::atomic<uint64_t> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now) ^
         (counter.fetch_add(1) << 20);
}

fs::path TemporaryName(const fs::path& folder, const fs::path& target_name) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(NameBits()));
  std::string name = ".";
  // For a target "book.mz" the name is ".book.mz.<16 hex digits>.tmp"; a target name over 128
  // bytes gives just ".<16 hex digits>.tmp".
  if (target_name.native().size() <= kLongestNameInTemporary) {
    name += target_name.native();
    name += '.';
  }
  name += hex;
  name += ".tmp";
  return folder / name;
}

// Creates a new, empty file in `folder` that nobody else has opened, named after the
// target.
Result<PosixFile> CreateTemporary(const fs::path& folder, const fs::path& target_name) {
  int error = EEXIST;
  // Only EEXIST tries another name. Any other open error ends the loop at once, and after 16
  // collisions EEXIST is what gets reported.
  for (int attempt = 0; attempt < kTemporaryNameAttempts && error == EEXIST; ++attempt) {
    const fs::path path = TemporaryName(folder, target_name);
    const int fd = RetryOnInterrupt(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
    if (fd >= 0) {
      return PosixFile(fd, path);
    }
    error = errno;
  }
  return SystemError("无法在文件夹中创建临时文件", folder, error);
}

// Bytes gathered before each write of a replacing file.
constexpr size_t kWriteBuffer = 256 * 1024;

Status CreateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return SystemError("无法创建文件夹", folder, error.value());
  }
  return Status::Ok();
}

}  // namespace

bool IsReadOnlyFile(const fs::path& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return false;
  }
  // Any stat failure gives false, not only a missing file. Otherwise, no write bit at all, or
  // access() refusing W_OK, makes the file read-only.
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

Result<ReplacingFile> ReplacingFile::Create(const fs::path& target) {
  if (!target.has_filename()) {
    return Status::InvalidArgument("不是文件路径：" + target.string());
  }
  Result<PosixFile> file = CreateTemporary(FolderOf(target), target.filename());
  if (!file.ok()) {
    return file.status();
  }
  ReplacingFile replacing(std::move(*file), target);
  struct stat replaced {};
  if (::stat(target.c_str(), &replaced) == 0) {
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits.
    if (Status status = replacing.file_.SetMode(replaced.st_mode & 07777); !status.ok()) {
      return status;  // the destructor removes the temporary file
    }
  }
  return replacing;
}

// The moved-from object is marked done, so its destructor neither closes nor unlinks the file that
// is now owned here.
ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : file_(std::move(other.file_)),
      target_(std::move(other.target_)),
      buffer_(std::move(other.buffer_)),
      flushed_(other.flushed_),
      done_(std::exchange(other.done_, true)) {
}

ReplacingFile::~ReplacingFile() {
  Abandon();
}

Status ReplacingFile::Write(std::string_view bytes) {
  buffer_.append(bytes);
  // Example: three 100 KiB writes flush once, on the third, with 300 KiB in the buffer.
  return buffer_.size() >= kWriteBuffer ? Flush() : Status::Ok();
}

Status ReplacingFile::Flush() {
  if (Status status = file_.Write(buffer_); !status.ok()) {
    return status;
  }
  flushed_ += buffer_.size();
  buffer_.clear();
  return Status::Ok();
}

Status ReplacingFile::Patch(uint64_t offset, std::string_view bytes) {
  // Compared as a subtraction so that offset plus size cannot overflow. With position 100, offset
  // 90 and 20 bytes, 20 > 10 is refused.
  if (offset > position() || bytes.size() > position() - offset) {
    return Status::InvalidArgument("文件写入位置无效：" + path().string());
  }
  if (Status status = Flush(); !status.ok()) {
    return status;
  }
  return file_.WriteAt(offset, bytes);
}

Status ReplacingFile::Skip(uint64_t appended) {
  // Counts the bytes added through file() after a Flush, then moves the file offset past them so
  // that later buffered writes land after them.
  flushed_ += appended;
  // Buffered writes go on at the end of what was added.
  return file_.Seek(flushed_);
}

Status ReplacingFile::Commit(struct stat* identity) {
  if (Status status = Flush(); !status.ok()) {
    return status;
  }
  // The data reaches the disk before the rename, so the target name never points at unflushed
  // content.
  if (Status status = file_.Sync(); !status.ok()) {
    return status;
  }
  if (identity != nullptr) {
    Result<struct stat> info = file_.Stat();
    if (!info.ok()) {
      return info.status();
    }
    *identity = *info;
  }
  const fs::path temporary = file_.path();
  if (Status status = file_.Close(); !status.ok()) {
    return status;
  }
  // On failure done_ stays false, and the destructor unlinks the temporary file.
  if (::rename(temporary.c_str(), target_.c_str()) != 0) {
    return SystemError("无法替换文件", target_, errno);
  }
  done_ = true;
  // Its result is ignored, because the rename has already happened.
  SyncFolder(FolderOf(target_));
  return Status::Ok();
}

void ReplacingFile::Abandon() {
  if (done_) {
    return;
  }
  done_ = true;
  (void)file_.Close();
  ::unlink(file_.path().c_str());
}

Status WriteFileAtomically(const fs::path& path, std::string_view bytes, MissingFolder folder) {
  if (!path.has_filename()) {
    return Status::InvalidArgument("不是文件路径：" + path.string());
  }
  if (folder == MissingFolder::kCreate) {
    if (Status created = CreateFolder(FolderOf(path)); !created.ok()) {
      return created;
    }
  }
  Result<ReplacingFile> file = ReplacingFile::Create(path);
  if (!file.ok()) {
    return file.status();
  }
  if (Status status = file->Write(bytes); !status.ok()) {
    return status;
  }
  return file->Commit();
}

Result<std::optional<std::string>> ReadFileIfExists(const fs::path& path) {
  const int fd = RetryOnInterrupt([&] { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); });
  if (fd < 0) {
    // These two errors mean the path does not exist, which is reported as no file rather than as
    // an error.
    if (errno == ENOENT || errno == ENOTDIR) {
      return std::optional<std::string>();
    }
    return SystemError("无法打开文件", path, errno);
  }
  PosixFile file(fd, path);
  Result<struct stat> info = file.Stat();
  if (!info.ok()) {
    return info.status();
  }
  // open with O_RDONLY can succeed on a folder, so stat catches that case and it is reported as
  // EISDIR.
  if (S_ISDIR(info->st_mode)) {
    return SystemError("无法读取文件", path, EISDIR);
  }
  std::string content;
  // The size only sizes the reservation; reading goes on until a read returns 0 bytes.
  content.reserve(static_cast<size_t>(std::max<off_t>(info->st_size, 0)));
  char buffer[64 * 1024];
  for (;;) {
    Result<size_t> got = file.Read(buffer, sizeof buffer);
    if (!got.ok()) {
      return got.status();
    }
    if (*got == 0) {
      return std::optional<std::string>(std::move(content));
    }
    content.append(buffer, *got);
  }
}

Result<std::string> ReadFile(const fs::path& path) {
  Result<std::optional<std::string>> read = ReadFileIfExists(path);
  if (!read.ok()) {
    return read.status();
  }
  if (!read->has_value()) {
    return Status::NotFound("文件不存在：" + path.string());
  }
  return std::move(**read);
}

}  // namespace mz
