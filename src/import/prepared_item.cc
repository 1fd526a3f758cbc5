/*
 * Buffers an item's bytes in memory until a write would push them past memory_limit, then moves
 * them into a scratch file and keeps writing there. Write and Patch may be mixed while the item is
 * built; AppendTo then copies the whole item into one store item and closes the spill sink. The
 * destructor removes the scratch file if one was made.
 */
#include "import/prepared_item.h"

#include <fcntl.h>

#include <system_error>

#include "storage/data_store.h"

namespace mz {

PreparedItem::PreparedItem(std::filesystem::path spill_file, uint64_t memory_limit)
    : spill_path_(std::move(spill_file)), memory_limit_(memory_limit) {
}

PreparedItem::~PreparedItem() {
  // Closes the sink before removing the file it writes.
  spill_.reset();
  if (spill_created_) {
    std::error_code ignored;
    std::filesystem::remove(spill_path_, ignored);
  }
}

Status PreparedItem::Spill() {
  std::error_code missing;
  std::filesystem::create_directories(spill_path_.parent_path(), missing);
  Result<FileSink> file = FileSink::Create(spill_path_);
  if (!file.ok()) {
    return file.status();
  }
  spill_.emplace(std::move(*file));
  spill_created_ = true;
  Status written = spill_->Write(memory_);
  // Swapping with an empty string frees the buffer's capacity, not only its contents.
  std::string().swap(memory_);
  return written;
}

Status PreparedItem::Write(std::string_view bytes) {
  // Spills before the write that would cross the limit: limit 100, 90 held, 20 arriving spills
  // first.
  if (!spill_ && memory_.size() + bytes.size() > memory_limit_) {
    if (Status status = Spill(); !status.ok()) {
      return status;
    }
  }
  Status status = spill_ ? spill_->Write(bytes) : (memory_.append(bytes), Status::Ok());
  if (status.ok()) {
    written_ += bytes.size();
  }
  return status;
}

Status PreparedItem::Patch(uint64_t offset, std::string_view bytes) {
  // Written as a subtraction so offset plus size cannot overflow: with 10 written, offset 8 and 3
  // bytes is refused.
  if (offset > written_ || bytes.size() > written_ - offset) {
    return Status::InvalidArgument("文件写入位置无效: " + spill_path_.string());
  }
  if (spill_) {
    return spill_->Patch(offset, bytes);
  }
  memory_.replace(offset, bytes.size(), bytes);
  return Status::Ok();
}

Result<uint64_t> PreparedItem::AppendTo(const std::filesystem::path& store) {
  Result<StoreItemWriter> item = StoreItemWriter::Open(store);
  if (!item.ok()) {
    return item.status();
  }
  if (spill_created_) {
    // A created but closed spill means an earlier AppendTo already used the item.
    if (!spill_) {
      return Status::Error("数据已写入: " + spill_path_.string());
    }
    if (Status closed = spill_->Close(); !closed.ok()) {
      return closed;
    }
    spill_.reset();
    Result<PosixFile> in = PosixFile::Open(spill_path_, O_RDONLY);
    if (!in.ok()) {
      return in.status();
    }
    if (Status status = item->WriteFromFile(*in, 0, written_); !status.ok()) {
      return status;
    }
  } else if (Status status = item->Write(memory_); !status.ok()) {
    return status;
  }
  if (Status status = item->Commit(); !status.ok()) {
    return status;
  }
  return item->offset();
}

}  // namespace mz
