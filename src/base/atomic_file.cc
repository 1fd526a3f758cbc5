#include "base/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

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

Status FileError(std::string_view what, const fs::path& path, int error) {
  return Status::Error(std::string(what) + "：" + path.string() + "（" +
                       std::generic_category().message(error) + "）");
}

// 64 bits for a temporary name. Uniqueness comes from O_EXCL; randomness only keeps
// retries rare when several writers share a folder.
uint64_t NameBits() {
  uint64_t bits = 0;
  if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof bits)) {
    return bits;
  }
  static std::atomic<uint64_t> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  return (static_cast<uint64_t>(getpid()) << 40) ^ static_cast<uint64_t>(now) ^
         (counter.fetch_add(1) << 20);
}

fs::path TemporaryName(const fs::path& folder, const fs::path& target_name) {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(NameBits()));
  std::string name = ".";
  if (target_name.native().size() <= kLongestNameInTemporary) {
    name += target_name.native();
    name += '.';
  }
  name += hex;
  name += ".tmp";
  return folder / name;
}

// Creates a new, empty file beside the target that nobody else has opened. On success
// *temp_path names it and the descriptor is returned.
Result<int> CreateTemporary(const fs::path& folder, const fs::path& target_name,
                            fs::path* temp_path) {
  int error = EEXIST;
  for (int attempt = 0; attempt < kTemporaryNameAttempts && error == EEXIST; ++attempt) {
    *temp_path = TemporaryName(folder, target_name);
    const int fd = ::open(temp_path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      return fd;
    }
    error = errno;
  }
  return FileError("无法在文件夹中创建临时文件", folder, error);
}

Status WriteAll(int fd, std::string_view bytes, const fs::path& temp_path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FileError("写入文件失败", temp_path, errno);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

// Gives the temporary file its content and mode, flushes it and closes fd (always).
Status FillAndClose(int fd, std::string_view bytes, const struct stat* replaced,
                    const fs::path& temp_path) {
  Status status;
  if (replaced != nullptr && ::fchmod(fd, replaced->st_mode & 07777) != 0) {
    status = FileError("无法设置文件权限", temp_path, errno);
  }
  if (status.ok()) {
    status = WriteAll(fd, bytes, temp_path);
  }
  if (status.ok() && ::fsync(fd) != 0) {
    status = FileError("无法将文件写入磁盘", temp_path, errno);
  }
  if (::close(fd) != 0 && status.ok()) {
    status = FileError("写入文件失败", temp_path, errno);
  }
  return status;
}

Status CreateFolder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return FileError("无法创建文件夹", folder, error.value());
  }
  return Status::Ok();
}

}  // namespace

fs::path FolderOf(const fs::path& path) {
  fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

Result<int> CreateTemporaryBeside(const fs::path& target, fs::path* temp_path) {
  return CreateTemporary(FolderOf(target), target.filename(), temp_path);
}

Status WriteFileAtomically(const fs::path& path, std::string_view bytes, MissingFolder folder) {
  if (!path.has_filename()) {
    return Status::Error("不是文件路径：" + path.string());
  }
  const fs::path folder_path = FolderOf(path);
  if (folder == MissingFolder::kCreate) {
    Status created = CreateFolder(folder_path);
    if (!created.ok()) {
      return created;
    }
  }
  struct stat old_file;
  const bool replacing = ::stat(path.c_str(), &old_file) == 0;

  fs::path temp_path;
  Result<int> fd = CreateTemporary(folder_path, path.filename(), &temp_path);
  if (!fd.ok()) {
    return fd.status();
  }
  Status status = FillAndClose(*fd, bytes, replacing ? &old_file : nullptr, temp_path);
  if (status.ok() && ::rename(temp_path.c_str(), path.c_str()) != 0) {
    status = FileError("无法替换文件", path, errno);
  }
  if (!status.ok()) {
    ::unlink(temp_path.c_str());
    return status;
  }
  SyncFolder(folder_path);
  return Status::Ok();
}

Result<std::optional<std::string>> ReadFileIfExists(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) {
      return std::optional<std::string>();
    }
    return FileError("无法打开文件", path, errno);
  }
  std::string content;
  struct stat info;
  Status status;
  if (::fstat(fd, &info) != 0) {
    status = FileError("无法读取文件", path, errno);
  } else if (S_ISDIR(info.st_mode)) {
    status = FileError("无法读取文件", path, EISDIR);
  } else if (info.st_size > 0) {
    content.reserve(static_cast<size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  while (status.ok()) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      status = FileError("无法读取文件", path, errno);
    } else if (count == 0) {
      break;
    } else {
      content.append(buffer, static_cast<size_t>(count));
    }
  }
  ::close(fd);
  if (!status.ok()) {
    return status;
  }
  return std::optional<std::string>(std::move(content));
}

Result<std::string> ReadFile(const fs::path& path) {
  Result<std::optional<std::string>> read = ReadFileIfExists(path);
  if (!read.ok()) {
    return read.status();
  }
  if (!read->has_value()) {
    return FileError("文件不存在", path, ENOENT);
  }
  return std::move(**read);
}

}  // namespace mz
