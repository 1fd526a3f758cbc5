#include "documents/page_charset.h"

#include "base/ascii.h"

namespace mz {
namespace {

bool IsCharsetNameCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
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
  const std::string head = AsciiLower(page.substr(0, 4096));
  const size_t at = head.find("charset");
  if (at == std::string::npos) {
    return {};
  }
  size_t begin = at + 7;
  while (begin < head.size() &&
         (head[begin] == ' ' || head[begin] == '=' || head[begin] == '"' || head[begin] == '\'')) {
    ++begin;
  }
  size_t end = begin;
  while (end < head.size() && IsCharsetNameCharacter(head[end])) {
    ++end;
  }
  return head.substr(begin, end - begin);
}

std::string ParsingCharset(std::string_view declared) {
  const std::string lower = AsciiLower(declared);
  if (lower.empty() || lower == "gb2312" || lower == "gbk" || lower == "x-gbk") {
    return "GB18030";
  }
  return std::string(declared);
}

}  // namespace mz
