// Keyword search over a book: entry names, document contents or summaries, in a range
// of the catalogue, every term required, with the pinyin initials as a fallback.
//
// The catalogue is read once, on the calling thread, into a list of the entries in
// range (SearchEntries); the search itself then reads only that list and the texts, so
// content search can spread the entries over several threads. Results always come in
// catalogue order, whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "search/search_terms.h"
#include "search/search_texts.h"

namespace mz {

enum class SearchField { kNames, kContent, kSummaries };

// A range of entry indices, both ends included.
struct SearchRange {
  size_t first = 0;
  size_t last = 0;
};

// The whole visible catalogue; none when it is empty.
std::optional<SearchRange> WholeCatalogue(const Catalogue& catalogue);
// `node` and all its descendants (a contiguous run in pre-order); none when the node
// has no index.
std::optional<SearchRange> BranchRange(const Catalogue& catalogue, NodeHandle node);

// One entry as the search sees it.
struct SearchEntry {
  size_t index = 0;
  std::string name;  // GBK
  EntryRecord record;
  // Guarded by a reading or entry password that has not been given: its content and
  // summary are not searched.
  bool locked = false;
};

// The entries of `range` in catalogue order; `is_locked` says which are locked (none
// when it is empty).
std::vector<SearchEntry> SearchEntries(const Catalogue& catalogue, SearchRange range,
                                       const std::function<bool(NodeHandle)>& is_locked = {});

struct SearchOptions {
  SearchField field = SearchField::kNames;
  bool stop_at_first = false;
  // Threads for content search; 0: one per core. Names and summaries use one.
  size_t threads = 1;
  // Called on the calling thread now and then with the entries done and the total;
  // returning false cancels the search (the hits found so far are kept).
  std::function<bool(size_t done, size_t total)> progress;
};

struct SearchHit {
  size_t index = 0;     // entry index
  std::string context;  // GBK: a short piece of the text around the match, one line
};

struct SearchOutcome {
  std::vector<SearchHit> hits;  // catalogue order
  bool cancelled = false;
};

SearchOutcome SearchBook(const std::vector<SearchEntry>& entries, const KeywordMatcher& matcher,
                         const SearchTexts& texts, const SearchOptions& options);

// Up to `width` bytes of `text` around byte `offset`, cut at character boundaries, with
// line ends and tabs turned into blanks.
std::string ContextAround(std::string_view text, size_t offset, size_t width = 60);

}  // namespace mz
