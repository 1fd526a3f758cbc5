// Merging a book of nearly 30 000 entries into another with `mzs merge`: entries merged per second
// and the peak memory of the merge, against the peak memory of merging a book of the
// same entries holding ten times the data (memory should follow the entries, not the
// bytes). The texts are printable characters from a seeded generator, which compress
// little, so the larger book really stores about ten times the bytes. The peer is `cp`
// of the same book in the same run: the cost of moving its bytes at all.
//
//   mz_merge_bench [RUNS]     (default 3; the median of the runs is reported)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "seeded_random.h"

namespace {

namespace fs = std::filesystem;
using mz::bench::RunResult;
using mz::bench::Spawn;

// With the folder entries the import adds, the book stays below the entry limit of
// 30 000 that a merge must keep.
constexpr int kEntries = 29500;

// `kEntries` text files of about `size` bytes in folders of 100: lines of printable
// ASCII drawn from a seeded generator (the same books in every run).
void MakeFolder(const fs::path& root, size_t size) {
  mz::bench::Lcg random(11);
  for (int i = 0; i < kEntries; ++i) {
    const fs::path folder = root / ("part" + std::to_string(i / 100));
    fs::create_directories(folder);
    std::string text = "entry " + std::to_string(i) + "\r\n";
    while (text.size() < size) {
      for (int column = 0; column < 78; ++column) {
        text += static_cast<char>('!' + random.Next() % 94);
      }
      text += "\r\n";
    }
    std::ofstream(folder / ("t" + std::to_string(i) + ".txt"), std::ios::binary) << text;
  }
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Merged {
  double seconds = 0;
  double peak_mib = 0;
};

// The median merge of `other` into a fresh one-entry book, over `runs` runs.
Merged MergeInto(const fs::path& work, const fs::path& other, int runs) {
  std::vector<double> times;
  double peak = 0;
  for (int run = 0; run < runs; ++run) {
    const fs::path base = work / "base.mzs";
    fs::remove(base);
    Spawn({MZ_MZS_PATH, "new", base.string()});
    const RunResult merged = Spawn({MZ_MZS_PATH, "merge", base.string(), other.string()});
    if (merged.status != 0) {
      std::fprintf(stderr, "mzs merge failed (%d)\n", merged.status);
      std::exit(1);
    }
    times.push_back(merged.seconds);
    peak = std::max(peak, merged.peak_mib);
  }
  return Merged{Median(times), peak};
}

// The median time of `cp` copying `other`, over `runs` runs.
double CopyTime(const fs::path& work, const fs::path& other, int runs) {
  std::vector<double> times;
  for (int run = 0; run < runs; ++run) {
    const fs::path copy = work / "copy.mzs";
    fs::remove(copy);
    times.push_back(Spawn({"cp", other.string(), copy.string()}).seconds);
  }
  return Median(times);
}

fs::path MakeBook(const fs::path& work, const std::string& name, size_t file_size) {
  const fs::path folder = work / (name + "-files");
  MakeFolder(folder, file_size);
  const fs::path book = work / (name + ".mzs");
  Spawn({MZ_MZS_PATH, "new", book.string()});
  Spawn({MZ_MZS_PATH, "import", book.string(), folder.string()});
  fs::remove_all(folder);
  return book;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path work = fs::temp_directory_path() / ("mz-merge-bench-" + std::to_string(getpid()));
  fs::create_directories(work);
  const fs::path small = MakeBook(work, "small", 300);
  const fs::path large = MakeBook(work, "large", 3000);
  // The import adds a folder entry per folder besides the files.
  const int entries = kEntries + kEntries / 100 + 1;
  std::printf("books: %d entries, %.1f MB and %.1f MB (%.1fx)\n", entries,
              static_cast<double>(fs::file_size(small)) / 1e6,
              static_cast<double>(fs::file_size(large)) / 1e6,
              static_cast<double>(fs::file_size(large)) / static_cast<double>(fs::file_size(small)));
  const Merged a = MergeInto(work, small, runs);
  const Merged b = MergeInto(work, large, runs);
  std::printf("mzs merge: %.2f s (%.0f entries/s), peak %.1f MiB\n", a.seconds, entries / a.seconds,
              a.peak_mib);
  std::printf("mzs merge of 10x the data: %.2f s (%.0f entries/s), peak %.1f MiB\n", b.seconds,
              entries / b.seconds, b.peak_mib);
  const double copy_a = CopyTime(work, small, runs);
  const double copy_b = CopyTime(work, large, runs);
  std::printf("cp of the book: %.3f s and %.3f s (merge / cp: %.1f and %.1f)\n", copy_a, copy_b,
              a.seconds / copy_a, b.seconds / copy_b);
  std::error_code error;
  fs::remove_all(work, error);
  return 0;
}
