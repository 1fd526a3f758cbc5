/*
 * Searches code-point text for a needle, ignoring case. FindInText runs std::search from a start
 * position, comparing characters by ICU simple case folding. FindSession keeps the position just
 * past the last match, so repeated FindNext calls walk through the text and fall back to 0 once
 * nothing more is found.
 */
#include "documents/find_text.h"

#include <unicode/uchar.h>

#include <algorithm>

namespace mz {
namespace {

// Simple case folding keeps one code point per code point, so positions stay valid.
bool SameIgnoringCase(char32_t a, char32_t b) {
  return a == b || u_foldCase(static_cast<UChar32>(a), U_FOLD_CASE_DEFAULT) ==
                       u_foldCase(static_cast<UChar32>(b), U_FOLD_CASE_DEFAULT);
}

}  // namespace

int64_t FindInText(std::u32string_view text, std::u32string_view needle, int64_t start) {
  const auto from = static_cast<size_t>(std::max<int64_t>(start, 0));
  // Returns -1 without searching when the needle is empty, the start is at or past the end, or the
  // needle is longer than the rest of the text.
  if (needle.empty() || from >= text.size() || needle.size() > text.size() - from) {
    return -1;
  }
  const auto hit = std::search(text.begin() + static_cast<std::ptrdiff_t>(from), text.end(),
                               needle.begin(), needle.end(), SameIgnoringCase);
  return hit == text.end() ? -1 : static_cast<int64_t>(hit - text.begin());
}

std::optional<FindSession::Match> FindSession::FindNext(std::u32string_view text,
                                                        std::u32string_view needle) {
  const int64_t found = FindInText(text, needle, position_);
  if (found < 0) {
    position_ = 0;
    return std::nullopt;
  }
  const auto length = static_cast<int64_t>(needle.size());
  // The next search starts after this match, so matches never overlap: in "aaaa" the needle "aa"
  // is found at 0, then at 2.
  position_ = found + length;
  return Match{found, length};
}

}  // namespace mz
