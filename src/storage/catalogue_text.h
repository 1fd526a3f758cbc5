// Reading the catalogue text one line at a time.
//
// The catalogue text holds one line per entry in pre-order: tabs for the depth, the
// name (GBK), CR LF. A depth more than one below the previous line's is taken as one
// below it, so that every line has a parent; the first line is at the top level.
#pragma once

#include <cstdint>
#include <string_view>

namespace mz {

// The lines as views into the text, so that a loader takes each name where it keeps
// it without a list of copies in between. REQUIRES: the text outlives the views.
class CatalogueTextReader {
 public:
  explicit CatalogueTextReader(std::string_view text) : rest_(text) {}
  // The next line's depth and name; false at the end of the text.
  bool Next(uint32_t* depth, std::string_view* name);

 private:
  std::string_view rest_;
  uint32_t previous_depth_ = 0;
  bool first_ = true;
};

}  // namespace mz
