// A big-file book: opening it, editing one entry and saving, against the size of its
// data. In big-file mode a save writes only the index (header, entry table, catalogue,
// book settings), so its time and the bytes it writes follow the entry count, not the
// data. Builds a book of ENTRIES entries and about DATA_MB megabytes of data (arguments;
// default 100 000 entries and 2000 MB), makes it a big-file book, then in each of 5
// runs opens it, appends a new version of one entry's document to the content data
// file and saves the index. Prints the medians, the bytes written per save and, for
// scale, the time of an ordinary save of the same book.
//   mz_big_file_bench [ENTRIES [DATA_MB]]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "storage/big_file_book.h"
#include "storage/big_file_folder.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/book_writer.h"
#include "storage/data_store.h"
#include "seeded_random.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

double SecondsOf(const std::function<void()>& work) {
  const auto begin = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

std::string Noise(bench::Lcg& random, size_t size) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(random.Next() >> 7);
  }
  return bytes;
}

void Die(const char* what, const Status& status) {
  std::fprintf(stderr, "%s: %s\n", what, status.message().c_str());
  std::exit(1);
}

int Run(size_t entries, uint64_t data_mb) {
  // Naming the folder after the process id keeps two runs at the same time from sharing one; Die
  // exits without removing it.
  const fs::path folder = fs::temp_directory_path() / ("mz-big-file-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  Result<fs::path> root = PrepareWorkingRoot(folder);
  Result<WorkingFolder> working = WorkingFolder::Create(*root, LocalTime::Now());
  if (!working.ok()) {
    Die("working folder", working.status());
  }
  (void)working->TruncateStores();
  const fs::path book = folder / "big.mzs";

  // Stored (uncompressed) noise: the data's size is what matters here, not its coding.
  bench::Lcg random(7);
  // Bytes of data per entry, by integer division: the defaults give 2000 * 1000 * 1000 / 100000 =
  // 20000 bytes.
  const size_t each = static_cast<size_t>(data_mb * 1000 * 1000 / entries);
  // The extra 4096 bytes let every slice substr(i % 4096, each) hold a full `each` bytes, so
  // consecutive entries get different bytes from one shared buffer.
  const std::string sample = Noise(random, each + 4096);
  std::vector<CatalogueLine> lines;
  lines.reserve(entries);
  {
    DataStore store(working->StorePath(Store::kContent));
    Result<StoreItemWriter> writer = StoreItemWriter::Open(store.path());
    // Each entry becomes one committed item: four zero bytes, then the stored block. Its record's
    // content piece gets the length of the block alone.
    for (size_t i = 0; i < entries; ++i) {
      EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
      const std::string block =
          EncodeBlock(std::string_view(sample).substr(i % 4096, each), Compression::kStored,
                      SystemRandom());
      writer->NextItem();
      (void)writer->Write(std::string(4, '\0'));
      (void)writer->Write(block);
      if (Status committed = writer->Commit(); !committed.ok()) {
        Die("data", committed);
      }
      record.set_piece(EntryPiece::kContent, {static_cast<int64_t>(writer->offset() + 1),
                                              static_cast<uint32_t>(block.size()), kInStore});
      // Depth 0 on every hundredth entry and 1 otherwise: 100000 entries give 1000 top-level
      // lines, each followed by 99 lines under it.
      lines.push_back({static_cast<uint32_t>(i % 100 == 0 ? 0 : 1),
                       gbk::FromUtf8("第" + std::to_string(i) + "节").value(), record});
    }
  }
  // The request keeps pointers into `held` and into the working folder, not copies. `held` must
  // stay alive and must not reallocate until the write has used the request.
  auto request_for = [&](const fs::path& target, std::vector<CatalogueLine>& held,
                         const EntryDataSources& sources, const BookBlocks& blocks) {
    WriteRequest request;
    request.target = target;
    request.blocks = blocks;
    for (CatalogueLine& line : held) {
      request.entries.push_back({line.depth, &line.name, &line.record});
    }
    request.sources = sources;
    request.working = &*working;
    request.records_save = false;
    request.now = LocalTime::Now();
    return request;
  };
  BookBlocks blocks;
  blocks.header = NewBookHeader(SystemRandom(), LocalTime::Now());
  blocks.settings.ResetForNewBook(20, "240506070809.bj");
  EntryDataSources stores;
  for (Store store : kAllStores) {
    stores.stores[static_cast<size_t>(store)] = working->StorePath(store);
  }
  WriteRequest first = request_for(book, lines, stores, blocks);
  double ordinary = 0;
  ordinary = SecondsOf([&] {
    if (Result<WrittenBook> written = WriteBook(first); !written.ok()) {
      Die("ordinary book", written.status());
    }
  });
  // The size of the whole book file after the ordinary save, printed later next to the index size
  // of a big-file save.
  const uint64_t ordinary_size = fs::file_size(book);
  BigFileJob job;
  job.working = &*working;
  job.now = LocalTime::Now();
  if (Status entered = EnterBigFileMode(book, job); !entered.ok()) {
    Die("big-file mode", entered);
  }
  (void)working->TruncateStores();
  // Paths of the book's data files, indexed by Store. Stored records are made to point into these
  // from here on, and the working stores are emptied just before.
  const DataFilePaths data = BigFileDataFiles(BigFileFolder(book));

  std::vector<double> opens;
  std::vector<double> saves;
  std::vector<double> edits;
  uint64_t written_bytes = 0;
  for (int run = 0; run < 5; ++run) {
    // The result is made inside the timed lambda, so the optional holds it past the timing. Only
    // LoadBook itself is counted.
    std::optional<Result<LoadedBook>> opened;
    opens.push_back(SecondsOf([&] {
      LoadOptions options;
      options.big_file_mode = true;
      opened.emplace(LoadBook(book, options));
    }));
    if (!opened->ok()) {
      Die("open", opened->status());
    }
    Result<LoadedBook>& loaded = *opened;
    edits.push_back(SecondsOf([&] {
      const std::string block = EncodeBlock(Noise(random, 20000), Compression::kDefault,
                                            SystemRandom());
      Result<StoreItemRef> item =
          DataStore(data[static_cast<size_t>(Store::kContent)]).AppendItem(block);
      loaded->lines[1].record.set_piece(EntryPiece::kContent, {item->pos, item->length, kInStore});
    }));
    EntryDataSources sources;
    sources.book_file = book;
    sources.layout = loaded->layout;
    std::copy(data.begin(), data.end(), sources.stores.begin());
    // Built from the loaded lines, so the save writes the edited record. WriteBigFileIndex
    // rewrites the book file itself, and the data files are only read through `sources`.
    WriteRequest save = request_for(book, loaded->lines, sources, loaded->blocks);
    saves.push_back(SecondsOf([&] {
      if (Result<WrittenBook> written = WriteBigFileIndex(save, BigFileFolder(book));
          !written.ok()) {
        Die("save", written.status());
      }
    }));
    // The book file now holds only the index, so its size after the last run stands for the bytes
    // each save writes.
    written_bytes = fs::file_size(book);
  }
  // Summed after the runs, so this includes the five 20000-byte items the edits appended.
  uint64_t data_bytes = 0;
  for (const fs::path& file : data) {
    data_bytes += fs::file_size(file);
  }
  std::printf("big-file book: %zu entries, data %.1f MB, index %.2f MB\n", entries,
              static_cast<double>(data_bytes) / 1e6, static_cast<double>(written_bytes) / 1e6);
  std::printf("open (median of 5):          %8.1f ms\n", Median(opens) * 1000);
  std::printf("edit one entry (median):     %8.1f ms\n", Median(edits) * 1000);
  std::printf("save (median of 5):          %8.1f ms, %.2f MB written per save (%.3f%% of the data)\n",
              Median(saves) * 1000, static_cast<double>(written_bytes) / 1e6,
              100.0 * static_cast<double>(written_bytes) / static_cast<double>(data_bytes));
  std::printf("ordinary save of the same book: %8.1f ms, %.1f MB written; big-file save is %.1fx faster\n",
              ordinary * 1000, static_cast<double>(ordinary_size) / 1e6,
              ordinary / std::max(Median(saves), 1e-9));
  std::error_code ignored;
  // The error_code overload reports failure there instead of throwing, so cleanup problems do not
  // change the exit code.
  fs::remove_all(folder, ignored);
  return 0;
}

}  // namespace
}  // namespace mz

int main(int argc, char** argv) {
  // strtoull returns 0 for text that is not a number, and Run's clamps then turn that 0 into 2
  // entries or 1 MB.
  const size_t entries = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
  const uint64_t data_mb = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2000;
  // At least 2 entries so that loaded->lines[1] exists for the edit, and at least 1 MB of data.
  return mz::Run(std::max<size_t>(entries, 2), std::max<uint64_t>(data_mb, 1));
}
