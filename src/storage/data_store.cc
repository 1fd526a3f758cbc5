#include "storage/data_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace mz {
namespace {

// Closes a file descriptor when it goes out of scope.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) {
      close(fd_);
    }
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

Status IoError(std::string_view what, const std::filesystem::path& path) {
  return Status::Error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

Result<uint64_t> DataStore::AppendRaw(std::string_view bytes) const {
  FileHandle file(open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!file.valid()) {
    return IoError("无法打开数据文件", path_);
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) {
    return IoError("无法读取数据文件", path_);
  }
  const auto offset = static_cast<uint64_t>(info.st_size);
  if (offset + bytes.size() > kMaxManagedBytes) {
    return Status::Error(std::string(kTooLargeMessage));
  }
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(file.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      const Status error = IoError("写入数据文件出错", path_);
      // Take back what was written so the store stays a sequence of whole items.
      if (ftruncate(file.get(), static_cast<off_t>(offset)) != 0) {
        return Status::Error(error.message() + "（数据文件可能已损坏）");
      }
      return error;
    }
    written += static_cast<size_t>(n);
  }
  return offset;
}

Result<StoreItemRef> DataStore::AppendItem(std::string_view bytes) const {
  std::string item(4, '\0');
  item.append(bytes);
  Result<uint64_t> offset = AppendRaw(item);
  if (!offset.ok()) {
    return offset.status();
  }
  return StoreItemRef{static_cast<uint32_t>(*offset + 1), static_cast<uint32_t>(bytes.size())};
}

Result<std::string> DataStore::ReadItem(StoreItemRef item) const {
  if (item.pos == 0) {
    return Status::Error("数据位置无效（0）");
  }
  return ReadRaw(uint64_t{item.pos} - 1 + 4, item.length);
}

Result<std::string> DataStore::ReadRaw(uint64_t offset, uint64_t length) const {
  FileHandle file(open(path_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file.valid()) {
    if (errno == ENOENT) {
      return Status::Error(std::string(kDataFileDeletedMessage));
    }
    return IoError("无法打开数据文件", path_);
  }
  struct stat info {};
  if (fstat(file.get(), &info) != 0) {
    return IoError("无法读取数据文件", path_);
  }
  if (offset > static_cast<uint64_t>(info.st_size) ||
      length > static_cast<uint64_t>(info.st_size) - offset) {
    return Status::Error("数据超出文件末尾: " + path_.string());
  }
  std::string bytes(length, '\0');
  size_t done = 0;
  while (done < length) {
    const ssize_t n =
        pread(file.get(), bytes.data() + done, length - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return IoError("读取数据文件出错", path_);
    }
    done += static_cast<size_t>(n);
  }
  return bytes;
}

Result<uint64_t> DataStore::Size() const {
  struct stat info {};
  if (stat(path_.c_str(), &info) != 0) {
    if (errno == ENOENT) {
      return uint64_t{0};
    }
    return IoError("无法读取数据文件", path_);
  }
  return static_cast<uint64_t>(info.st_size);
}

Status DataStore::Truncate() const {
  FileHandle file(open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
  if (!file.valid()) {
    return IoError("无法清空数据文件", path_);
  }
  return Status::Ok();
}

}  // namespace mz
