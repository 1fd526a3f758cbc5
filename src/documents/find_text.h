// Finding text in a document, as the find command of the rich-text view does it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace mz {

// The character position of the first occurrence of `needle` in `text` at or after
// character `start` (a negative start counts as 0), ignoring letter case; -1 when there
// is none. Positions count characters (code points), not bytes.
//
// The whole rest of the text is searched: stepping through fixed windows would miss a
// match that straddles two of them.
int64_t FindInText(std::u32string_view text, std::u32string_view needle, int64_t start);

// The find dialog's "find next": it keeps a current position, which starts at 0, moves
// to the end of each match and goes back to 0 when nothing more is found (the caller then
// shows "查找结束!").
class FindSession {
 public:
  struct Match {
    int64_t position = 0;
    int64_t length = 0;
  };

  std::optional<Match> FindNext(std::u32string_view text, std::u32string_view needle);
  int64_t position() const { return position_; }

 private:
  int64_t position_ = 0;
};

}  // namespace mz
