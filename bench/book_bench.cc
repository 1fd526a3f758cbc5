// Opening and saving a large book, against the raw file operations they stand on.
//
// Builds once a book of 30 000 entries (about 200 MB: GBK text entries and already
// compressed pictures in a three-level catalogue), then measures:
//   open   - loading header, entry table and catalogue  vs  read() of those same bytes
//   save   - saving the book unchanged (organise + write) vs  cp of the book file, and
//            cp followed by sync (the save flushes the new book to disk before it
//            takes the old one's place)
//   tree   - peak memory of `mzs tree` on it
//   paired saves - in each of 5 runs, a save over the book with nothing edited and a
//            save after renaming one entry, each next to cp + sync of the same file;
//            the medians of the per-run ratios
// and prints the ratios against their targets (open 3x, save 2.5x, tree 64 MiB, paired
// saves 1.5x cp + sync).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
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
#include "seeded_random.h"

extern char** environ;

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr size_t kEntries = 30000;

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

struct Fixture {
  fs::path folder;
  fs::path book;
  fs::path mzs;
  NoPrompts prompts;
  SilentProgress progress;
  NoDialogs dialogs;
  std::unique_ptr<Workbench> workbench;

  Fixture() {
    folder = fs::temp_directory_path() / ("mz-book-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    book = folder / "large.mzs";
    mzs = MZ_MZS_PATH;
    auto root = PrepareWorkingRoot(folder);
    auto working = WorkingFolder::Create(*root, LocalTime::Now());
    workbench = std::make_unique<Workbench>(std::move(*working), prompts, progress, dialogs);
    Build();
  }

  ~Fixture() {
    workbench.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  void Build() {
    bench::Lcg random(42);
    Catalogue& catalogue = workbench->catalogue();
    DataStore store(workbench->working_folder().StorePath(Store::kContent));
    NodeHandle chapter;
    NodeHandle section;
    for (size_t i = 0; i < kEntries; ++i) {
      EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
      std::string block;
      if (i % 3 == 2) {
        record.set_document_kind(DocumentKind::kJpegPicture);
        block = EncodeChunked(Noise(random, 11000 + random.Next() % 4000), Compression::kStored,
                              SystemRandom());
      } else {
        block = EncodeChunked(ChineseText(random, 6000 + random.Next() % 4000),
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
    workbench->MarkChanged();
    if (!workbench->SaveTo(book, WriterMode::kSave).ok()) {
      std::fprintf(stderr, "could not write the benchmark book\n");
      std::abort();
    }
  }
};

Fixture& TheFixture() {
  static Fixture fixture;
  return fixture;
}

void BM_OpenBook(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  for (auto _ : state) {
    auto loaded = LoadBook(fixture.book, LoadOptions{});
    benchmark::DoNotOptimize(loaded.ok());
  }
}

// read() of exactly the bytes the loader reads: header, entry table, catalogue block,
// settings record.
void BM_ReadOpenedBytes(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  auto header = CheckBook(fixture.book, 0);
  const uint64_t head = kBookHeaderSize + header->notice_length() +
                        uint64_t{header->entry_count()} * header->entry_record_size() +
                        header->catalogue_text_length();
  std::vector<char> buffer(head);
  for (auto _ : state) {
    const int fd = open(fixture.book.c_str(), O_RDONLY);
    ssize_t got = pread(fd, buffer.data(), buffer.size(), 0);
    got += pread(fd, buffer.data(), kBookSettingsRecordSize,
                 static_cast<off_t>(SettingsRecordPosition(*header, 0)));
    close(fd);
    benchmark::DoNotOptimize(got);
  }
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

int Spawn(std::vector<std::string> arguments, const char* output, rusage* usage) {
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output != nullptr) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_TRUNC, 0);
  }
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return -1;
  }
  int status = 0;
  wait4(pid, &status, 0, usage);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CopyWithCp(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const std::string target = (fixture.folder / "cp.mzs").string();
  for (auto _ : state) {
    Spawn({"/bin/cp", fixture.book.string(), target}, nullptr, nullptr);
  }
}

// cp followed by a flush of the copy to disk: what a save that survives a crash costs
// at the least.
void BM_CopyWithCpAndSync(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  const std::string target = (fixture.folder / "cp.mzs").string();
  for (auto _ : state) {
    Spawn({"/bin/cp", fixture.book.string(), target}, nullptr, nullptr);
    Spawn({"/bin/sync", target}, nullptr, nullptr);
  }
}

void BM_TreePeakMemory(benchmark::State& state) {
  Fixture& fixture = TheFixture();
  rusage usage{};
  for (auto _ : state) {
    Spawn({fixture.mzs.string(), "tree", fixture.book.string()}, "/dev/null", &usage);
  }
  state.counters["peak_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double SecondsOf(const std::function<void()>& work) {
  const auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// Saves over the book itself, as the save command does, each next to cp + sync of the
// same file in the same run: with nothing edited, and after renaming one entry.
void PairedSaves(size_t runs) {
  Fixture& fixture = TheFixture();
  Workbench& workbench = *fixture.workbench;
  const std::string copy = (fixture.folder / "cp.mzs").string();
  auto copy_and_sync = [&] {
    Spawn({"/bin/cp", fixture.book.string(), copy}, nullptr, nullptr);
    Spawn({"/bin/sync", copy}, nullptr, nullptr);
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

BENCHMARK(BM_OpenBook)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReadOpenedBytes)->Unit(benchmark::kMillisecond)->Iterations(5);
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
  const double open = reporter.time("BM_OpenBook");
  const double read = reporter.time("BM_ReadOpenedBytes");
  const double save = reporter.time("BM_SaveUnchanged");
  const double cp = reporter.time("BM_CopyWithCp");
  const double cp_sync = reporter.time("BM_CopyWithCpAndSync");
  std::error_code error;
  std::printf("\nbook: %zu entries, %.1f MB\n", mz::kEntries,
              static_cast<double>(std::filesystem::file_size(mz::TheFixture().book, error)) / 1e6);
  if (read > 0) {
    std::printf("open / raw read of the same bytes: %.2fx (target 3x)\n", open / read);
  }
  if (cp > 0) {
    std::printf("unchanged save / cp:               %.2fx (target 2.5x)\n", save / cp);
  }
  if (cp_sync > 0) {
    std::printf("unchanged save / (cp + sync):      %.2fx\n", save / cp_sync);
  }
  std::printf("mzs tree peak memory:              %.1f MiB (target 64 MiB)\n",
              reporter.counter("peak_MiB"));
  mz::PairedSaves(5);
  benchmark::Shutdown();
  return 0;
}
