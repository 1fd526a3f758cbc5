#include "app/index_list.h"

#include "base/ascii.h"
#include "search/pinyin_initials.h"

namespace mz {
namespace {

// The part of a name that lookups compare: without a leading book-title or quotation
// mark, and then without a leading '<' or '"'.
std::string_view ComparedName(std::string_view name) {
  for (std::string_view mark : {std::string_view("\xA1\xB6"), std::string_view("\xA1\xB0")}) {
    if (name.starts_with(mark)) {
      name.remove_prefix(mark.size());
      break;
    }
  }
  if (name.starts_with('<') || name.starts_with('"')) {
    name.remove_prefix(1);
  }
  return name;
}

// Upper-cases ASCII letters only: the bytes of double-byte characters stay as they are.
std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

struct PreparedItem {
  std::string name;
  std::string initials;
};

}  // namespace

std::optional<size_t> LookUpIndexList(std::span<const IndexListItem> items,
                                      std::string_view typed_gbk, bool pinyin) {
  const std::string key = UpperAscii(TrimBlanks(typed_gbk));
  if (key.empty()) {
    return std::nullopt;
  }
  std::vector<PreparedItem> prepared;
  prepared.reserve(items.size());
  for (const IndexListItem& item : items) {
    const std::string_view name = ComparedName(item.name);
    prepared.push_back({UpperAscii(name), pinyin ? UpperAscii(pinyin::Initials(name)) : ""});
  }
  for (size_t length = key.size(); length > 0; --length) {
    const std::string_view prefix = std::string_view(key).substr(0, length);
    for (size_t i = 0; i < prepared.size(); ++i) {
      if (prepared[i].name.starts_with(prefix) ||
          (pinyin && prepared[i].initials.starts_with(prefix))) {
        return i;
      }
    }
  }
  return std::nullopt;
}

}  // namespace mz
