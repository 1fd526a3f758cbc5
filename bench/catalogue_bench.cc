// Catalogue index lookups on a book of the largest allowed size (30 000 entries).
//
// After a move the cached pre-order is rebuilt once, on the first index query; the
// lookups that follow are table reads. A cost per lookup that grows with the number
// of moves or with the catalogue's size shows a regression to walking the tree.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "catalogue/catalogue.h"

namespace mz {
namespace {

constexpr size_t kEntries = 30000;
constexpr size_t kChildrenPerParent = 30;  // 1000 top-level entries with 29 children each

struct BookFixture {
  Catalogue catalogue;
  std::vector<NodeHandle> handles;
  std::vector<NodeHandle> top_level;
};

BookFixture BuildBook(size_t entries) {
  BookFixture book;
  NodeHandle parent;
  for (size_t i = 0; i < entries; ++i) {
    EntryRecord record;
    record.set_content_pos(static_cast<uint32_t>(i + 1));
    const Place place =
        i % kChildrenPerParent == 0 ? Place::AtRoot(CatalogueTree::kVisible) : Place::Under(parent);
    const NodeHandle node = *book.catalogue.Insert(place, "entry", record);
    if (i % kChildrenPerParent == 0) {
      parent = node;
      book.top_level.push_back(node);
    }
    book.handles.push_back(node);
  }
  return book;
}

void BM_BuildCatalogue(benchmark::State& state) {
  for (auto _ : state) {
    BookFixture book = BuildBook(static_cast<size_t>(state.range(0)));
    benchmark::DoNotOptimize(book.catalogue.visible_count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildCatalogue)->Arg(kEntries)->Unit(benchmark::kMillisecond);

// One branch move, then `lookups` handle -> index and index -> handle queries.
void BM_IndexLookupsAfterMove(benchmark::State& state) {
  BookFixture book = BuildBook(kEntries);
  const auto lookups = static_cast<size_t>(state.range(0));
  std::mt19937 engine(7);
  std::uniform_int_distribution<size_t> any_entry(0, kEntries - 1);
  std::uniform_int_distribution<size_t> any_top(0, book.top_level.size() - 1);
  size_t checksum = 0;
  for (auto _ : state) {
    const NodeHandle moving = book.top_level[any_top(engine)];
    const Place target = Place::AtRoot(CatalogueTree::kVisible, 0);
    if (!book.catalogue.MoveBranch(moving, target).ok()) {
      state.SkipWithError("move refused");
      break;
    }
    for (size_t i = 0; i < lookups; ++i) {
      checksum += *book.catalogue.IndexOf(book.handles[any_entry(engine)]);
      checksum += book.catalogue.NodeAtIndex(any_entry(engine)).value;
    }
  }
  benchmark::DoNotOptimize(checksum);
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lookups) * 2);
}
BENCHMARK(BM_IndexLookupsAfterMove)->Arg(1)->Arg(100)->Arg(10000);

// Lookups with no change in between: no rebuild at all.
void BM_IndexLookupsWithoutChange(benchmark::State& state) {
  BookFixture book = BuildBook(kEntries);
  std::mt19937 engine(11);
  std::uniform_int_distribution<size_t> any_entry(0, kEntries - 1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(book.catalogue.IndexOf(book.handles[any_entry(engine)]));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IndexLookupsWithoutChange);

}  // namespace
}  // namespace mz
