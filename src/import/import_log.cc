/*
 * Records import problems as lines prefixed with their path, counting every one, appending each to
 * the log file when one is set and keeping the first kKeptLines for Summary.
 */
#include "import/import_log.h"

#include <fstream>

#include "base/clock.h"
#include "base/gbk.h"

namespace mz {

void ImportLog::Add(const std::filesystem::path& path, std::string_view utf8_text) {
  std::string line = path.string();
  line += ": ";
  line += utf8_text;
  ++count_;
  if (!file_.empty()) {
    // When the line cannot be converted to the local encoding, the UTF-8 line is written as it is;
    // the file is opened for each line.
    const Result<std::string> local = local_text::FromUtf8(line);
    std::ofstream out(file_, std::ios::app | std::ios::binary);
    out << FormatDateTime(LocalTime::Now()) << ' ' << (local.ok() ? *local : line) << "\r\n";
  }
  if (lines_.size() < kKeptLines) {
    lines_.push_back(std::move(line));
  }
}

std::string ImportLog::Summary() const {
  if (count_ == 0) {
    return {};
  }
  std::string text = "导入时有 " + std::to_string(count_) + " 个问题：\n";
  for (const std::string& line : lines_) {
    text += line + "\n";
  }
  // Lines past kKeptLines are only counted; e.g. 250 problems show 200 lines and a remainder of
  // 50.
  if (count_ > lines_.size()) {
    text += "……另有 " + std::to_string(count_ - lines_.size()) + " 个\n";
  }
  if (!file_.empty()) {
    text += "详见导入日志 " + file_.string();
  }
  return text;
}

}  // namespace mz
