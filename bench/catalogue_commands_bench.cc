// Catalogue commands on a book of the largest allowed size (30 000 entries), against a
// pre-order walk of the same book.
//
// A move or a deletion into the recycle bin (and its restore) goes through the
// workbench's CatalogueEditor as the desktop program calls it, entry marks included.
// Neither may cost more than one pre-order walk: they touch the sibling list and the
// moved branch, never the whole book (the catalogue's index cache is rebuilt lazily,
// once, by whoever next asks for an index).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include "app/catalogue_editor.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr size_t kEntries = 30000;
constexpr size_t kBranchSize = 30;  // 1000 top-level entries with 29 children each

class NoPrompts final : public Prompts {
 public:
  MessageAnswer Ask(const Message&) override { return MessageAnswer::kOk; }
};

class NoDialogs final : public FileDialogs {
 public:
  std::optional<fs::path> AskOpenPath(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<fs::path> AskSavePath(const FileDialogRequest&) override { return std::nullopt; }
};

struct Book {
  fs::path folder;
  NoPrompts prompts;
  SilentProgress progress;
  NoDialogs dialogs;
  std::unique_ptr<Workbench> workbench;
  std::vector<NodeHandle> top_level;

  Book() {
    folder = fs::temp_directory_path() / ("mz-catalogue-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    auto working = WorkingFolder::Create(folder, LocalTime::Now());
    workbench = std::make_unique<Workbench>(std::move(*working), prompts, progress, dialogs);
    Catalogue& catalogue = workbench->catalogue();
    NodeHandle parent;
    for (size_t i = 0; i < kEntries; ++i) {
      EntryRecord record;
      record.set_content_pos(static_cast<uint32_t>(i + 1));
      const bool top = i % kBranchSize == 0;
      const Place place = top ? Place::AtRoot(CatalogueTree::kVisible) : Place::Under(parent);
      const NodeHandle node = *catalogue.Insert(place, "entry", record);
      if (top) {
        parent = node;
        top_level.push_back(node);
      }
    }
    // Marks as a reader leaves them: a current entry, bookmarks, search results.
    EntryMarks& marks = workbench->marks();
    marks.set_current(top_level[top_level.size() / 2]);
    for (size_t i = 0; i < top_level.size(); i += 10) {
      marks.bookmarks().push_back(top_level[i]);
      marks.search_results().push_back(top_level[i]);
    }
  }

  ~Book() {
    workbench.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
};

Book& TheBook() {
  static Book book;
  return book;
}

// The baseline: every entry of the book visited in catalogue order.
void BM_PreorderWalk(benchmark::State& state) {
  const Catalogue& catalogue = TheBook().workbench->catalogue();
  for (auto _ : state) {
    uint64_t sum = 0;
    std::vector<NodeHandle> pending;
    const auto roots = catalogue.RootNodes(CatalogueTree::kVisible);
    pending.assign(roots.rbegin(), roots.rend());
    while (!pending.empty()) {
      const NodeHandle node = pending.back();
      pending.pop_back();
      sum += catalogue.record(node).content_pos();
      const auto children = catalogue.Children(node);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kEntries));
}
BENCHMARK(BM_PreorderWalk);

// A toolbar move of a branch of 30 entries to the top or the bottom of the book.
void BM_MoveBranch(benchmark::State& state) {
  Book& book = TheBook();
  CatalogueEditor editor(*book.workbench);
  std::mt19937 engine(3);
  std::uniform_int_distribution<size_t> any(0, book.top_level.size() - 1);
  bool to_top = true;
  for (auto _ : state) {
    book.workbench->marks().set_current(book.top_level[any(engine)]);
    if (!editor.Move(to_top ? MoveDirection::kTop : MoveDirection::kBottom).ok()) {
      state.SkipWithError("move refused");
      break;
    }
    to_top = !to_top;
  }
}
BENCHMARK(BM_MoveBranch);

// A branch of 30 entries deleted into the recycle bin and restored before the current
// entry: two commands per iteration.
void BM_DeleteAndRestoreBranch(benchmark::State& state) {
  Book& book = TheBook();
  CatalogueEditor editor(*book.workbench);
  std::mt19937 engine(5);
  std::uniform_int_distribution<size_t> any(0, book.top_level.size() - 1);
  for (auto _ : state) {
    const NodeHandle branch = book.top_level[any(engine)];
    book.workbench->marks().set_current(book.top_level[any(engine)]);
    if (book.workbench->marks().current() == branch) {
      continue;
    }
    if (!editor.DeleteBranch(branch).ok() || !editor.Restore(branch).ok()) {
      state.SkipWithError("delete or restore refused");
      break;
    }
  }
}
BENCHMARK(BM_DeleteAndRestoreBranch);

}  // namespace
}  // namespace mz
