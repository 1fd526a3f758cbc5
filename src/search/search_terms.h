// The search keyword: how it is cut into terms, how a text is tested against them and
// when the pinyin initials of a text may stand in for it.
//
// Texts and keywords are GBK. Matching ignores letter case by upper-casing both sides:
// ASCII letters and the full-width Latin, Greek and Cyrillic letters of GBK. A match
// always starts on a character boundary, so the trail byte of one character and the
// lead byte of the next never make a match.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace mz {

// The most terms a keyword is cut into; the last takes the whole rest.
inline constexpr size_t kMaxSearchTerms = 10;

// The keyword upper-cased as search compares it (only letters change).
std::string FoldForSearch(std::string_view gbk);

// The terms of `keyword` (trimmed and upper-cased first). With `plus_splits` the
// keyword is cut at each "+", or, when it has none, at each full-width "＋": pluses at
// the very start belong to the first term, pluses right after a separator stay in the
// term before it, and so does a separator at the very end ("A++" -> "A+", "A+" -> "A+").
// Without `plus_splits` the whole keyword is the one term. An empty keyword gives none.
std::vector<std::string> SplitSearchTerms(std::string_view keyword, bool plus_splits);

// Whether every byte of `keyword` lies in 48..123 (digits, letters and a few signs), so
// that the pinyin initials of a text may match it. The empty keyword does not.
bool QualifiesForPinyin(std::string_view keyword);

// Whether `keyword` holds a byte above 128: a Chinese search.
bool IsChineseKeyword(std::string_view keyword);

// The position of the first occurrence of `needle` in `haystack` starting on a
// character boundary, both already folded; npos when none.
size_t FindAtBoundary(std::string_view haystack, std::string_view needle);

// How the terms of a keyword combine: every term must occur (the usual "+" meaning),
// or any one of them is enough.
enum class TermJoin { kAll, kAny };

// A keyword prepared once for many texts: its folded terms and, when the pinyin tick
// box is on and the keyword qualifies, the folded whole keyword to look for in the
// pinyin initials of a text.
class KeywordMatcher {
 public:
  KeywordMatcher(std::string_view keyword, bool plus_splits, bool pinyin,
                 TermJoin join = TermJoin::kAll);

  const std::vector<std::string>& terms() const { return terms_; }
  // The trimmed, upper-cased keyword.
  const std::string& keyword() const { return keyword_; }
  bool empty() const { return terms_.empty(); }
  bool uses_pinyin() const { return pinyin_; }

  // Every term (with TermJoin::kAny: some term) occurs in `text`; failing that, with
  // pinyin, the initials of `text` contain the whole keyword. An empty text never
  // matches.
  bool Matches(std::string_view text) const;

  // Where the first term occurs in `text` (byte offset), or npos (with TermJoin::kAny:
  // the first term that occurs); the pinyin fallback
  // answers the offset of the character whose initial starts the match.
  size_t FirstTermOffset(std::string_view text) const;

 private:
  bool ContainsTerms(std::string_view folded) const;
  bool PinyinMatches(std::string_view text) const;

  std::string keyword_;
  std::vector<std::string> terms_;
  bool pinyin_ = false;
  TermJoin join_ = TermJoin::kAll;
  // Folding the text can change a match only when a term holds a letter.
  bool needs_folding_ = false;
};

}  // namespace mz
