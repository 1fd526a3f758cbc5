// Reading the header of a saved book file, and changing it as another program might:
// the header rewritten with both checksums stamped again, so that the book still opens.
#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "storage/book_format.h"
#include "support/temp_dir.h"

namespace mz::testing {

// The header of the book at the start of `path`, as it is on disk.
inline BookHeader ReadBookHeader(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path);
  return BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), kBookHeaderSize));
}

// Rewrites the header of the book at the start of `path` through `change` and stamps
// the header and file checksums again.
inline Status RewriteBookHeader(const std::filesystem::path& path,
                                const std::function<void(BookHeader&)>& change) {
  std::string bytes = ReadFileBytes(path);
  BookHeader header = ReadBookHeader(path);
  change(header);
  StampHeaderChecksum(header);
  std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
  WriteFileBytes(path, bytes);
  return StampFileChecksum(path, 0, header);
}

}  // namespace mz::testing
