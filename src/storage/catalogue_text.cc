/*
 * Hands out the catalogue text one line per call, as a tab depth and a name viewing the original
 * text, with trailing CR removed and depth clamped.
 */
#include "storage/catalogue_text.h"

namespace mz {

bool CatalogueTextReader::Next(uint32_t* depth, std::string_view* name) {
  if (rest_.empty()) {
    return false;
  }
  const size_t end = rest_.find('\n');
  std::string_view line = rest_.substr(0, end);
  rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  uint32_t tabs = 0;
  while (tabs < line.size() && line[tabs] == '\t') {
    ++tabs;
  }
  line.remove_prefix(tabs);
  if (first_) {
    tabs = 0;
    first_ = false;
  } else if (tabs > previous_depth_ + 1) {
    // Example: after a line at depth 1, a line with four tabs is given depth 2.
    tabs = previous_depth_ + 1;
  }
  previous_depth_ = tabs;
  *depth = tabs;
  *name = line;
  return true;
}

}  // namespace mz
