// A data store: one append-only file of the working folder.
//
// While a book is open its changed data is appended to a store, never overwritten.
// A store item is a 4-byte zero word followed by the item's bytes (a compressed block,
// a chunked block or a folder pack). An entry record refers to an item by the 1-based
// position of its zero word and the length of what follows the word. Positions are
// 32-bit fields in the records, so a store never grows past 2^31 - 1 bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "storage/byte_io.h"

namespace mz {

// Where an item lies in a store, as an entry record stores it.
struct StoreItemRef {
  uint32_t pos = 0;     // 1-based position of the item's zero word
  uint32_t length = 0;  // bytes after the zero word
};

// The largest size a store (and the data a book manages) may reach.
inline constexpr uint64_t kMaxManagedBytes = 0x7FFFFFFF;

// The refusal when an append would pass kMaxManagedBytes.
inline constexpr std::string_view kTooLargeMessage = "管理的文件不能超过2G，请另建一mzs文件使用！";
// The failure of a store or book that would pass the size limit (IsTooLarge()).
inline Status StoreTooLarge(int step = 0) {
  return Status::TooLarge(std::string(kTooLargeMessage), step);
}

// Appends items to the end of a store, each in as many writes as needed (a file
// streamed chunk by chunk). Every write that would take the store past
// kMaxManagedBytes is refused: Status::TooLarge with kTooLargeMessage. An item is kept by Commit;
// the destructor cuts the store back to the end of the last committed item, so a failure anywhere
// in between leaves the store a sequence of whole items. After a Commit, NextItem starts another
// item on the same open file.
class StoreItemWriter final : public ByteSink {
 public:
  static Result<StoreItemWriter> Open(const std::filesystem::path& store);
  StoreItemWriter(StoreItemWriter&& other) noexcept;
  StoreItemWriter& operator=(StoreItemWriter&&) = delete;
  ~StoreItemWriter() override;

  // The 0-based offset of the item's first byte: the store's size before it.
  uint64_t offset() const { return start_; }

  Status Write(std::string_view bytes) override;
  Status WriteFromFile(const PosixFile& in, uint64_t offset, uint64_t length) override;
  uint64_t position() const override { return written_; }
  Status Patch(uint64_t offset, std::string_view bytes) override;

  // Keeps the item.
  Status Commit();
  // Starts a new item after the committed one.
  void NextItem();

 private:
  StoreItemWriter(PosixFile file, uint64_t start) : file_(std::move(file)), start_(start) {}
  Status Closed() const;

  PosixFile file_;
  uint64_t start_ = 0;
  uint64_t written_ = 0;
  bool committed_ = false;
};

class DataStore {
 public:
  explicit DataStore(std::filesystem::path path) : path_(std::move(path)) {}

  const std::filesystem::path& path() const { return path_; }

  // Appends a store item (zero word + bytes) and returns where it lies. Refused
  // (TooLarge, kTooLargeMessage), the store unchanged, when the store would pass kMaxManagedBytes.
  Result<StoreItemRef> AppendItem(std::string_view bytes) const;

  // Appends bytes as they are (attachment heads and files, attachment tables) and
  // returns the 0-based offset of their first byte. Same size limit.
  Result<uint64_t> AppendRaw(std::string_view bytes) const;

  // The `length` bytes of the item whose zero word is at 1-based position `pos`.
  Result<std::string> ReadItem(StoreItemRef item) const;

  // `length` bytes from 0-based `offset`. A range past the end of the store is an
  // error, never a short result.
  Result<std::string> ReadRaw(uint64_t offset, uint64_t length) const;

  Result<uint64_t> Size() const;

  // Empties the store (creating it when missing).
  Status Truncate() const;

 private:
  std::filesystem::path path_;
};

}  // namespace mz
