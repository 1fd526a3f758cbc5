#include "storage/byte_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace mz {
namespace {

Status IoError(std::string_view what, const std::string& name) {
  return Status::Error(std::string(what) + " " + name + ": " + std::strerror(errno));
}

Status PastTheEnd() {
  return Status::Error("数据超出文件末尾，文件可能已损坏");
}

constexpr uint64_t kCopySlice = 1 << 20;

}  // namespace

Status ByteSink::WriteFromFile(int fd, uint64_t offset, uint64_t length) {
  std::string slice;
  for (uint64_t done = 0; done < length;) {
    slice.resize(std::min(kCopySlice, length - done));
    const ssize_t n = pread(fd, slice.data(), slice.size(), static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return n == 0 ? PastTheEnd()
                    : Status::Error(std::string("读取文件出错: ") + std::strerror(errno));
    }
    slice.resize(static_cast<size_t>(n));
    if (Status status = Write(slice); !status.ok()) {
      return status;
    }
    done += static_cast<uint64_t>(n);
  }
  return Status::Ok();
}

Status CopyFileBytes(int in, uint64_t in_offset, int out, uint64_t out_offset, uint64_t length) {
  auto in_at = static_cast<off_t>(in_offset);
  auto out_at = static_cast<off_t>(out_offset);
  uint64_t done = 0;
  while (done < length) {
    const ssize_t n = copy_file_range(in, &in_at, out, &out_at, length - done, 0);
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n == 0) {
      return PastTheEnd();
    }
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return Status::Error(std::string("复制文件数据出错: ") + std::strerror(errno));
    }
    // No kernel copy between these files: copy through a buffer.
    std::string slice;
    while (done < length) {
      slice.resize(std::min(kCopySlice, length - done));
      const ssize_t got = pread(in, slice.data(), slice.size(), in_at);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return got == 0 ? PastTheEnd()
                        : Status::Error(std::string("读取文件出错: ") + std::strerror(errno));
      }
      for (ssize_t put = 0; put < got;) {
        const ssize_t w = pwrite(out, slice.data() + put, static_cast<size_t>(got - put), out_at);
        if (w < 0 && errno == EINTR) {
          continue;
        }
        if (w <= 0) {
          return Status::Error(std::string("写入文件出错: ") + std::strerror(errno));
        }
        put += w;
        out_at += w;
      }
      in_at += got;
      done += static_cast<uint64_t>(got);
    }
  }
  return Status::Ok();
}

Status CopyBytes(const ByteSource& source, uint64_t offset, uint64_t length, ByteSink& out) {
  if (const auto* file = dynamic_cast<const FileRegion*>(&source)) {
    return file->CopyTo(offset, length, out);
  }
  std::string slice;
  for (uint64_t done = 0; done < length; done += slice.size()) {
    if (Status read = source.ReadAt(offset + done, std::min(kCopySlice, length - done), &slice);
        !read.ok()) {
      return read;
    }
    if (Status status = out.Write(slice); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

Result<FileSink> FileSink::Create(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    return IoError("无法创建文件", path.string());
  }
  return FileSink(path, fd);
}

FileSink::FileSink(FileSink&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), written_(other.written_) {
}

FileSink::~FileSink() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

Status FileSink::Write(std::string_view bytes) {
  if (fd_ < 0) {
    return Status::Error("文件已关闭: " + path_.string());
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return IoError("写入文件出错", path_.string());
    }
    done += static_cast<size_t>(n);
  }
  written_ += bytes.size();
  return Status::Ok();
}

Status FileSink::WriteFromFile(int fd, uint64_t offset, uint64_t length) {
  if (fd_ < 0) {
    return Status::Error("文件已关闭: " + path_.string());
  }
  if (Status status = CopyFileBytes(fd, offset, fd_, written_, length); !status.ok()) {
    return status;
  }
  written_ += length;
  // Later writes continue at the end of what was copied.
  if (lseek(fd_, static_cast<off_t>(written_), SEEK_SET) < 0) {
    return IoError("写入文件出错", path_.string());
  }
  return Status::Ok();
}

Status FileSink::Patch(uint64_t offset, std::string_view bytes) {
  if (fd_ < 0 || offset > written_ || bytes.size() > written_ - offset) {
    return Status::Error("文件写入位置无效: " + path_.string());
  }
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n =
        pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      return IoError("写入文件出错", path_.string());
    }
    done += static_cast<size_t>(n);
  }
  return Status::Ok();
}

Status FileSink::Close() {
  if (fd_ < 0) {
    return Status::Ok();
  }
  const int fd = std::exchange(fd_, -1);
  if (close(fd) != 0) {
    return IoError("写入文件出错", path_.string());
  }
  return Status::Ok();
}

Status StringSink::Patch(uint64_t offset, std::string_view bytes) {
  if (offset > data_.size() || bytes.size() > data_.size() - offset) {
    return Status::Error("写入位置无效");
  }
  data_.replace(offset, bytes.size(), bytes);
  return Status::Ok();
}

Status StringSource::ReadAt(uint64_t offset, uint64_t length, std::string* out) const {
  if (offset > bytes_.size() || length > bytes_.size() - offset) {
    return PastTheEnd();
  }
  out->assign(bytes_.substr(offset, length));
  return Status::Ok();
}

Result<FileRegion> FileRegion::Open(const std::filesystem::path& path, uint64_t begin,
                                    uint64_t length) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) {
      return Status::Error(std::string(kDataFileDeletedMessage));
    }
    return IoError("无法打开文件", path.string());
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const Status error = IoError("无法读取文件", path.string());
    close(fd);
    return error;
  }
  const auto file_size = static_cast<uint64_t>(info.st_size);
  const uint64_t available = begin < file_size ? file_size - begin : 0;
  return FileRegion(fd, begin, std::min(length, available));
}

Result<FileRegion> FileRegion::Open(const std::filesystem::path& path) {
  return Open(path, 0, UINT64_MAX);
}

FileRegion::FileRegion(FileRegion&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), begin_(other.begin_), length_(other.length_) {
}

FileRegion::~FileRegion() {
  if (fd_ >= 0) {
    close(fd_);
  }
}

Status FileRegion::CopyTo(uint64_t offset, uint64_t length, ByteSink& out) const {
  if (offset > length_ || length > length_ - offset) {
    return PastTheEnd();
  }
  return out.WriteFromFile(fd_, begin_ + offset, length);
}

Status FileRegion::ReadAt(uint64_t offset, uint64_t length, std::string* out) const {
  if (offset > length_ || length > length_ - offset) {
    return PastTheEnd();
  }
  out->resize(length);
  uint64_t done = 0;
  while (done < length) {
    const ssize_t n =
        pread(fd_, out->data() + done, length - done, static_cast<off_t>(begin_ + offset + done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      return IoError("读取文件出错", std::to_string(fd_));
    }
    if (n == 0) {
      return PastTheEnd();  // the file shrank under us
    }
    done += static_cast<uint64_t>(n);
  }
  return Status::Ok();
}

}  // namespace mz
