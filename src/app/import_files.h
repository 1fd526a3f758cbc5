// Files and folders as new entries of the open book: the per-file import step that
// every road into the book shares (the command-line tool's add and import, the
// window's batch and folder import, a new entry made from the entry template).
//
// One step makes one entry: it refuses when the catalogue is full (the entry-limit
// message), creates the entry relative to a reference entry, stores the file (or
// records a link to it, ImportOptions::as_outside_link) through the import module's
// ImportFile, names it from the file (the page title for a stored web page; "目录" +
// count for a file that gives no name), gives it the default icons of the options,
// makes it the current entry and marks the book changed. A file of no known document
// kind is kept as an archive entry (kind kArchive), to be exported as it is, instead of
// being shown as rich text it is not.
//
// A batch runs the step for each file in order. Files to be stored are encoded on
// worker threads, a bounded number of files ahead (an item past a few MiB waits in a
// scratch file, not in memory), while the importing thread places the entries and
// appends their items to the content store strictly in the order of the walk: the
// store and the catalogue come out as one thread would make them. Each new entry becomes the reference
// of the next one, so kSameLevel gives consecutive entries, kChild makes the files
// consecutive children of the reference (the first as its last child, a parent whose
// icon is below 3 getting the folder icon) and kBefore puts each file directly before
// the previous one (the files end up before the reference in reverse order).
//
// A folder becomes an entry of its own (its name, no document) with its files and
// sub-folders under it, walked as folder_walk.h says; the first path of an import goes
// at the import's position, everything after it follows as above.
//
// Failures: with a log (FileImport::log), a file that cannot be read or stored is
// logged and left out and the import goes on; a full catalogue or a full store ends it
// (shown). Without a log the first failure is shown and ends the batch. Either way the
// entries made before stay, each complete: a cancelled or failed import leaves a
// consistent book.
#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <vector>

#include "app/workbench.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue_commands.h"
#include "import/import_log.h"
#include "import/office_text.h"
#include "import/store_document.h"
#include "import/type_filter.h"
#include "platform/progress.h"

namespace mz {

// How far an import has come, for a progress bar.
struct ImportTally {
  uint64_t files_done = 0;
  uint64_t files_total = 0;  // known before the first file
  uint64_t bytes_done = 0;   // of files done
  uint64_t bytes_total = 0;
};

struct FileImport {
  AddPosition position = AddPosition::kSameLevel;
  // The entry the first file is placed against; invalid (or not a visible entry): the
  // end of the root level.
  NodeHandle reference;
  ImportOptions options;  // link or store, titles, page links, icons of the new records
  // The files a folder takes (files named directly are always taken).
  TypeFilter filter = TypeFilter::AllTypes();
  // Where problems go (see above); none: the first failure ends the import.
  ImportLog* log = nullptr;
  // Word and WPS documents stored by the import get their text copies from this
  // converter, in one run once the files are stored; none: no copies.
  const OfficeConverter* office = nullptr;
  // Told after each file.
  std::function<void(const ImportTally&)> on_tally;
  // Threads that encode (compress) files ahead of the one that appends them to the
  // store: 0 = one per core; 1 = the importing thread does everything itself. The book
  // comes out the same either way (the files are placed and appended in order).
  size_t threads = 0;
};

// The per-file step for one file at `position` relative to `reference`. A failure of
// storing leaves no entry and nothing in the stores; every failure has been shown to
// the user (shown()).
Result<NodeHandle> AddFileEntry(Workbench& workbench, const std::filesystem::path& file,
                                AddPosition position, NodeHandle reference,
                                const ImportOptions& options,
                                RandomSource& random = SystemRandom());

struct ImportedFiles {
  std::vector<NodeHandle> entries;  // the new entries (folders too), in the order made
  // The failure that ended the import (shown), Status::Cancelled() when the user
  // stopped it, or Ok.
  Status status;
  size_t text_copies = 0;  // Word and WPS documents given a text copy
};

// The batch: refused in a read-only or browse-mode book (nothing changes). Files whose
// names begin with "~$" (office lock files) are skipped. `progress` shows "文件：" and
// the file name for each file, and how far a stored file has been read; its cancel
// button stops the batch between files.
ImportedFiles ImportFiles(Workbench& workbench, std::span<const std::filesystem::path> files,
                          const FileImport& import, Progress& progress,
                          RandomSource& random = SystemRandom());

// Files and folders, sorted by their full paths in the catalogue's collation first (so
// that the order never depends on how they were chosen). Otherwise as ImportFiles.
ImportedFiles ImportPaths(Workbench& workbench, std::span<const std::filesystem::path> paths,
                          const FileImport& import, Progress& progress,
                          RandomSource& random = SystemRandom());

// Said when the office converter cannot run: the documents are in the book, without the
// text that content search would find them by.
inline constexpr std::string_view kNoOfficeTextMessage =
    "无法启动 LibreOffice（soffice），Word/WPS 文档已导入，但没有建立全文搜索文本";

}  // namespace mz
