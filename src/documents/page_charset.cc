/*
 * Finds the charset a page declares, from a byte-order mark or else from the first usable
 * "charset=" in the lower-cased head. It also maps the GBK family to GB18030 for the parser.
 */
#include "documents/page_charset.h"

#include <algorithm>

#include "base/ascii.h"

namespace mz {
namespace {

constexpr size_t kLeastHead = 4096;

bool IsCharsetNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' ||
         c == ':';
}

// Where the page's head ends for the search: behind "</head>" (any letter case), at
// least kLeastHead bytes in.
size_t HeadEnd(std::string_view page) {
  constexpr std::string_view kHeadEnd = "</head>";
  const auto found = std::search(page.begin(), page.end(), kHeadEnd.begin(), kHeadEnd.end(),
                                 [](char a, char b) { return AsciiLower(a) == b; });
  // The search stops where "</head>" begins, but never before 4096 bytes, or before the end of a
  // shorter page: a head ending at 300 gives 4096, one ending at 10000 gives 10000.
  const size_t end = found == page.end() ? 0 : static_cast<size_t>(found - page.begin());
  return std::min(page.size(), std::max(end, kLeastHead));
}

}  // namespace

std::string DeclaredCharset(std::string_view page) {
  if (page.starts_with("\xEF\xBB\xBF")) {
    return "UTF-8";
  }
  if (page.starts_with("\xFF\xFE")) {
    return "UTF-16LE";
  }
  if (page.starts_with("\xFE\xFF")) {
    return "UTF-16BE";
  }
  const std::string head = AsciiLower(page.substr(0, HeadEnd(page)));
  for (size_t at = head.find("charset"); at != std::string::npos;
       at = head.find("charset", at + 1)) {
    // 7 is the length of "charset".
    size_t begin = at + 7;
    while (begin < head.size() && head[begin] == ' ') {
      ++begin;
    }
    if (begin == head.size() || head[begin] != '=') {
      continue;  // the word in a title or a script, no declaration
    }
    // Blanks, further '=' and an opening quote are skipped, so charset="utf-8" and charset =
    // 'utf-8' both give "utf-8".
    while (begin < head.size() && (head[begin] == ' ' || head[begin] == '=' || head[begin] == '"' ||
                                   head[begin] == '\'')) {
      ++begin;
    }
    size_t end = begin;
    while (end < head.size() && IsCharsetNameCharacter(head[end])) {
      ++end;
    }
    // An empty name, as in charset="", does not end the search; the next occurrence is tried.
    if (end > begin) {
      return head.substr(begin, end - begin);
    }
  }
  return {};
}

std::string ParsingCharset(std::string_view declared) {
  const std::string lower = AsciiLower(declared);
  if (lower.empty() || lower == "gb2312" || lower == "gbk" || lower == "x-gbk") {
    return "GB18030";
  }
  // Other names are returned as declared, not lower-cased.
  return std::string(declared);
}

}  // namespace mz
