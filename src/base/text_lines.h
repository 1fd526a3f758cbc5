// The lines of a text held in memory (a file read whole, a stored list).
#pragma once

#include <string_view>
#include <vector>

namespace mz {

// The lines of `text`, each without its LF and a CR before it. A final line break ends
// the last line rather than starting an empty one, so "a\nb\n" and "a\nb" are both two
// lines and an empty text has none. The views point into `text`.
inline std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.push_back(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

}  // namespace mz
