// Searching the open book: the keyword search of the search module run over the
// workbench's catalogue and data, with the entries the user has not unlocked left out
// of content and summary search, and the summary index of browse-mode books.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "platform/progress.h"
#include "search/keyword_search.h"

namespace mz {

struct BookSearchRequest {
  std::string keyword;  // GBK, as typed
  SearchField field = SearchField::kNames;
  bool pinyin = false;
  bool stop_at_first = false;
  // Software setting "搜索不启用+功能" off: "+" cuts the keyword into terms.
  bool plus_splits = true;
  // "+" means every term (the "+ 表示与关系搜索" tick box); off: any term will do.
  TermJoin join = TermJoin::kAll;
  // Only this entry and its descendants; an invalid handle: the whole catalogue.
  NodeHandle under;
  // Search within earlier results: only these entry indices (inside the range).
  std::optional<std::vector<size_t>> within;
  size_t threads = 0;  // content search: 0 = one per core
  std::function<bool(size_t done, size_t total)> progress;
};

// Whether `node` is guarded by a password not given yet: the reading password (in
// read-only and browse mode) or an entry password (asked each time an entry is shown).
bool IsLockedForSearch(const Workbench& workbench, NodeHandle node);

// Runs the search. An empty keyword or catalogue gives no hits; so does an empty
// `within`. Web pages are unpacked for reading into the working folder's "search".
SearchOutcome SearchOpenBook(Workbench& workbench, const BookSearchRequest& request);

// The path of entry `index` as the result list shows it: the names of its ancestors
// from the root down, each followed by "/" (GBK; empty at root level).
std::string EntryPathText(const Catalogue& catalogue, NodeHandle node);

// Writes the summary index of a book saved in browse mode at `book`, reporting
// " 需要处理摘要搜索索引,需要花些时间" and the entry number on `progress` once the
// first summary is reached.
Status WriteSummaryIndexOf(const Catalogue& catalogue, const EntryDataSources& sources,
                           const std::filesystem::path& book, Progress& progress);

// The summary index beside `book`, when there is one.
std::optional<std::vector<std::string>> LoadSummaryIndex(const std::filesystem::path& book);

}  // namespace mz
