// What the search takes from the program-wide settings record: how a keyword is cut,
// which choices the search tab offers and starts with, the colours of marked keywords,
// and what happens when nothing is found. Decoded once so that the search tab and the
// document views hold no offsets.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/settings_record.h"
#include "app/window_settings.h"

namespace mz {

// The result views as the record numbers them ("19.搜索框显示").
enum class SearchResultView { kTree = 0, kSingleList = 1, kListWithPath = 2 };

struct SearchSettings {
  bool plus_splits = true;           // "+" cuts the keyword into terms
  bool pinyin_by_default = false;    // the pinyin tick box starts ticked
  bool content_by_default = false;   // "内容搜索" starts chosen
  bool hide_content_choice = false;  // no "内容搜索" (nor "搜索到一项止")
  bool hide_pinyin_choice = false;   // no pinyin tick box
  bool browse_filter_box = false;    // the filter box above the catalogue in browse mode
  bool show_sort = false;            // the sort box
  bool web_search = true;            // a fruitless search goes to the web search
  SearchResultView view = SearchResultView::kSingleList;
  RgbColour hit_background = ColourFromRecordValue(kDefaultHitBackground);
  RgbColour hit_text = ColourFromRecordValue(kDefaultHitText);

  static constexpr int32_t kDefaultHitBackground = 0x6A240A;
  static constexpr int32_t kDefaultHitText = 0x0000FF;
};

// A colour of 0 in the record takes its default, as reading the record writes it.
SearchSettings SearchSettingsFromRecord(const SettingsRecord& record);

// The site of the web search page; empty: this program has none, and only keywords
// that are addresses themselves go to the web.
inline constexpr std::string_view kWebSearchSite = "";

// Where the web search of `keyword` (GBK, as typed) goes: the keyword itself when it
// holds "http" or "www." (any case), with "http://" in front unless it starts with
// "http"; otherwise the search page of `site` asked for the keyword and the book
// (`book_identity` without its last three characters). None when the keyword is no
// address and `site` is empty. The result is UTF-8 with the keyword percent-encoded
// where it is a query value.
std::optional<std::string> WebSearchAddress(std::string_view keyword,
                                            std::string_view book_identity,
                                            std::string_view site = kWebSearchSite);

}  // namespace mz
