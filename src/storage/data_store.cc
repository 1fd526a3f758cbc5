#include "storage/data_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace mz {
namespace {

Status IoError(std::string_view what, const std::filesystem::path& path) {
  return Status::Error(std::string(what) + " " + path.string() + ": " + std::strerror(errno));
}

}  // namespace

Result<StoreItemWriter> StoreItemWriter::Open(const std::filesystem::path& store) {
  // Not O_APPEND: Patch must be able to write inside what was appended.
  const int fd = open(store.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    return IoError("无法打开数据文件", store);
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const Status error = IoError("无法读取数据文件", store);
    close(fd);
    return error;
  }
  return StoreItemWriter(store, fd, static_cast<uint64_t>(info.st_size));
}

StoreItemWriter::StoreItemWriter(StoreItemWriter&& other) noexcept
    : path_(std::move(other.path_)),
      fd_(std::exchange(other.fd_, -1)),
      start_(other.start_),
      written_(other.written_),
      committed_(other.committed_) {
}

StoreItemWriter::~StoreItemWriter() {
  if (fd_ < 0) {
    return;
  }
  if (!committed_ && ftruncate(fd_, static_cast<off_t>(start_)) != 0) {
    std::fprintf(stderr, "mzcore: cannot cut back %s\n", path_.c_str());
  }
  close(fd_);
}

Status StoreItemWriter::WriteAt(uint64_t offset, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done,
                             static_cast<off_t>(start_ + offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return IoError("写入数据文件出错", path_);
    }
    done += static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status StoreItemWriter::Write(std::string_view bytes) {
  if (fd_ < 0 || committed_) {
    return Status::Error("数据文件已关闭: " + path_.string());
  }
  if (start_ + written_ + bytes.size() > kMaxManagedBytes) {
    return Status::TooLarge(std::string(kTooLargeMessage));
  }
  if (Status status = WriteAt(written_, bytes); !status.ok()) {
    return status;
  }
  written_ += bytes.size();
  return Status::Ok();
}

Status StoreItemWriter::WriteFromFile(int fd, uint64_t offset, uint64_t length) {
  if (fd_ < 0 || committed_) {
    return Status::Error("数据文件已关闭: " + path_.string());
  }
  if (start_ + written_ + length > kMaxManagedBytes) {
    return Status::TooLarge(std::string(kTooLargeMessage));
  }
  if (Status status = CopyFileBytes(fd, offset, fd_, start_ + written_, length); !status.ok()) {
    return status;
  }
  written_ += length;
  return Status::Ok();
}

Status StoreItemWriter::Patch(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || committed_ || offset > written_ || bytes.size() > written_ - offset) {
    return Status::Error("文件写入位置无效: " + path_.string());
  }
  return WriteAt(offset, bytes);
}

Status StoreItemWriter::Commit() {
  if (fd_ < 0) {
    return Status::Error("数据文件已关闭: " + path_.string());
  }
  committed_ = true;
  return Status::Ok();
}

void StoreItemWriter::NextItem() {
  if (committed_) {
    start_ += written_;
    written_ = 0;
    committed_ = false;
  }
}

Result<uint64_t> DataStore::AppendRaw(std::string_view bytes) const {
  Result<StoreItemWriter> item = StoreItemWriter::Open(path_);
  if (!item.ok()) {
    return item.status();
  }
  if (Status status = item->Write(bytes); !status.ok()) {
    return status;
  }
  if (Status status = item->Commit(); !status.ok()) {
    return status;
  }
  return item->offset();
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
  Result<FileRegion> store = FileRegion::Open(path_);
  if (!store.ok()) {
    return store.status();
  }
  std::string bytes;
  if (Status read = store->ReadAt(offset, length, &bytes); !read.ok()) {
    return Status::Error(read.message() + ": " + path_.string());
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
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    return IoError("无法清空数据文件", path_);
  }
  close(fd);
  return Status::Ok();
}

}  // namespace mz
