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
// the header and file checksums again. A trailer (a copy of the header, its file
// checksum aside, at the end of the file) is rewritten with it.
inline Status RewriteBookHeader(const std::filesystem::path& path,
                                const std::function<void(BookHeader&)>& change) {
  std::string bytes = ReadFileBytes(path);
  BookHeader header = ReadBookHeader(path);
  const auto without_checksum = [](BookHeader copy) {
    copy.set_file_checksum(0);
    return copy;
  };
  const size_t trailer_at = bytes.size() - kBookHeaderSize;
  const bool has_trailer =
      bytes.size() >= 2 * kBookHeaderSize &&
      without_checksum(BookHeader::FromBytes(std::span(
          reinterpret_cast<const uint8_t*>(bytes.data()) + trailer_at, kBookHeaderSize))) ==
          without_checksum(header);
  change(header);
  StampHeaderChecksum(header);
  std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
  if (has_trailer) {
    std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin() + trailer_at);
  }
  WriteFileBytes(path, bytes);
  return StampFileChecksum(path, 0, header);
}

}  // namespace mz::testing
