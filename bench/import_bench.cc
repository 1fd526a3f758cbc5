// Importing a folder of 3 000 files (about 100 MB: GBK text, RTF, web pages with their
// pictures in a sibling folder, JPEG-sized opaque files) into a new book with `mzs
// import`, against `tar czf` of the same folder in the same run; then the peak memory of
// the import for 3 000 and for 30 000 files (the 30 000 of a tenth of the size each, so
// that the count, not the bytes, grows).
//
//   mz_import_bench [RUNS]     (default 3; the median of the runs is reported)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
using mz::bench::PeakMemory;
using mz::bench::Spawn;

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ChineseText(mz::bench::Lcg& random, size_t size) {
  std::string text;
  while (text.size() < size) {
    if (random.Next() % 23 == 0) {
      text += "\xA1\xA3\r\n";
      continue;
    }
    text += static_cast<char>(0xB0 + random.Next() % 40);
    text += static_cast<char>(0xA1 + random.Next() % 94);
  }
  return text;
}

std::string Opaque(mz::bench::Lcg& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random.Next());
  }
  return bytes;
}

// `groups` groups of six files: two texts, an RTF, a page with its picture, a picture.
// `scale` 1 gives about 33 KB per file.
void MakeFolder(const fs::path& root, size_t groups, size_t scale_down) {
  mz::bench::Lcg random(42);
  for (size_t g = 0; g < groups; ++g) {
    const fs::path folder = root / ("part" + std::to_string(g / 100));
    fs::create_directories(folder / "pages");
    fs::create_directories(folder / "pic");
    const std::string n = std::to_string(g);
    Write(folder / ("a" + n + ".txt"), ChineseText(random, 30000 / scale_down));
    Write(folder / ("b" + n + ".txt"), ChineseText(random, 30000 / scale_down));
    Write(folder / ("c" + n + ".rtf"),
          "{\\rtf1\\ansi\\ansicpg936 " + ChineseText(random, 30000 / scale_down) + "}");
    Write(folder / "pages" / ("p" + n + ".htm"),
          "<html><head><meta charset=\"gbk\"><title>" + ChineseText(random, 20) +
              "</title></head><body><p>" + ChineseText(random, 3000 / scale_down) +
              "</p><img src=\"../pic/q" + n + ".jpg\"></body></html>");
    Write(folder / "pic" / ("q" + n + ".jpg"), Opaque(random, 50000 / scale_down));
    Write(folder / "pic" / ("r" + n + ".jpg"), Opaque(random, 50000 / scale_down));
  }
}

uint64_t FolderBytes(const fs::path& root) {
  uint64_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) {
      total += entry.file_size();
    }
  }
  return total;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

RunResult Import(const fs::path& work, const fs::path& folder) {
  const fs::path book = work / "bench.mzs";
  fs::remove(book);
  Spawn({MZ_MZS_PATH, "new", book.string()});
  return Spawn({MZ_MZS_PATH, "import", book.string(), folder.string()});
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  const fs::path work = fs::temp_directory_path() / ("mz-import-bench-" + std::to_string(getpid()));
  const fs::path small = work / "files3000";
  MakeFolder(small, 500, 1);
  std::printf("folder: 3000 files, %.1f MB\n", static_cast<double>(FolderBytes(small)) / 1e6);

  std::vector<double> import_times;
  std::vector<double> tar_times;
  double peak_3000 = 0;
  for (int run = 0; run < runs; ++run) {
    const RunResult imported = Import(work, small);
    if (imported.status > 1) {
      std::fprintf(stderr, "mzs import failed (%d)\n", imported.status);
      return 1;
    }
    import_times.push_back(imported.seconds);
    peak_3000 = std::max(peak_3000, imported.peak_mib);
    tar_times.push_back(
        Spawn({"tar", "czf", (work / "bench.tgz").string(), "-C", small.string(), "."},
              PeakMemory::kNotMeasured)
            .seconds);
  }
  const double import_median = Median(import_times);
  const double tar_median = Median(tar_times);
  std::printf("mzs import: %.2f s   tar czf: %.2f s   ratio %.2fx (target 1.0x, goal 0.6x)\n",
              import_median, tar_median, import_median / tar_median);

  const fs::path many = work / "files30000";
  MakeFolder(many, 5000, 10);
  std::printf("folder: 30000 files, %.1f MB\n", static_cast<double>(FolderBytes(many)) / 1e6);
  const RunResult imported_many = Import(work, many);
  std::printf("peak memory of mzs import: %.1f MiB for 3000 files, %.1f MiB for 30000 files\n",
              peak_3000, imported_many.peak_mib);
  std::error_code error;
  fs::remove_all(work, error);
  return 0;
}
