/*
 * Implements the byte sources and sinks: memory and file variants whose range checks refuse
 * anything outside what exists, and the copy paths between files. CopyBytes sends a FileRegion
 * source through CopyTo to the sink's WriteFromFile. File sinks hand those bytes to CopyFileBytes,
 * which uses the kernel and falls back to 1 MiB buffered slices; other sinks read slice by slice.
 * Any other source is read in 1 MiB slices and written. File sinks keep their own count of bytes
 * written, and kernel copies must be added to it by hand.
 */
#include "storage/byte_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace mz {
namespace {

constexpr uint64_t kCopySlice = 1 << 20;

// Reads `size` bytes of `in` at `offset` into `slice`, which must hold them all.
Status ReadSlice(const PosixFile& in, uint64_t offset, std::string& slice) {
  Result<size_t> got = in.ReadAt(offset, slice.data(), slice.size());
  if (!got.ok()) {
    return got.status();
  }
  // A short read means the range reaches past the file's end, which is reported as damage rather
  // than an I/O error.
  return *got == slice.size() ? Status::Ok() : PastTheEnd();
}

// Whether copy_file_range refused these two files as such (not a failure of the copy):
// then the bytes go through a buffer.
bool KernelCopyUnavailable(int error) {
  // These errors mean the kernel cannot copy between these particular files, so the copy falls
  // back to a buffer; any other errno fails the copy.
  return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

}  // namespace

Status PastTheEnd() {
  return Status::Damaged("数据超出文件末尾，文件可能已损坏");
}

Status ByteSink::WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) {
  std::string slice;
  for (uint64_t done = 0; done < length; done += slice.size()) {
    slice.resize(std::min(kCopySlice, length - done));
    if (Status status = ReadSlice(in, offset + done, slice); !status.ok()) {
      return status;
    }
    if (Status status = Write(slice); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

Status CopyFileBytes(const PosixFile& in, uint64_t in_offset, PosixFile& out, uint64_t out_offset,
                     uint64_t length) {
  auto in_at = static_cast<off_t>(in_offset);
  auto out_at = static_cast<off_t>(out_offset);
  uint64_t done = 0;
  while (done < length) {
    // copy_file_range is given offset pointers, so it advances in_at and out_at itself and leaves
    // the descriptors' own offsets alone.
    const ssize_t n = RetryOnInterrupt(
        [&] { return copy_file_range(in.fd(), &in_at, out.fd(), &out_at, length - done, 0); });
    if (n > 0) {
      done += static_cast<uint64_t>(n);
      continue;
    }
    if (n == 0) {
      // Zero bytes copied before `length` is reached means the input ended early.
      return PastTheEnd();
    }
    if (!KernelCopyUnavailable(errno)) {
      return SystemError("复制文件数据出错", out.path(), errno);
    }
    // in_at and out_at already stand past whatever the kernel copied, so the buffered loop resumes
    // there: of 3 MiB with 1 MiB already copied, it moves the last 2 MiB in two slices.
    break;
  }
  // No kernel copy between these files: the rest goes through a buffer.
  std::string slice;
  for (; done < length; done += slice.size()) {
    slice.resize(std::min(kCopySlice, length - done));
    if (Status status = ReadSlice(in, static_cast<uint64_t>(in_at), slice); !status.ok()) {
      return status;
    }
    if (Status status = out.WriteAt(static_cast<uint64_t>(out_at), slice); !status.ok()) {
      return status;
    }
    in_at += static_cast<off_t>(slice.size());
    out_at += static_cast<off_t>(slice.size());
  }
  return Status::Ok();
}

Status CopyBytes(const ByteSource& source, uint64_t offset, uint64_t length, ByteSink& out) {
  // Only a FileRegion itself takes the kernel path; a SubSource over one is read through ReadAt in
  // slices.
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
  Result<PosixFile> file =
      PosixFile::Open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644, "无法创建文件");
  if (!file.ok()) {
    return file.status();
  }
  return FileSink(std::move(*file));
}

Status WriteScratchFile(const std::filesystem::path& path, std::string_view bytes) {
  Result<FileSink> file = FileSink::Create(path);
  if (!file.ok()) {
    return file.status();
  }
  if (Status status = file->Write(bytes); !status.ok()) {
    return status;
  }
  return file->Close();
}

FileSink::FileSink(FileSink&& other) noexcept
    : file_(std::move(other.file_)), written_(other.written_) {
}

FileSink::~FileSink() = default;

Status FileSink::Write(std::string_view bytes) {
  if (!file_.is_open()) {
    return Status::Error("文件已关闭: " + file_.path().string());
  }
  if (Status status = file_.Write(bytes); !status.ok()) {
    return status;
  }
  written_ += bytes.size();
  return Status::Ok();
}

Status FileSink::WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) {
  if (!file_.is_open()) {
    return Status::Error("文件已关闭: " + file_.path().string());
  }
  if (Status status = CopyFileBytes(in, offset, file_, written_, length); !status.ok()) {
    return status;
  }
  // The kernel copy wrote at written_ without moving the descriptor, so the count is advanced by
  // hand.
  written_ += length;
  // Later writes continue at the end of what was copied.
  return file_.Seek(written_);
}

Status FileSink::Patch(uint64_t offset, std::string_view bytes) {
  // Only bytes already written can be patched; the comparison avoids adding offset and size, so
  // large values cannot wrap.
  if (!file_.is_open() || offset > written_ || bytes.size() > written_ - offset) {
    return Status::InvalidArgument("文件写入位置无效: " + file_.path().string());
  }
  return file_.WriteAt(offset, bytes);
}

Status FileSink::Close() {
  return file_.Close();
}

Status ReplacingSink::WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) {
  // Flushing first puts the bytes handed to Write into the file, so the kernel copy at position()
  // lands after them; Skip then moves the position past the copied bytes.
  if (Status status = file_.Flush(); !status.ok()) {
    return status;
  }
  if (Status status = CopyFileBytes(in, offset, file_.file(), file_.position(), length);
      !status.ok()) {
    return status;
  }
  return file_.Skip(length);
}

Status StringSink::Patch(uint64_t offset, std::string_view bytes) {
  if (offset > data_.size() || bytes.size() > data_.size() - offset) {
    return Status::InvalidArgument("写入位置无效");
  }
  // Replacing equal lengths keeps the string's size, so position() does not change.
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
  Result<PosixFile> file = PosixFile::Open(path, O_RDONLY);
  if (!file.ok()) {
    if (file.status().IsNotFound()) {
      // A missing file is reported as NotFound with kDataFileDeletedMessage instead of the
      // system's message.
      return Status::NotFound(std::string(kDataFileDeletedMessage));
    }
    return file.status();
  }
  Result<struct stat> info = file->Stat();
  if (!info.ok()) {
    return info.status();
  }
  const auto file_size = static_cast<uint64_t>(info->st_size);
  // A 100-byte file opened at begin 80 for 50 bytes yields a 20-byte region; at begin 120 it
  // yields an empty one.
  const uint64_t available = begin < file_size ? file_size - begin : 0;
  return FileRegion(std::move(*file), begin, std::min(length, available));
}

Result<FileRegion> FileRegion::Open(const std::filesystem::path& path) {
  // Open clamps UINT64_MAX to the file's size.
  return Open(path, 0, UINT64_MAX);
}

Status FileRegion::CopyTo(uint64_t offset, uint64_t length, ByteSink& out) const {
  // Bounds are checked without adding, so huge values cannot wrap: with length_ 10, offset 8 and
  // length 3, the check fails since 3 > 2.
  if (offset > length_ || length > length_ - offset) {
    return PastTheEnd();
  }
  return out.WriteFromFile(file_, begin_ + offset, length);
}

Status FileRegion::ReadAt(uint64_t offset, uint64_t length, std::string* out) const {
  if (offset > length_ || length > length_ - offset) {
    return PastTheEnd();
  }
  out->resize(length);
  Result<size_t> got = file_.ReadAt(begin_ + offset, out->data(), length);
  if (!got.ok()) {
    return got.status();
  }
  return *got == length ? Status::Ok() : PastTheEnd();  // short: the file shrank under us
}

}  // namespace mz
