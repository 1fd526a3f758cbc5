/*
 * Runs a keyword search over a prepared list of entries and turns each hit into a one-line snippet
 * of text. SearchBook chooses one thread or several through ThreadCount. Both paths fill a vector
 * of optional hits indexed like the entries, so Collect returns hits in entry order whichever
 * thread found them. With several threads, workers claim fixed chunks through an atomic counter
 * while the calling thread polls progress and can raise a stop flag. WholeCatalogue and
 * BranchRange give the ranges that SearchEntries turns into the entry list.
 */
#include "search/keyword_search.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "base/gbk.h"

namespace mz {
namespace {

// Entries a worker takes at a time: small enough to keep the threads evenly loaded,
// large enough that taking them costs nothing next to reading them.
constexpr size_t kChunk = 8;

// Locked entries are never tested for content or summaries, and content also needs
// IsContentCandidate. When FirstTermOffset finds no position (npos), the snippet starts at byte 0.
// Only ContentText receives `worker`.
std::optional<SearchHit> TestEntry(const SearchEntry& entry, const KeywordMatcher& matcher,
                                   const SearchTexts& texts, SearchField field, size_t worker) {
  std::optional<std::string> text;
  switch (field) {
    case SearchField::kNames:
      text = entry.name;
      break;
    case SearchField::kContent:
      if (entry.locked || !IsContentCandidate(entry.record)) {
        return std::nullopt;
      }
      text = texts.ContentText(entry.record, worker);
      break;
    case SearchField::kSummaries:
      if (entry.locked) {
        return std::nullopt;
      }
      text = texts.SummaryText(entry.index, entry.record);
      break;
  }
  if (!text || !matcher.Matches(*text)) {
    return std::nullopt;
  }
  const size_t offset = matcher.FirstTermOffset(*text);
  return SearchHit{entry.index,
                   ContextAround(*text, offset == std::string_view::npos ? 0 : offset)};
}

// Only content search is spread over threads, and never more threads than chunks. For example, 20
// entries with 8 threads gives ceil(20/8) = 3 threads, and 0 entries gives 1. hardware_concurrency
// may report 0, hence the max with 1.
size_t ThreadCount(const SearchOptions& options, size_t entries) {
  if (options.field != SearchField::kContent) {
    return 1;
  }
  size_t threads = options.threads;
  if (threads == 0) {
    threads = std::max<unsigned>(1, std::thread::hardware_concurrency());
  }
  return std::max<size_t>(1, std::min(threads, (entries + kChunk - 1) / kChunk));
}

// Moves the present hits out in index order; `found` keeps moved-from values afterwards.
SearchOutcome Collect(std::vector<std::optional<SearchHit>>& found, bool cancelled) {
  SearchOutcome outcome;
  outcome.cancelled = cancelled;
  for (std::optional<SearchHit>& hit : found) {
    if (hit) {
      outcome.hits.push_back(std::move(*hit));
    }
  }
  return outcome;
}

SearchOutcome SearchOnOneThread(const std::vector<SearchEntry>& entries,
                                const KeywordMatcher& matcher, const SearchTexts& texts,
                                const SearchOptions& options) {
  std::vector<std::optional<SearchHit>> found(entries.size());
  // Reports progress about every 1% of entries, and step is at least 1 so the modulo never divides
  // by zero; 250 entries give step 2.
  const size_t step = std::max<size_t>(1, entries.size() / 100);
  for (size_t i = 0; i < entries.size(); ++i) {
    // A cancelled search returns the hits found so far and skips the final report.
    if (options.progress && i % step == 0 && !options.progress(i, entries.size())) {
      return Collect(found, true);
    }
    found[i] = TestEntry(entries[i], matcher, texts, options.field, 0);
    if (found[i] && options.stop_at_first) {
      break;
    }
  }
  if (options.progress) {
    options.progress(entries.size(), entries.size());
  }
  return Collect(found, false);
}

SearchOutcome SearchOnThreads(const std::vector<SearchEntry>& entries,
                              const KeywordMatcher& matcher, const SearchTexts& texts,
                              const SearchOptions& options, size_t thread_count) {
  const size_t total = entries.size();
  std::vector<std::optional<SearchHit>> found(total);
  std::atomic<size_t> next_chunk{0};
  std::atomic<size_t> done{0};
  // Lowest matching index seen so far; SIZE_MAX means no match yet.
  std::atomic<size_t> first_match{SIZE_MAX};
  std::atomic<bool> stop{false};
  // Each worker decrements this on exit; the calling thread polls it instead of joining, so it can
  // keep calling progress meanwhile.
  std::atomic<size_t> running{thread_count};

  auto work = [&](size_t worker) {
    while (!stop.load(std::memory_order_relaxed)) {
      // Each fetch claims the next chunk, so no entry is tested twice; chunk k covers entries
      // k*kChunk up to k*kChunk+7.
      const size_t begin = next_chunk.fetch_add(1) * kChunk;
      // Chunks are taken in order, so every entry before the first match is tested.
      if (begin >= total || begin > first_match.load()) {
        break;
      }
      for (size_t i = begin; i < std::min(total, begin + kChunk); ++i) {
        if (i > first_match.load()) {
          break;
        }
        found[i] = TestEntry(entries[i], matcher, texts, options.field, worker);
        if (found[i] && options.stop_at_first) {
          size_t current = first_match.load();
          // Lowers first_match to i only while i is smaller; a failed exchange reloads `current`,
          // so a smaller index stored by another thread wins. If one thread stores 40 and another
          // finds 12, the result is 12.
          while (i < current && !first_match.compare_exchange_weak(current, i)) {
          }
        }
      }
      // Counts the whole chunk even when the loop broke early; the last chunk counts only total -
      // begin, e.g. total 20, begin 16 gives 4.
      done.fetch_add(std::min(kChunk, total - begin));
    }
    running.fetch_sub(1);
  };

  std::vector<std::thread> threads;
  for (size_t worker = 0; worker < thread_count; ++worker) {
    threads.emplace_back(work, worker);
  }
  bool cancelled = false;
  // Calls progress every 20 ms, or only waits 1 ms between checks when there is no callback.
  while (running.load() > 0) {
    if (options.progress && !cancelled && !options.progress(done.load(), total)) {
      cancelled = true;
      // Workers read `stop` only between chunks, so each finishes its current chunk first.
      stop = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(options.progress ? 20 : 1));
  }
  for (std::thread& thread : threads) {
    thread.join();
  }
  if (options.progress && !cancelled) {
    // Small searches can finish before the first report; the last one always comes.
    options.progress(total, total);
  }
  // first_match ends as the lowest matching index, so after the clearing below the outcome holds
  // that single hit.
  if (options.stop_at_first && first_match.load() != SIZE_MAX) {
    for (size_t i = first_match.load() + 1; i < total; ++i) {
      found[i].reset();  // a later chunk may have matched before the first match was known
    }
  }
  return Collect(found, cancelled);
}

}  // namespace

// The check avoids visible_count() - 1 wrapping around on an empty catalogue.
std::optional<SearchRange> WholeCatalogue(const Catalogue& catalogue) {
  if (catalogue.visible_count() == 0) {
    return std::nullopt;
  }
  return SearchRange{0, catalogue.visible_count() - 1};
}

// Relies on pre-order placing every descendant right after its node. For example, a node at index
// 5 with descendants at 6 and 7 and a sibling at 8 gives {5, 7}. Nodes outside the visible tree
// give none.
std::optional<SearchRange> BranchRange(const Catalogue& catalogue, NodeHandle node) {
  if (!catalogue.Contains(node) || catalogue.TreeOf(node) != CatalogueTree::kVisible) {
    return std::nullopt;
  }
  const std::optional<size_t> index = catalogue.IndexOf(node);
  if (!index) {
    return std::nullopt;
  }
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  size_t last = *index;
  while (last + 1 < order.size() && catalogue.IsAncestor(node, order[last + 1])) {
    ++last;
  }
  return SearchRange{*index, last};
}

std::vector<SearchEntry> SearchEntries(const Catalogue& catalogue, SearchRange range,
                                       const std::function<bool(NodeHandle)>& is_locked) {
  std::vector<SearchEntry> entries;
  const std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  // Stops at the end of the pre-order, so a range past it yields fewer entries. An empty is_locked
  // leaves every entry unlocked.
  for (size_t index = range.first; index <= range.last && index < order.size(); ++index) {
    const NodeHandle node = order[index];
    entries.push_back(SearchEntry{index, catalogue.name(node), catalogue.record(node),
                                  is_locked ? is_locked(node) : false});
  }
  return entries;
}

// An empty matcher returns an empty, uncancelled outcome without calling progress.
SearchOutcome SearchBook(const std::vector<SearchEntry>& entries, const KeywordMatcher& matcher,
                         const SearchTexts& texts, const SearchOptions& options) {
  if (matcher.empty()) {
    return {};
  }
  const size_t threads = ThreadCount(options, entries.size());
  if (threads <= 1) {
    return SearchOnOneThread(entries, matcher, texts, options);
  }
  return SearchOnThreads(entries, matcher, texts, options, threads);
}

// Starts up to width/3 bytes before the offset, at the first character boundary within that
// distance, so a double-byte character is never split. For example, with width 60 (before 20) and
// offset 50, the start is 30 if a character begins there, else 31.
std::string ContextAround(std::string_view text, size_t offset, size_t width) {
  offset = std::min(offset, text.size());
  const size_t before = width / 3;
  // Walk from the start to find character boundaries: GBK parses only forwards.
  size_t begin = 0;
  for (size_t i = 0; i < offset;) {
    if (offset - i <= before) {
      begin = i;
      break;
    }
    // A lead byte in the last position counts as a single byte.
    i += gbk::IsLeadByte(static_cast<uint8_t>(text[i])) && i + 1 < text.size() ? 2 : 1;
    begin = i;
  }
  std::string context(gbk::CutAtBoundary(text.substr(begin), width));
  for (char& c : context) {
    if (c == '\r' || c == '\n' || c == '\t') {
      c = ' ';
    }
  }
  // Trailing blanks, including those made from line ends, are removed.
  while (!context.empty() && context.back() == ' ') {
    context.pop_back();
  }
  return context;
}

}  // namespace mz
