// What the search takes from the settings record, and where the web search goes.
#include "app/search_settings.h"

#include <gtest/gtest.h>

#include <functional>

#include "support/gbk_text.h"

namespace mz {
namespace {

namespace s = settings;
using testing::Gbk;

// Reading the default record gives these values for a first start.
TEST(SearchSettingsTest, FirstStartDefaults) {
  const SearchSettings search = SearchSettingsFromRecord(SettingsRecord::Defaults());
  EXPECT_TRUE(search.plus_splits);
  EXPECT_FALSE(search.pinyin_by_default);
  EXPECT_FALSE(search.content_by_default);
  EXPECT_FALSE(search.hide_content_choice);
  EXPECT_FALSE(search.hide_pinyin_choice);
  EXPECT_FALSE(search.browse_filter_box);
  EXPECT_FALSE(search.show_sort);
  EXPECT_TRUE(search.web_search);  // the record's 0 means on
  EXPECT_EQ(search.view, SearchResultView::kSingleList);
  EXPECT_EQ(search.hit_background, (RgbColour{0x0A, 0x24, 0x6A}));
  EXPECT_EQ(search.hit_text, (RgbColour{0xFF, 0x00, 0x00}));
}

// Each setting from its own byte: setting it changes that field and no other.
TEST(SearchSettingsTest, EachSwitchComesFromItsOffset) {
  struct Case {
    const char* name;
    size_t offset;
    std::function<bool(const SearchSettings&)> changed;
  };
  const Case cases[] = {
      {"30 no plus", s::kSearchNoPlus, [](const SearchSettings& x) { return !x.plus_splits; }},
      {"34.2 pinyin", s::kPinyinSearchDefault,
       [](const SearchSettings& x) { return x.pinyin_by_default; }},
      {"43 content", s::kFullTextSearchDefault,
       [](const SearchSettings& x) { return x.content_by_default; }},
      {"17 no content", s::kHideContentSearchOption,
       [](const SearchSettings& x) { return x.hide_content_choice; }},
      {"21 no pinyin", s::kHidePinyinOption,
       [](const SearchSettings& x) { return x.hide_pinyin_choice; }},
      {"22 filter box", s::kBrowseSearchBox,
       [](const SearchSettings& x) { return x.browse_filter_box; }},
      {"25 sort", s::kSearchSortOptions, [](const SearchSettings& x) { return x.show_sort; }},
      {"38 web search off", s::kNetSearchOff,
       [](const SearchSettings& x) { return !x.web_search; }},
  };
  // Each case sets one switch on fresh defaults. The inner loop then expects only that case's own
  // predicate, matched by address, to report a change. Some predicates are negated because their
  // switch means "no" or "off".
  for (const Case& c : cases) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetSwitch(c.offset, true);
    const SearchSettings search = SearchSettingsFromRecord(record);
    for (const Case& other : cases) {
      EXPECT_EQ(other.changed(search), &other == &c) << c.name << " changed " << other.name;
    }
  }
}

TEST(SearchSettingsTest, ViewAndColours) {
  struct Case {
    uint8_t stored;
    SearchResultView view;
  };
  // Stored values 1 and 9 both give the single list, so any value outside 0 to 2 falls back to it.
  for (const Case c :
       {Case{0, SearchResultView::kTree}, Case{1, SearchResultView::kSingleList},
        Case{2, SearchResultView::kListWithPath}, Case{9, SearchResultView::kSingleList}}) {
    SettingsRecord record = SettingsRecord::Defaults();
    record.SetByte(s::kSearchDisplay, c.stored);
    EXPECT_EQ(SearchSettingsFromRecord(record).view, c.view) << int{c.stored};
  }
  SettingsRecord record = SettingsRecord::Defaults();
  // 0x00FFFF read as 0x00BBGGRR gives RR=FF, GG=FF, BB=00, so the result is {0xFF, 0xFF, 0x00}.
  record.SetInteger(s::kSearchHitBackground, 0x00FFFF);  // yellow as 0x00BBGGRR
  record.SetInteger(s::kSearchHitText, 0);               // not chosen: the default
  const SearchSettings search = SearchSettingsFromRecord(record);
  EXPECT_EQ(search.hit_background, (RgbColour{0xFF, 0xFF, 0x00}));
  EXPECT_EQ(search.hit_text, (RgbColour{0xFF, 0x00, 0x00}));
}

TEST(SearchSettingsTest, WebSearchAddress) {
  struct Case {
    const char* keyword;  // UTF-8, given as GBK
    const char* site;
    const char* address;  // nullptr: no web search
  };
  const Case cases[] = {
      {"www.example.org/a", "", "http://www.example.org/a"},
      {"HTTPS://example.org", "", "HTTPS://example.org"},
      {"see http://x.org", "", "http://see http://x.org"},  // not at the start: prefixed
      {"天地", "", nullptr},                                // no site: no search page
      {"天 地", "https://site.test",
       "https://site.test/search/indexsearch.asp?linkcs=%E5%A4%A9%20%E5%9C%B0&bkid=202406010930"},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> address =
        WebSearchAddress(Gbk(c.keyword), "202406010930.bj", c.site);
    if (c.address == nullptr) {
      EXPECT_FALSE(address.has_value()) << c.keyword;
    } else {
      ASSERT_TRUE(address.has_value()) << c.keyword;
      EXPECT_EQ(*address, c.address);
    }
  }
}

}  // namespace
}  // namespace mz
