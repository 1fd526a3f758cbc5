/*
 * Decodes the search fields of the settings record into SearchSettings, and builds the address
 * that a web search of a keyword opens.
 */
#include "app/search_settings.h"

#include <cctype>

#include "base/gbk.h"

namespace mz {
namespace {

namespace s = settings;

// A stored 0 means unset and takes the fallback.
RgbColour HitColour(const SettingsRecord& record, size_t offset, int32_t fallback) {
  const int32_t value = record.Integer(offset);
  return ColourFromRecordValue(value == 0 ? fallback : value);
}

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  for (char& c : lowered) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lowered;
}

// Every byte but the unreserved ones of an address as %XX.
std::string QueryValue(std::string_view utf8) {
  // Each byte outside letters, digits and "-_.~" becomes "%" and two upper-case hex digits; a
  // space, for example, becomes "%20".
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

}  // namespace

SearchSettings SearchSettingsFromRecord(const SettingsRecord& record) {
  SearchSettings out;
  // Two fields are stored as "off" switches and are therefore inverted.
  out.plus_splits = !record.Switch(s::kSearchNoPlus);
  out.pinyin_by_default = record.Switch(s::kPinyinSearchDefault);
  out.content_by_default = record.Switch(s::kFullTextSearchDefault);
  out.hide_content_choice = record.Switch(s::kHideContentSearchOption);
  out.hide_pinyin_choice = record.Switch(s::kHidePinyinOption);
  out.browse_filter_box = record.Switch(s::kBrowseSearchBox);
  out.show_sort = record.Switch(s::kSearchSortOptions);
  out.web_search = !record.Switch(s::kNetSearchOff);
  const uint8_t view = record.Byte(s::kSearchDisplay);
  // A view byte above 2 falls back to the single list.
  out.view = view <= 2 ? static_cast<SearchResultView>(view) : SearchResultView::kSingleList;
  out.hit_background =
      HitColour(record, s::kSearchHitBackground, SearchSettings::kDefaultHitBackground);
  out.hit_text = HitColour(record, s::kSearchHitText, SearchSettings::kDefaultHitText);
  return out;
}

std::optional<std::string> WebSearchAddress(std::string_view keyword,
                                            std::string_view book_identity, std::string_view site) {
  const std::string utf8 = gbk::ToUtf8Lossy(keyword);
  const std::string lowered = Lowered(utf8);
  // The test runs on the lower-cased text so case does not matter, but the address returned keeps
  // the keyword as typed.
  if (lowered.find("http") != std::string::npos || lowered.find("www.") != std::string::npos) {
    return lowered.rfind("http", 0) == 0 ? utf8 : "http://" + utf8;
  }
  if (site.empty()) {
    return std::nullopt;
  }
  const std::string_view book =
      book_identity.substr(0, book_identity.size() >= 3 ? book_identity.size() - 3 : 0);
  return std::string(site) + "/search/indexsearch.asp?linkcs=" + QueryValue(utf8) +
         "&bkid=" + QueryValue(book);
}

}  // namespace mz
