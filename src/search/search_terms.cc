#include "search/search_terms.h"

#include <algorithm>

#include "base/gbk.h"
#include "search/pinyin_initials.h"

namespace mz {
namespace {

constexpr std::string_view kFullWidthPlus = "\xA3\xAB";  // ＋

bool IsLead(uint8_t byte) {
  return gbk::IsLeadByte(byte);
}

// The length of the character at `position`.
size_t CharacterLength(std::string_view text, size_t position) {
  return IsLead(static_cast<uint8_t>(text[position])) && position + 1 < text.size() ? 2 : 1;
}

// The rows of GBK whose letters have cases, and the distance from a small letter to its
// capital: full-width Latin (row 0xA3), Greek (0xA6) and Cyrillic (0xA7).
bool FoldDoubleByte(uint8_t lead, uint8_t& trail) {
  if (lead == 0xA3 && trail >= 0xE1 && trail <= 0xFA) {
    trail -= 0x20;
  } else if (lead == 0xA6 && trail >= 0xC1 && trail <= 0xD8) {
    trail -= 0x20;
  } else if (lead == 0xA7 && trail >= 0xD1 && trail <= 0xF1) {
    trail -= 0x30;
  } else {
    return false;
  }
  return true;
}

bool HasCasedLetter(std::string_view gbk) {
  for (size_t i = 0; i < gbk.size(); i += CharacterLength(gbk, i)) {
    const auto byte = static_cast<uint8_t>(gbk[i]);
    if (CharacterLength(gbk, i) == 1) {
      if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) {
        return true;
      }
    } else if (byte == 0xA3 || byte == 0xA6 || byte == 0xA7) {
      return true;
    }
  }
  return false;
}

// The positions where the keyword is cut: every separator not at the start and not
// right after another separator.
std::string_view SeparatorOf(std::string_view keyword) {
  if (keyword.find('+') != std::string_view::npos) {
    return "+";
  }
  return FindAtBoundary(keyword, kFullWidthPlus) != std::string_view::npos ? kFullWidthPlus
                                                                           : std::string_view();
}

bool SeparatorAt(std::string_view keyword, size_t position, std::string_view separator) {
  return keyword.substr(position, separator.size()) == separator;
}

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

}  // namespace

std::string FoldForSearch(std::string_view gbk) {
  std::string folded(gbk);
  for (size_t i = 0; i < folded.size();) {
    const auto byte = static_cast<uint8_t>(folded[i]);
    if (byte < 0x80) {
      if (byte >= 'a' && byte <= 'z') {
        folded[i] = static_cast<char>(byte - 0x20);
      }
      ++i;
      continue;
    }
    if (IsLead(byte) && i + 1 < folded.size()) {
      auto trail = static_cast<uint8_t>(folded[i + 1]);
      if (FoldDoubleByte(byte, trail)) {
        folded[i + 1] = static_cast<char>(trail);
      }
      i += 2;
    } else {
      ++i;
    }
  }
  return folded;
}

std::vector<std::string> SplitSearchTerms(std::string_view keyword_in, bool plus_splits) {
  const std::string keyword = FoldForSearch(Trimmed(keyword_in));
  std::vector<std::string> terms;
  if (keyword.empty()) {
    return terms;
  }
  const std::string_view separator = plus_splits ? SeparatorOf(keyword) : std::string_view();
  if (separator.empty()) {
    terms.push_back(keyword);
    return terms;
  }
  const std::string_view text = keyword;
  size_t term_start = 0;
  size_t position = 0;
  while (SeparatorAt(text, position, separator)) {
    position += separator.size();  // leading pluses belong to the first term
  }
  while (true) {
    if (terms.size() + 1 == kMaxSearchTerms) {
      terms.emplace_back(text.substr(term_start));
      break;
    }
    // The next separator on a character boundary at or after `position`.
    size_t cut = std::string_view::npos;
    for (size_t i = position; i < text.size(); i += CharacterLength(text, i)) {
      if (SeparatorAt(text, i, separator)) {
        cut = i;
        break;
      }
    }
    if (cut == std::string_view::npos) {
      terms.emplace_back(text.substr(term_start));
      break;
    }
    size_t after = cut + separator.size();
    if (after == text.size()) {
      terms.emplace_back(text.substr(term_start));  // a separator at the very end stays
      break;
    }
    std::string term(text.substr(term_start, cut - term_start));
    while (SeparatorAt(text, after, separator)) {
      term += separator;  // pluses right after the separator stay in this term
      after += separator.size();
    }
    terms.push_back(std::move(term));
    if (after == text.size()) {
      break;
    }
    term_start = after;
    position = after;
  }
  return terms;
}

bool QualifiesForPinyin(std::string_view keyword) {
  if (keyword.empty()) {
    return false;
  }
  for (char c : keyword) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 48 || byte > 123) {
      return false;
    }
  }
  return true;
}

bool IsChineseKeyword(std::string_view keyword) {
  for (char c : keyword) {
    if (static_cast<uint8_t>(c) > 128) {
      return true;
    }
  }
  return false;
}

size_t FindAtBoundary(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) {
    return 0;
  }
  // Candidates come from a plain byte search; a candidate counts only when the walk by
  // characters lands on it. The walk resumes where it stopped, so the whole search
  // stays linear.
  size_t walked = 0;
  for (size_t candidate = haystack.find(needle); candidate != std::string_view::npos;
       candidate = haystack.find(needle, candidate + 1)) {
    while (walked < candidate) {
      walked += CharacterLength(haystack, walked);
    }
    if (walked == candidate) {
      return candidate;
    }
  }
  return std::string_view::npos;
}

KeywordMatcher::KeywordMatcher(std::string_view keyword, bool plus_splits, bool pinyin,
                               TermJoin join)
    : keyword_(FoldForSearch(Trimmed(keyword))),
      terms_(SplitSearchTerms(keyword, plus_splits)),
      pinyin_(pinyin && QualifiesForPinyin(keyword_)),
      join_(join) {
  for (const std::string& term : terms_) {
    needs_folding_ = needs_folding_ || HasCasedLetter(term);
  }
}

bool KeywordMatcher::ContainsTerms(std::string_view folded) const {
  const auto occurs = [folded](const std::string& term) {
    return FindAtBoundary(folded, term) != std::string_view::npos;
  };
  return join_ == TermJoin::kAll ? std::all_of(terms_.begin(), terms_.end(), occurs)
                                 : std::any_of(terms_.begin(), terms_.end(), occurs);
}

bool KeywordMatcher::PinyinMatches(std::string_view text) const {
  if (!pinyin_) {
    return false;
  }
  // Initials are single bytes only, so a plain search finds them; one buffer per
  // thread keeps a search over many names free of allocations.
  thread_local std::string initials;
  initials.clear();
  pinyin::AppendInitials(text, &initials);
  for (char& c : initials) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return initials.find(keyword_) != std::string::npos;
}

bool KeywordMatcher::Matches(std::string_view text) const {
  if (text.empty() || terms_.empty()) {
    return false;
  }
  if (!needs_folding_) {
    return ContainsTerms(text) || PinyinMatches(text);
  }
  return ContainsTerms(FoldForSearch(text)) || PinyinMatches(text);
}

size_t KeywordMatcher::FirstTermOffset(std::string_view text) const {
  if (terms_.empty()) {
    return std::string_view::npos;
  }
  const std::string folded = FoldForSearch(text);
  size_t found = std::string_view::npos;
  for (const std::string& term : terms_) {
    found = FindAtBoundary(folded, term);
    if (found != std::string_view::npos || join_ == TermJoin::kAll) {
      break;  // all terms: the first one marks the match
    }
  }
  if (found != std::string_view::npos || !pinyin_) {
    return found;
  }
  // Initials keep one byte per single-byte character and one per double-byte one.
  const std::string initials = FoldForSearch(pinyin::Initials(text));
  const size_t at = initials.find(keyword_);
  if (at == std::string::npos) {
    return std::string_view::npos;
  }
  size_t offset = 0;
  for (size_t i = 0; i < at && offset < text.size(); ++i) {
    offset += static_cast<uint8_t>(text[offset]) >= 0x80 ? 2 : 1;  // as Initials walks
  }
  return std::min(offset, text.size());
}

}  // namespace mz
