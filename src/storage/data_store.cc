/*
 * Appends items to a store file and reads them back. StoreItemWriter opens the store without
 * truncating it and takes its current size as the item's start. It writes at that start plus what
 * it has already written, and on destruction cuts the file back to the start unless Commit was
 * called. Each DataStore method opens the file for that one call only.
 */
#include "storage/data_store.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <utility>

namespace mz {
namespace {

}  // namespace

Result<StoreItemWriter> StoreItemWriter::Open(const std::filesystem::path& store) {
  // Not O_APPEND: Patch must be able to write inside what was appended.
  Result<PosixFile> file = PosixFile::Open(store, O_WRONLY | O_CREAT, 0600, "无法打开数据文件");
  if (!file.ok()) {
    return file.status();
  }
  Result<struct stat> info = file->Stat();
  if (!info.ok()) {
    return info.status();
  }
  // st_size becomes start_, so the item begins at the store's current end.
  return StoreItemWriter(std::move(*file), static_cast<uint64_t>(info->st_size));
}

StoreItemWriter::StoreItemWriter(StoreItemWriter&& other) noexcept
    : file_(std::move(other.file_)),
      start_(other.start_),
      written_(other.written_),
      committed_(other.committed_) {
}

StoreItemWriter::~StoreItemWriter() {
  // Only an uncommitted item is cut away. A failed cut is only reported on stderr, since a
  // destructor cannot return a Status.
  if (file_.is_open() && !committed_ && !file_.Truncate(start_).ok()) {
    std::fprintf(stderr, "mzcore: cannot cut back %s\n", file_.path().c_str());
  }
}

Status StoreItemWriter::Closed() const {
  return Status::Error("数据文件已关闭: " + file_.path().string());
}

Status StoreItemWriter::Write(std::string_view bytes) {
  if (!file_.is_open() || committed_) {
    return Closed();
  }
  // Checked before writing, so a refused write leaves the file untouched: a store at 0x7FFFFFF0
  // refuses a 32-byte write.
  if (start_ + written_ + bytes.size() > kMaxManagedBytes) {
    return StoreTooLarge();
  }
  if (Status status = file_.WriteAt(start_ + written_, bytes); !status.ok()) {
    return status;
  }
  written_ += bytes.size();
  return Status::Ok();
}

Status StoreItemWriter::WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) {
  if (!file_.is_open() || committed_) {
    return Closed();
  }
  if (start_ + written_ + length > kMaxManagedBytes) {
    return StoreTooLarge();
  }
  if (Status status = CopyFileBytes(in, offset, file_, start_ + written_, length); !status.ok()) {
    return status;
  }
  written_ += length;
  return Status::Ok();
}

Status StoreItemWriter::Patch(uint64_t offset, std::string_view bytes) {
  // The offset is relative to the item and only bytes already written can be patched. The
  // subtraction form keeps the check from overflowing.
  if (!file_.is_open() || committed_ || offset > written_ || bytes.size() > written_ - offset) {
    return Status::InvalidArgument("文件写入位置无效: " + file_.path().string());
  }
  return file_.WriteAt(start_ + offset, bytes);
}

Status StoreItemWriter::Commit() {
  if (!file_.is_open()) {
    return Closed();
  }
  // Committing stops the destructor's cut and refuses further writes until NextItem.
  committed_ = true;
  return Status::Ok();
}

void StoreItemWriter::NextItem() {
  // Without a Commit this does nothing, so later writes extend the same uncommitted item.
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
  // Example: in a 100-byte store, "abc" is written as 7 bytes at offset 100, giving pos 101 and
  // length 3. ReadItem then reads 3 bytes from 101 - 1 + 4 = 104.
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
    return Status::InvalidArgument("数据位置无效（0）");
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
    return Status::Damaged(read.message() + ": " + path_.string());
  }
  return bytes;
}

Result<uint64_t> DataStore::Size() const {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    // A missing store counts as empty.
    if (errno == ENOENT) {
      return uint64_t{0};
    }
    return SystemError("无法读取数据文件", path_, errno);
  }
  return static_cast<uint64_t>(info.st_size);
}

Status DataStore::Truncate() const {
  Result<PosixFile> file =
      PosixFile::Open(path_, O_WRONLY | O_CREAT | O_TRUNC, 0600, "无法清空数据文件");
  if (!file.ok()) {
    return file.status();
  }
  return file->Close();
}

}  // namespace mz
