// A ZIP archive written with libzip: the container of an EPUB book.
//
// Files are added by path and read only when the archive is closed, one after the
// other, so an archive of many large files never holds them in memory. Entries keep
// the order they were added in; an entry added with kStored is not compressed (the
// EPUB "mimetype" entry must be the first one, stored, with no extra fields).
#pragma once

#include <zip.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

class ZipWriter {
 public:
  enum class Compression { kStored, kDeflated };

  // A new archive at `path` (which must not exist yet).
  static Result<ZipWriter> Create(const std::filesystem::path& path);
  ZipWriter(ZipWriter&& other) noexcept : archive_(other.archive_) { other.archive_ = nullptr; }
  ZipWriter& operator=(ZipWriter&&) = delete;
  ~ZipWriter();

  // `name` ('/'-separated, UTF-8) holding `bytes` (copied).
  Status AddBytes(std::string_view name, std::string_view bytes, Compression compression);
  // `name` holding the file at `file`, read when the archive is closed.
  Status AddFile(std::string_view name, const std::filesystem::path& file,
                 Compression compression = Compression::kDeflated);
  // Writes the archive. REQUIRES: called once; nothing is added afterwards.
  Status Close();

 private:
  explicit ZipWriter(zip_t* archive) : archive_(archive) {}
  Status Added(zip_int64_t index, std::string_view name, Compression compression);

  zip_t* archive_;
};

}  // namespace mz
