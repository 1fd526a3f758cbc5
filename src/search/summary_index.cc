/*
 * Builds, writes and reads the summary index, one folded line per entry.
 */
#include "search/summary_index.h"

#include <system_error>

#include "base/atomic_file.h"
#include "base/text_lines.h"
#include "search/search_terms.h"

namespace mz {

namespace fs = std::filesystem;

fs::path SummaryIndexPath(const fs::path& book) {
  // The suffix is appended to the whole path, not swapped for the extension: "a.mzs" gives
  // "a.mzs.files/zydata".
  return fs::path(book.string() + ".files") / kSummaryIndexName;
}

std::string SummaryIndexLine(std::string_view summary) {
  std::string line;
  for (char c : FoldForSearch(summary)) {
    if (c != '\r' && c != '\n') {
      line += c;
    }
  }
  // The trailing space keeps even an empty summary a non-empty line, " ".
  line += ' ';
  return line;
}

Status WriteSummaryIndex(const fs::path& file, const std::vector<std::string>& summaries) {
  std::string text;
  for (const std::string& summary : summaries) {
    text += SummaryIndexLine(summary);
    text += "\r\n";
  }
  std::error_code error;
  // An existing folder is not an error.
  fs::create_directories(file.parent_path(), error);
  if (error) {
    return Status::IoError("不能建立文件夹 " + file.parent_path().string() + ": " +
                           error.message());
  }
  return WriteFileAtomically(file, text);
}

Result<std::vector<std::string>> ReadSummaryIndex(const fs::path& file) {
  std::error_code error;
  if (!fs::exists(file, error)) {
    return Status::NotFound("没有摘要索引 " + file.string());
  }
  Result<std::string> text = ReadFile(file);
  if (!text.ok()) {
    return text.status();
  }
  std::vector<std::string> summaries;
  for (std::string_view line : LinesOf(*text)) {
    // Only one space is dropped, so a summary that itself ended in a space keeps it: "AB " is
    // written as "AB  " and reads back as "AB ".
    if (line.ends_with(' ')) {
      line.remove_suffix(1);
    }
    summaries.emplace_back(line);
  }
  return summaries;
}

}  // namespace mz
