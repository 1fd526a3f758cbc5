// The import log: what an import left out or could not do, one line per problem,
// appended to a file of the user's settings folder (so that it outlives the run) and
// kept for the summary shown when the import ends.
//
// Lines in the file are "yyyy-mm-dd hh:nn:ss «text»", in the settings folder's local
// text encoding (GB18030, GBK for every GBK text). Writing the file is best effort: a
// log that cannot be written never stops an import.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace mz {

// The log's name inside the settings folder.
inline constexpr std::string_view kImportLogName = "mzimportlog.txt";

class ImportLog {
 public:
  // `file` empty: lines are only kept, not written.
  explicit ImportLog(std::filesystem::path file = {}) : file_(std::move(file)) {}

  // A problem with `path` (UTF-8 text).
  void Add(const std::filesystem::path& path, std::string_view utf8_text);

  // The lines of this run, without the time (at most kKeptLines; count() has all).
  const std::vector<std::string>& lines() const { return lines_; }
  size_t count() const { return count_; }
  const std::filesystem::path& file() const { return file_; }

  // The end-of-import summary (UTF-8): the lines kept, "…" and the number left out when
  // there were more, and where the log is. Empty when nothing went wrong.
  std::string Summary() const;

  static constexpr size_t kKeptLines = 200;

 private:
  std::filesystem::path file_;
  std::vector<std::string> lines_;
  size_t count_ = 0;
};

}  // namespace mz
