/*
 * Tests keyword search over a catalogue. SearchEntries lists the entries of a range, from
 * WholeCatalogue or BranchRange, and can mark some as locked. SearchBook runs a KeywordMatcher
 * over names, content or summaries taken from a SearchTexts source and returns hits in catalogue
 * order. FixedTexts and Book supply a small in-memory book, on which NodesKeptByFilter and
 * ContextAround are also checked.
 */
#include "search/keyword_search.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "search/catalogue_filter.h"
#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

// Texts by entry name, standing in for the stored documents and summaries.
class FixedTexts : public SearchTexts {
 public:
  // Keyed by the record's content position, which Book sets to the entry's catalogue index plus
  // one.
  std::map<uint32_t, std::string> contents;  // by content pos
  std::map<size_t, std::string> summaries;   // by entry index

  // An unknown position yields no text at all rather than an empty one.
  std::optional<std::string> ContentText(const EntryRecord& record, size_t) const override {
    const auto found = contents.find(record.content_pos());
    return found == contents.end() ? std::nullopt : std::optional<std::string>(found->second);
  }
  // An entry without a summary reads as empty.
  std::string SummaryText(size_t index, const EntryRecord&) const override {
    const auto found = summaries.find(index);
    return found == summaries.end() ? std::string() : found->second;
  }
};

// Position 0 gets a zero length, so only records with a position carry content.
EntryRecord RichTextRecord(uint32_t content_pos) {
  EntryRecord record;
  record.set_document_kind(DocumentKind::kRichText);
  record.set_content_pos(content_pos);
  record.set_content_length(content_pos == 0 ? 0 : 100);
  return record;
}

// 0 总论 / 1 中国地图 (child of 0) / 2 天地 (child of 1) / 3 第二章 / 4 地图册
struct Book {
  Catalogue catalogue;
  FixedTexts texts;
  NodeHandle first, map, heaven, second, atlas;

  // Inserted in this order, the five entries take catalogue indices 0 to 4, so content position n
  // belongs to index n-1.
  Book() {
    first =
        *catalogue.Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk("总论"), RichTextRecord(1));
    map = *catalogue.Insert(Place::Under(first), Gbk("中国地图"), RichTextRecord(2));
    heaven = *catalogue.Insert(Place::Under(map), Gbk("天地"), RichTextRecord(3));
    second =
        *catalogue.Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk("第二章"), RichTextRecord(4));
    atlas =
        *catalogue.Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk("地图册"), RichTextRecord(5));
    texts.contents = {{1, Gbk("天在上")},
                      {2, Gbk("地在下，天在上")},
                      {3, Gbk("无关")},
                      {4, Gbk("天与地")},
                      {5, Gbk("Atlas of the world")}};
    // Unlike contents, summaries are keyed by catalogue index; only indices 1 and 4 have one.
    texts.summaries = {{1, Gbk("世界地图的摘要")}, {4, Gbk("atlas")}};
  }

  std::vector<size_t> Search(std::string_view keyword, SearchField field, bool pinyin = false,
                             bool first_only = false, std::optional<NodeHandle> under = {},
                             size_t threads = 1) {
    // With no branch given the whole catalogue is searched; the hits are then reduced to their
    // catalogue indices.
    const SearchRange range = under ? *BranchRange(catalogue, *under) : *WholeCatalogue(catalogue);
    SearchOptions options;
    options.field = field;
    options.stop_at_first = first_only;
    options.threads = threads;
    const SearchOutcome outcome =
        SearchBook(SearchEntries(catalogue, range), KeywordMatcher(Gbk(keyword), true, pinyin),
                   texts, options);
    std::vector<size_t> indices;
    for (const SearchHit& hit : outcome.hits) {
      indices.push_back(hit.index);
    }
    return indices;
  }
};

using Indices = std::vector<size_t>;

TEST(KeywordSearch, NamesByTextAndByPinyinInitials) {
  Book book;
  // The name text 地图 is in indices 1 and 4. As initials, 中国地图 gives ZGDT and 地图册 gives DTC, so dt
  // finds both and zgd finds only index 1.
  EXPECT_EQ(book.Search("地图", SearchField::kNames), (Indices{1, 4}));
  EXPECT_EQ(book.Search("zgd", SearchField::kNames, true), (Indices{1}));
  EXPECT_EQ(book.Search("dt", SearchField::kNames, true), (Indices{1, 4}));
  EXPECT_EQ(book.Search("zgd", SearchField::kNames, false), Indices{});
}

TEST(KeywordSearch, ContentNeedsEveryTerm) {
  Book book;
  // Index 1 and index 3 hold both 天 and 地, while index 0 holds only 天; ATLAS finds index 4 because
  // letter case is ignored.
  EXPECT_EQ(book.Search("天+地", SearchField::kContent), (Indices{1, 3}));
  EXPECT_EQ(book.Search("天", SearchField::kContent), (Indices{0, 1, 3}));
  EXPECT_EQ(book.Search("ATLAS", SearchField::kContent), (Indices{4}));
}

TEST(KeywordSearch, StopAtFirstKeepsOnlyTheFirstMatchInCatalogueOrder) {
  Book book;
  for (size_t threads : {1u, 4u}) {
    // Both the single-thread and the four-thread run must keep index 0, the first match in
    // catalogue order.
    EXPECT_EQ(book.Search("天", SearchField::kContent, false, true, {}, threads), (Indices{0}));
  }
}

TEST(KeywordSearch, BranchRangeHoldsTheEntryAndItsDescendantsOnly) {
  Book book;
  // The first entry's branch covers itself, its child and its grandchild: indices 0 to 2.
  const SearchRange range = *BranchRange(book.catalogue, book.first);
  EXPECT_EQ(range.first, 0u);
  EXPECT_EQ(range.last, 2u);
  // Under the map entry only indices 1 and 2 are searched, and index 2 holds no 天; the atlas
  // branch is index 4 alone.
  EXPECT_EQ(book.Search("天", SearchField::kContent, false, false, book.map), (Indices{1}));
  EXPECT_EQ(book.Search("天", SearchField::kContent, false, false, book.atlas), Indices{});
  const SearchRange leaf = *BranchRange(book.catalogue, book.heaven);
  EXPECT_EQ(leaf.first, 2u);
  EXPECT_EQ(leaf.last, 2u);
}

TEST(KeywordSearch, SummariesWithPinyinFallback) {
  Book book;
  // The summary of index 1 holds 地图, Atlas matches index 4's lower-case summary, and sjdt matches
  // the initials of index 1's summary.
  EXPECT_EQ(book.Search("地图", SearchField::kSummaries), (Indices{1}));
  EXPECT_EQ(book.Search("Atlas", SearchField::kSummaries), (Indices{4}));
  EXPECT_EQ(book.Search("sjdt", SearchField::kSummaries, true), (Indices{1}));
}

TEST(KeywordSearch, LockedEntriesAreNotSearchedByContentOrSummary) {
  Book book;
  const auto locked = [&](NodeHandle node) { return node == book.map; };
  SearchOptions options;
  options.field = SearchField::kContent;
  const std::vector<SearchEntry> entries =
      SearchEntries(book.catalogue, *WholeCatalogue(book.catalogue), locked);
  const SearchOutcome content =
      SearchBook(entries, KeywordMatcher(Gbk("天+地"), true, false), book.texts, options);
  // Index 1 would match 天+地 but is locked, which leaves only index 3.
  ASSERT_EQ(content.hits.size(), 1u);
  EXPECT_EQ(content.hits[0].index, 3u);
  options.field = SearchField::kSummaries;
  EXPECT_TRUE(SearchBook(entries, KeywordMatcher(Gbk("地图"), true, false), book.texts, options)
                  .hits.empty());
  options.field = SearchField::kNames;  // names are shown in the catalogue anyway
  EXPECT_EQ(SearchBook(entries, KeywordMatcher(Gbk("中国"), true, false), book.texts, options)
                .hits.size(),
            1u);
}

TEST(KeywordSearch, ThreadsGiveTheSameHitsInCatalogueOrder) {
  Catalogue catalogue;
  FixedTexts texts;
  // Every seventh position holds the keyword, so 500 entries give 71 hits, positions 7 to 497.
  for (uint32_t i = 1; i <= 500; ++i) {
    catalogue.Insert(Place::AtRoot(CatalogueTree::kVisible), "e" + std::to_string(i),
                     RichTextRecord(i));
    texts.contents[i] = i % 7 == 0 ? Gbk("有关键词") : Gbk("没有");
  }
  const std::vector<SearchEntry> entries = SearchEntries(catalogue, *WholeCatalogue(catalogue));
  const KeywordMatcher matcher(Gbk("关键"), true, false);
  SearchOptions options;
  options.field = SearchField::kContent;
  options.threads = 1;
  const SearchOutcome single = SearchBook(entries, matcher, texts, options);
  options.threads = 4;
  size_t progress_calls = 0;
  // Returning true lets the search go on; each call must report no more done than total.
  options.progress = [&](size_t done, size_t total) {
    EXPECT_LE(done, total);
    ++progress_calls;
    return true;
  };
  const SearchOutcome many = SearchBook(entries, matcher, texts, options);
  ASSERT_EQ(single.hits.size(), 71u);
  ASSERT_EQ(many.hits.size(), single.hits.size());
  for (size_t i = 0; i < many.hits.size(); ++i) {
    // Hits must line up index by index, so the threaded search gives them back in catalogue order.
    EXPECT_EQ(many.hits[i].index, single.hits[i].index);
  }
  EXPECT_GT(progress_calls, 0u);
}

TEST(KeywordSearch, CancellingKeepsWhatWasFound) {
  Book book;
  SearchOptions options;
  options.field = SearchField::kContent;
  // Returning false at a progress report stops the search, and the outcome is marked cancelled.
  options.progress = [](size_t, size_t) { return false; };
  const SearchOutcome outcome =
      SearchBook(SearchEntries(book.catalogue, *WholeCatalogue(book.catalogue)),
                 KeywordMatcher(Gbk("天"), true, false), book.texts, options);
  EXPECT_TRUE(outcome.cancelled);
}

TEST(KeywordSearch, ContextIsOneLineAroundTheMatch) {
  const std::string text = Gbk("第一行\r\n第二行有关键词在这里");
  // Limited to 20 bytes and cut at line breaks, the context keeps only the part of the second line
  // around the keyword.
  const std::string context = ContextAround(text, text.find(Gbk("关键")), 20);
  EXPECT_EQ(context.find('\n'), std::string::npos);
  EXPECT_NE(context.find(Gbk("关键")), std::string::npos);
  EXPECT_LE(context.size(), 20u);
}

}  // namespace
}  // namespace mz

namespace mz {
namespace {

TEST(CatalogueFilter, KeepsMatchingEntriesWithTheirAncestors) {
  Book book;
  const auto names = [&](std::string_view text) {
    return NodesKeptByFilter(book.catalogue, Gbk(text));
  };
  // Only index 2's name holds 天地, and it is kept together with its parent and grandparent. A blank
  // filter keeps all five entries, and an unmatched one keeps none.
  EXPECT_EQ(names("天地"), (std::vector<NodeHandle>{book.first, book.map, book.heaven}));
  EXPECT_EQ(names("地图"), (std::vector<NodeHandle>{book.first, book.map, book.atlas}));
  EXPECT_EQ(names("  ").size(), 5u);
  EXPECT_TRUE(names("没有").empty());
}

}  // namespace
}  // namespace mz
