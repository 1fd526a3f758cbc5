// Opening and saving a large book, against the raw file operations they stand on.
//
// Builds once a book of 30 000 entries (about 200 MB: GBK text entries and already
// compressed pictures in a three-level catalogue), then measures:
//   open   - loading header, entry table and catalogue  vs  read() of those same bytes,
//            in pairs (median of the pairs' ratios)
//   save   - saving the book unchanged (organise + write) vs  cp of the book file, and
//            cp followed by sync (the save flushes the new book to disk before it
//            takes the old one's place)
//   tree   - peak memory of `mzs tree` on a second book of 100 000 small entries
//   paired saves - in each of 5 runs, a save over the book with nothing edited and a
//            save after renaming one entry, each next to cp + sync of the same file;
//            the medians of the per-run ratios
// and prints the ratios against their targets (open 3x, save 2.5x, tree 64 MiB, paired
// saves 1.5x cp + sync).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/workbench.h"
#include "base/gbk.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/data_store.h"
#include "child_run.h"
#include "seeded_random.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using bench::PeakMemory;
using bench::Spawn;

constexpr size_t kEntries = 30000;
constexpr size_t kTreeEntries = 100000;

class NoPrompts final : public Prompts {
 public:
  MessageAnswer Ask(const Message&) override { return MessageAnswer::kNo; }
};

class NoDialogs final : public FileDialogs {
 public:
  std::optional<fs::path> AskOpenPath(const FileDialogRequest&) override { return std::nullopt; }
  std::optional<fs::path> AskSavePath(const FileDialogRequest&) override { return std::nullopt; }
};


// Varied GBK text: common characters of the first GBK level, punctuation, line breaks.
std::string ChineseText(bench::Lcg& random, size_t size) {
  std::string text;
  text.reserve(size + 4);
  while (text.size() < size) {
    if (random.Next() % 23 == 0) {
      text += "\xA1\xA3\r\n";  // full stop, line break
      continue;
    }
    text += static_cast<char>(0xB0 + random.Next() % 40);
    text += static_cast<char>(0xA1 + random.Next() % 94);
  }
  return text;
}

std::string Noise(bench::Lcg& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random.Next() >> 7);
  }
  return bytes;
}

// A book of `entries` entries: GBK text entries of `text_size` bytes and more, every
// third one an already compressed picture (when `pictures`), in a three-level catalogue.
void BuildBook(Workbench& workbench, const fs::path& book, size_t entries, size_t text_size,
               bool pictures) {
  bench::Lcg random(42);
  Catalogue& catalogue = workbench.catalogue();
  DataStore store(workbench.working_folder().StorePath(Store::kContent));
  NodeHandle chapter;
  NodeHandle section;
  for (size_t i = 0; i < entries; ++i) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    std::string block;
    if (pictures && i % 3 == 2) {
      record.set_document_kind(DocumentKind::kJpegPicture);
      block = EncodeChunked(Noise(random, 11000 + random.Next() % 4000), Compression::kStored,
                            SystemRandom());
    } else {
      block = EncodeChunked(ChineseText(random, text_size + random.Next() % 4000),
                            Compression::kDefault, SystemRandom());
    }
    auto item = store.AppendItem(block);
    record.set_content_pos(item->pos);
    record.set_content_length(item->length);
    record.set_content_location(1);
    const std::string name = "第" + std::to_string(i) + "节 标题";
    Place place = Place::AtRoot(CatalogueTree::kVisible);
    if (i % 100 != 0) {
      place = Place::Under(i % 10 == 1 ? chapter : section);
    }
    NodeHandle node = *catalogue.Insert(place, *gbk::FromUtf8(name), record);
    if (i % 100 == 0) {
      chapter = node;
    }
    if (i % 10 == 1) {
      section = node;
    }
  }
  workbench.MarkChanged();
  if (!workbench.SaveTo(book, WriterMode::kSave).ok()) {
    std::fprintf(stderr, "could not write the benchmark book %s\n", book.c_str());
    std::abort();
  }
}

// The books live in a fresh folder removed afterwards, or, when MZ_BENCH_FOLDER names
// one, in that folder, made once and kept for the next run (profiling, repeated runs).
struct Fixture {
  fs::path folder;
  fs::path book;        // kEntries entries, about 260 MB
  fs::path large_tree;  // kTreeEntries small entries: the memory of `mzs tree`
  fs::path mzs;
  bool keep = false;
  NoPrompts prompts;
  SilentProgress progress;
  NoDialogs dialogs;
  std::unique_ptr<Workbench> workbench;

  Fixture() {
    if (const char* kept = std::getenv("MZ_BENCH_FOLDER"); kept != nullptr && *kept != '\0') {
      folder = kept;
      keep = true;
    } else {
      folder = fs::temp_directory_path() / ("mz-book-bench-" + std::to_string(getpid()));
    }
    fs::create_directories(folder);
    book = folder / "large.mzs";
    large_tree = folder / "large-tree.mzs";
    mzs = MZ_MZS_PATH;
    workbench = NewWorkbench();
    if (!fs::exists(book)) {
      BuildBook(*workbench, book, kEntries, 6000, true);
    }
    if (!fs::exists(large_tree)) {
      BuildBook(*NewWorkbench(), large_tree, kTreeEntries, 40, false);
    }
  }

  std::unique_ptr<Workbench> NewWorkbench() {
    auto root = PrepareWorkingRoot(folder);
    auto working = WorkingFolder::Create(*root, LocalTime::Now());
    return std::make_unique<Workbench>(std::move(*working), prompts, progress, dialogs);
  }

  ~Fixture() {
    workbench.reset();
    std::error_code ignored;
    if (keep) {
      fs::remove(folder / "copy.mzs", ignored);
      fs::remove(folder / "cp.mzs", ignored);
    } else {
      fs::remove_all(folder, ignored);
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

// read() of exactly the bytes the loader needs: header, entry table, catalogue block,
// settings record.
size_t ReadOpenedBytes(const fs::path& book, const BookHeader& header,
                       std::vector<char>& buffer) {
  const int fd = open(book.c_str(), O_RDONLY);
  ssize_t got = pread(fd, buffer.data(), buffer.size(), 0);
  got += pread(fd, buffer.data(), kBookSettingsRecordSize,
               static_cast<off_t>(SettingsRecordPosition(header, 0)));
  close(fd);
  return static_cast<size_t>(got);
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// CPU time of this thread: on a loaded machine the wall clock also counts the time the
// thread waited for a core, which the pairs do not share evenly.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n == 0 ? 0 : (n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

// Loading the book (header, entry table, catalogue, book-level blocks) against read()
// of the bytes it stands on, in pairs: each iteration reads, then loads, so that both
// see the same machine load. The counters give the medians over the pairs.
void BM_OpenAgainstRead(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  auto header = CheckBook(fixture.book, 0);
  const uint64_t head = kBookHeaderSize + header->notice_length() +
                        uint64_t{header->entry_count()} * header->entry_record_size() +
                        header->catalogue_text_length();
  std::vector<char> buffer(head);
  std::vector<double> opens;
  std::vector<double> reads;
  std::vector<double> ratios;
  std::vector<double> cpu_ratios;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    double cpu_started = ThreadSeconds();
    benchmark::DoNotOptimize(ReadOpenedBytes(fixture.book, *header, buffer));
    const double read = Seconds(started);
    const double read_cpu = ThreadSeconds() - cpu_started;
    started = std::chrono::steady_clock::now();
    cpu_started = ThreadSeconds();
    auto loaded = LoadBook(fixture.book, LoadOptions{});
    benchmark::DoNotOptimize(loaded.ok());
    const double open = Seconds(started);
    const double open_cpu = ThreadSeconds() - cpu_started;
    state.SetIterationTime(open);
    opens.push_back(open);
    reads.push_back(read);
    ratios.push_back(open / read);
    cpu_ratios.push_back(open_cpu / read_cpu);
  }
  state.counters["open_ms"] = Median(opens) * 1e3;
  state.counters["read_ms"] = Median(reads) * 1e3;
  state.counters["open_per_read"] = Median(ratios);
  state.counters["cpu_open_per_read"] = Median(cpu_ratios);
}

void BM_SaveUnchanged(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const fs::path target = fixture.folder / "copy.mzs";
  for (auto _ : state) {
    state.PauseTiming();
    if (!fixture.workbench->OpenBook(fixture.book).ok()) {
      state.SkipWithError("open failed");
      break;
    }
    state.ResumeTiming();
    if (!fixture.workbench->SaveTo(target, WriterMode::kSaveAs).ok()) {
      state.SkipWithError("save failed");
      break;
    }
  }
}

void BM_CopyWithCp(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const std::string target = (fixture.folder / "cp.mzs").string();
  for (auto _ : state) {
    Spawn({"/bin/cp", fixture.book.string(), target}, PeakMemory::kNotMeasured);
  }
}

// cp followed by a flush of the copy to disk: what a save that survives a crash costs
// at the least.
void BM_CopyWithCpAndSync(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const std::string target = (fixture.folder / "cp.mzs").string();
  for (auto _ : state) {
    Spawn({"/bin/cp", fixture.book.string(), target}, PeakMemory::kNotMeasured);
    Spawn({"/bin/sync", target}, PeakMemory::kNotMeasured);
  }
}

void BM_TreePeakMemory(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  double peak_mib = 0;
  for (auto _ : state) {
    peak_mib = Spawn({fixture.mzs.string(), "tree", fixture.large_tree.string()}).peak_mib;
  }
  state.counters["peak_MiB"] = peak_mib;
}

double SecondsOf(const std::function<void()>& work) {
  const auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

// Saves over the book itself, as the save command does, each next to cp + sync of the
// same file in the same run: with nothing edited, and after renaming one entry.
void PairedSaves(size_t runs) {
  Fixture& fixture = TheFixture();
  Workbench& workbench = *fixture.workbench;
  const std::string copy = (fixture.folder / "cp.mzs").string();
  auto copy_and_sync = [&] {
    Spawn({"/bin/cp", fixture.book.string(), copy}, PeakMemory::kNotMeasured);
    Spawn({"/bin/sync", copy}, PeakMemory::kNotMeasured);
  };
  std::vector<double> unchanged;
  std::vector<double> renamed;
  std::vector<double> unchanged_seconds;
  std::vector<double> renamed_seconds;
  for (size_t run = 0; run < runs; ++run) {
    if (!workbench.OpenBook(fixture.book).ok()) {
      std::fprintf(stderr, "open failed\n");
      return;
    }
    const double cp_first = SecondsOf(copy_and_sync);
    const double save = SecondsOf([&] { (void)workbench.SaveTo(fixture.book, WriterMode::kSave); });
    Catalogue& catalogue = workbench.catalogue();
    const NodeHandle node = catalogue.NodeAtIndex(run + 1);
    catalogue.set_name(node, *gbk::FromUtf8("改名" + std::to_string(run)));
    workbench.MarkChanged();
    const double cp_second = SecondsOf(copy_and_sync);
    const double rename =
        SecondsOf([&] { (void)workbench.SaveTo(fixture.book, WriterMode::kSave); });
    unchanged.push_back(save / cp_first);
    renamed.push_back(rename / cp_second);
    unchanged_seconds.push_back(save);
    renamed_seconds.push_back(rename);
  }
  std::printf("unchanged save / (cp + sync), median of %zu paired runs:   %.2fx (%.0f ms; target 1.5x)\n",
              runs, Median(unchanged), Median(unchanged_seconds) * 1000);
  std::printf("save after a rename / (cp + sync), median of %zu paired runs: %.2fx (%.0f ms; target 1.5x)\n",
              runs, Median(renamed), Median(renamed_seconds) * 1000);
}

BENCHMARK(BM_OpenAgainstRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_TreePeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Keeps each benchmark's time per iteration and counters for the summary.
class SummaryReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      times_[run.run_name.function_name] = run.GetAdjustedRealTime();
      for (const auto& [name, counter] : run.counters) {
        counters_[name] = counter.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  double time(const std::string& name) const {
    auto it = times_.find(name);
    return it == times_.end() ? 0 : it->second;
  }
  double counter(const std::string& name) const {
    auto it = counters_.find(name);
    return it == counters_.end() ? 0 : it->second;
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, double> counters_;
};

}  // namespace
}  // namespace mz

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  mz::SummaryReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double save = reporter.time("BM_SaveUnchanged");
  const double cp = reporter.time("BM_CopyWithCp");
  const double cp_sync = reporter.time("BM_CopyWithCpAndSync");
  std::error_code error;
  std::printf("\nbook: %zu entries, %.1f MB\n", mz::kEntries,
              static_cast<double>(std::filesystem::file_size(mz::TheFixture().book, error)) / 1e6);
  if (reporter.counter("open_per_read") > 0) {
    std::printf("open / raw read of the same bytes: %.2fx (median of paired runs; target 3x)\n",
                reporter.counter("open_per_read"));
    std::printf("  the same in CPU time of the thread:  %.2fx\n",
                reporter.counter("cpu_open_per_read"));
  }
  if (cp > 0) {
    std::printf("unchanged save / cp:               %.2fx (target 2.5x)\n", save / cp);
  }
  if (cp_sync > 0) {
    std::printf("unchanged save / (cp + sync):      %.2fx\n", save / cp_sync);
  }
  std::printf("mzs tree peak memory, %zu entries: %.1f MiB (target 64 MiB)\n", mz::kTreeEntries,
              reporter.counter("peak_MiB"));
  mz::PairedSaves(5);
  benchmark::Shutdown();
  return 0;
}
