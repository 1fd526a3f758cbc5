// Arbitrary bytes as a book file or a reader program carrying one: the locator, the
// pre-checks and then the loader, which a damaged or
// hostile book reaches past its checksums only if it forges them, so the loader is run
// on every input whatever the checks say. Packs are unpacked into <root>/work and
// <root>/resources; nothing may appear anywhere else under <root>.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "fuzz_target.h"
#include "storage/book_reader.h"

namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
  return FuzzFolder("mz_book_fuzz");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path book = Root() / "book.mzs";
  {
    std::ofstream out(book, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  mz::LoadOptions options;
  options.working_folder = Root() / "work";
  options.resource_root = Root() / "resources";
  fs::create_directories(options.working_folder);
  fs::create_directories(options.resource_root);

  // A reader program carrying a book names its start in its slot; any other file starts
  // at 0.
  const mz::Result<uint64_t> start = mz::LocateBook(book);
  if (start.ok()) {
    MZ_FUZZ_CHECK(*start <= size);
    options.start = *start;
  }
  (void)mz::CheckBook(book, options.start);
  const mz::Result<mz::LoadedBook> loaded = mz::LoadBook(book, options);
  if (loaded.ok()) {
    MZ_FUZZ_CHECK(loaded->lines.size() == loaded->blocks.header.entry_count());
  }

  std::set<fs::path> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(Root())) {
    names.insert(entry.path().filename());
  }
  MZ_FUZZ_CHECK((names == std::set<fs::path>{"book.mzs", "resources", "work"}));
  fs::remove_all(options.working_folder);
  fs::remove_all(options.resource_root);
  return 0;
}
