#include "search/summary_index.h"

#include <system_error>

#include "base/atomic_file.h"
#include "search/search_terms.h"

namespace mz {

namespace fs = std::filesystem;

fs::path SummaryIndexPath(const fs::path& book) {
  return fs::path(book.string() + ".files") / kSummaryIndexName;
}

std::string SummaryIndexLine(std::string_view summary) {
  std::string line;
  for (char c : FoldForSearch(summary)) {
    if (c != '\r' && c != '\n') {
      line += c;
    }
  }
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
  size_t start = 0;
  while (start < text->size()) {
    size_t end = text->find('\n', start);
    if (end == std::string::npos) {
      end = text->size();
    }
    std::string line = text->substr(start, end - start);
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    if (!line.empty() && line.back() == ' ') {
      line.pop_back();
    }
    summaries.push_back(std::move(line));
    start = end + 1;
  }
  return summaries;
}

}  // namespace mz
