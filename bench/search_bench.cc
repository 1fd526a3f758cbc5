// Keyword search over a large book, against the work it cannot avoid.
//
// Builds once (in a temporary folder) a content store of 30 000 rich-text entries,
// each with a plain-text copy of about 3.4 KB of GBK text (about 100 MB of text in
// all), then measures:
//   inflate   - reading and inflating every plain-text copy, nothing else (baseline)
//   content   - content search for a keyword that occurs nowhere, on one thread and
//               on every core
//   names     - name search and pinyin-initials search over the 30 000 names
//   initials  - pinyin initials of 10 MB of GBK text (bytes per second)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/random.h"
#include "catalogue/catalogue.h"
#include "search/keyword_search.h"
#include "search/pinyin_initials.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "seeded_random.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr size_t kEntries = 30000;
constexpr size_t kTextBytes = 3400;
constexpr std::string_view kZeroWord("\0\0\0\0", 4);


// GBK text of level-one characters (never from row 0xD7, so that 座 never occurs),
// with a line end now and then.
std::string GbkText(bench::Lcg& random, size_t bytes) {
  std::string text;
  while (text.size() < bytes) {
    if (random.Next() % 40 == 0) {
      text += "\r\n";
      continue;
    }
    text += static_cast<char>(0xB0 + random.Next() % 0x27);
    text += static_cast<char>(0xA1 + random.Next() % 0x5E);
  }
  return text;
}

struct LargeBook {
  fs::path folder;
  EntryDataSources sources;
  std::vector<SearchEntry> entries;
  std::vector<std::string> names;

  LargeBook() {
    folder = fs::temp_directory_path() / ("mz-search-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path store = folder / "content";
    sources.stores[static_cast<size_t>(Store::kContent)] = store;
    bench::Lcg random(7);
    // A pool of text sliced into entries, so that building stays quick.
    const std::string pool = GbkText(random, 4 << 20);
    Result<StoreItemWriter> writer = StoreItemWriter::Open(store);
    const std::string document = EncodeBlock("{\\rtf1 x}", Compression::kDefault, SystemRandom());
    for (size_t i = 0; i < kEntries; ++i) {
      const size_t start = (random.Next() % (pool.size() - kTextBytes - 2)) & ~size_t{1};
      const std::string text = pool.substr(start, kTextBytes);
      const std::string copy = EncodeBlock(text, Compression::kDefault, SystemRandom());
      (void)writer->Write(kZeroWord);
      (void)writer->Write(document);
      (void)writer->Write(kZeroWord);
      (void)writer->Write(copy);
      EntryRecord record;
      record.set_document_kind(DocumentKind::kRichText);
      record.set_content_pos(static_cast<uint32_t>(writer->offset() + 1));
      record.set_content_length(static_cast<uint32_t>(writer->position() - 4));
      record.set_content_location(1);
      record.set_plain_text_length(static_cast<uint32_t>(copy.size()));
      record.MarkDocumentStoredCompressed();
      (void)writer->Commit();
      writer->NextItem();
      std::string name = pool.substr(start, 12);
      names.push_back(name);
      entries.push_back(SearchEntry{i, std::move(name), record, false});
    }
  }
  ~LargeBook() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

LargeBook& Book() {
  static LargeBook book;
  return book;
}

void BM_InflateCopies(benchmark::State& state) {
  LargeBook& book = Book();
  for (auto _ : state) {
    size_t bytes = 0;
    for (const SearchEntry& entry : book.entries) {
      bytes += ReadPlainTextCopy(entry.record, book.sources)->size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(bytes));
  }
}
BENCHMARK(BM_InflateCopies)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: threads (0: one per core).
void BM_ContentSearch(benchmark::State& state) {
  LargeBook& book = Book();
  const StoredSearchTexts texts(book.sources, book.folder / "scratch");
  const KeywordMatcher matcher("\xD7\xF9", true, false);  // 座: in no text
  SearchOptions options;
  options.field = SearchField::kContent;
  options.threads = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    const SearchOutcome outcome = SearchBook(book.entries, matcher, texts, options);
    if (!outcome.hits.empty()) {
      state.SkipWithError("the keyword was found");
    }
  }
  state.counters["threads"] = options.threads == 0
                                  ? static_cast<double>(std::thread::hardware_concurrency())
                                  : static_cast<double>(options.threads);
}
BENCHMARK(BM_ContentSearch)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

// Arg: 0 names by text, 1 names by pinyin initials.
void BM_NameSearch(benchmark::State& state) {
  LargeBook& book = Book();
  const StoredSearchTexts texts(book.sources, book.folder / "scratch");
  const bool pinyin = state.range(0) == 1;
  const KeywordMatcher matcher(pinyin ? "ZZZZ" : "\xD7\xF9", true, pinyin);
  SearchOptions options;
  options.field = SearchField::kNames;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SearchBook(book.entries, matcher, texts, options));
  }
}
BENCHMARK(BM_NameSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PinyinInitials(benchmark::State& state) {
  bench::Lcg random(7);
  std::string text = GbkText(random, 10 << 20);
  // Some second-level characters and ASCII too.
  for (size_t i = 0; i + 1 < text.size(); i += 97) {
    text[i] = static_cast<char>(0xE0 + random.Next() % 0x10);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(pinyin::Initials(text));
    state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(text.size()));
  }
}
BENCHMARK(BM_PinyinInitials)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mz

BENCHMARK_MAIN();
