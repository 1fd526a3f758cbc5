/*
 * Runs the keyword search over the open book and keeps the browse-mode summary index.
 * SearchOpenBook picks the catalogue range, lists its entries with IsLockedForSearch as the lock
 * test, narrows them to earlier results when asked, and hands them to SearchBook together with the
 * stored texts and the request's options. WriteSummaryIndexOf and LoadSummaryIndex write and read
 * the index file that SummaryIndexPath places beside a book.
 */
#include "app/book_search.h"

#include <set>

#include "search/summary_index.h"
#include "storage/entry_data.h"

namespace mz {

namespace fs = std::filesystem;

bool IsLockedForSearch(const Workbench& workbench, NodeHandle node) {
  const Catalogue& catalogue = workbench.catalogue();
  const BookAccess& access = workbench.access();
  // Any entry whose guard has an entry password counts as locked, even if it was unlocked before,
  // because that password is asked each time the entry is shown.
  if (access.GuardOf(catalogue, node).valid()) {
    return true;
  }
  // A node with no index in the catalogue is never held back by the reading password; only indexed
  // entries are checked against the free-reading rules.
  const std::optional<size_t> index = catalogue.IndexOf(node);
  return index && access.NeedsReadingPassword(workbench.blocks().header, workbench.opening_mode(),
                                              *index, catalogue.record(node));
}

SearchOutcome SearchOpenBook(Workbench& workbench, const BookSearchRequest& request) {
  const Catalogue& catalogue = workbench.catalogue();
  const std::optional<SearchRange> range =
      request.under.valid() ? BranchRange(catalogue, request.under) : WholeCatalogue(catalogue);
  const KeywordMatcher matcher(request.keyword, request.plus_splits, request.pinyin, request.join);
  // When no range can be formed or the matcher holds no terms, a default SearchOutcome is returned
  // without any entry being read.
  if (!range || matcher.empty()) {
    return {};
  }
  std::vector<SearchEntry> entries = SearchEntries(
      catalogue, *range, [&](NodeHandle node) { return IsLockedForSearch(workbench, node); });
  if (request.within) {
    // Duplicate indices in `within` collapse in the set. An empty `within` removes every entry, so
    // the search then finds nothing.
    const std::set<size_t> earlier(request.within->begin(), request.within->end());
    std::erase_if(entries,
                  [&](const SearchEntry& entry) { return !earlier.contains(entry.index); });
  }
  // Content and summary texts come from the workbench's data sources and summary index, and web
  // pages are unpacked under the working folder's "search" subfolder.
  const StoredSearchTexts texts(workbench.data_sources(),
                                workbench.working_folder().path() / "search",
                                workbench.summary_index());
  SearchOptions options;
  options.field = request.field;
  options.stop_at_first = request.stop_at_first;
  options.threads = request.threads;
  options.progress = request.progress;
  return SearchBook(entries, matcher, texts, options);
}

std::string EntryPathText(const Catalogue& catalogue, NodeHandle node) {
  std::string path;
  // Builds the path by walking up from the parent and prepending each name, so the node's own name
  // is left out. For example, C under B under A gives "A/B/".
  for (NodeHandle up = catalogue.Parent(node); up.valid(); up = catalogue.Parent(up)) {
    path = catalogue.name(up) + "/" + path;
  }
  return path;
}

Status WriteSummaryIndexOf(const Catalogue& catalogue, const EntryDataSources& sources,
                           const fs::path& book, Progress& progress) {
  std::vector<std::string> summaries;
  bool reported = false;
  // Slot i of `summaries` belongs to the i-th visible entry in preorder, so every entry pushes a
  // string. Entries without a summary, and summaries that fail to read, get an empty string so the
  // positions stay aligned.
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  for (size_t index = 0; index < order.size(); ++index) {
    const EntryRecord& record = catalogue.record(order[index]);
    std::string summary;
    if (record.summary_pos() != 0 && record.summary_length() != 0) {
      // Progress is reported only once, carrying the preorder position of the first entry that has
      // a summary.
      if (!reported) {
        progress.Report(" 需要处理摘要搜索索引,需要花些时间" + std::to_string(index));
        reported = true;
      }
      Result<std::string> text = ReadEntryPiece(record, EntryPiece::kSummary, sources);
      if (text.ok()) {
        summary = std::move(*text);
      }
    }
    summaries.push_back(std::move(summary));
  }
  return WriteSummaryIndex(SummaryIndexPath(book), summaries);
}

std::optional<std::vector<std::string>> LoadSummaryIndex(const fs::path& book) {
  Result<std::vector<std::string>> summaries = ReadSummaryIndex(SummaryIndexPath(book));
  // Any read failure gives nullopt, the same result as a book that has no index.
  if (!summaries.ok()) {
    return std::nullopt;
  }
  return std::move(*summaries);
}

}  // namespace mz
