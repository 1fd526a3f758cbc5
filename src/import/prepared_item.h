// A content item encoded away from the content store, to be appended to it later.
//
// Imports encode files on several threads while one writer appends the items to the
// store in the order of the import. An item is built here first: in memory while it is
// small, spilled to a scratch file once it passes memory_limit bytes, so that the
// memory an item holds never exceeds memory_limit whatever the size of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"
#include "storage/byte_io.h"

namespace mz {

class PreparedItem final : public ByteSink {
 public:
  // `spill_file` is created only when the item grows past `memory_limit`; it is removed
  // by the destructor.
  PreparedItem(std::filesystem::path spill_file, uint64_t memory_limit);
  PreparedItem(const PreparedItem&) = delete;
  PreparedItem& operator=(const PreparedItem&) = delete;
  ~PreparedItem() override;

  Status Write(std::string_view bytes) override;
  uint64_t position() const override { return written_; }
  Status Patch(uint64_t offset, std::string_view bytes) override;

  bool spilled() const { return spill_created_; }

  // Appends the whole item to the end of `store` as one store item and returns the
  // item's 0-based offset there. Refused (TooLarge) past kMaxManagedBytes; on any
  // failure the store is as it was. Called once.
  Result<uint64_t> AppendTo(const std::filesystem::path& store);

 private:
  Status Spill();

  std::filesystem::path spill_path_;
  uint64_t memory_limit_;
  std::string memory_;
  std::optional<FileSink> spill_;  // open while the item is being written
  bool spill_created_ = false;
  uint64_t written_ = 0;
};

}  // namespace mz
