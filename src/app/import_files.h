// Files as new entries of the open book: the per-file import step that every road into
// the book shares (the command-line tool's add, the window's batch import and dropped
// files, a new entry made from the entry template).
//
// One step makes one entry: it refuses when the catalogue is full (the entry-limit
// message is shown), creates the entry relative to a reference entry, stores the file
// (or records a link to it, ImportOptions::as_outside_link) through the import
// module's ImportFile, names it from the file (the page title for a stored web page;
// "目录" + count for a file that gives no name), gives it the default icons of the
// options, makes it the current entry and marks the book changed. A file of no known
// document kind is kept as an archive entry (kind kArchive), to be exported as it is,
// instead of being shown as rich text it is not.
//
// A batch runs the step for each file in order. Each new entry becomes the reference
// of the next one, so kSameLevel gives consecutive entries, kChild makes the files
// consecutive children of the reference (the first as its last child, a parent whose
// icon is below 3 getting the folder icon) and kBefore puts each file directly before
// the previous one (the files end up before the reference in reverse order). The
// first failure ends the batch; the entries made before it stay.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "app/workbench.h"
#include "base/random.h"
#include "base/status.h"
#include "catalogue/catalogue_commands.h"
#include "import/store_document.h"
#include "platform/progress.h"

namespace mz {

struct FileImport {
  AddPosition position = AddPosition::kSameLevel;
  // The entry the first file is placed against; invalid (or not a visible entry): the
  // end of the root level.
  NodeHandle reference;
  ImportOptions options;  // link or store, web page titles, icons of the new records
};

// The per-file step for one file at `position` relative to `reference`. A failure of
// storing leaves no entry and nothing in the stores; every failure has been shown to
// the user (shown()).
Result<NodeHandle> AddFileEntry(Workbench& workbench, const std::filesystem::path& file,
                                AddPosition position, NodeHandle reference,
                                const ImportOptions& options,
                                RandomSource& random = SystemRandom());

struct ImportedFiles {
  std::vector<NodeHandle> entries;  // the new entries, in the order of the files
  Status status;                    // the failure that ended the batch (shown), or Ok
};

// The batch: refused in a read-only or browse-mode book (nothing changes). Files whose
// names begin with "~$" (office lock files) are skipped. `progress` shows "文件：" and
// the file name for each file, and how far a stored file has been read.
ImportedFiles ImportFiles(Workbench& workbench, std::span<const std::filesystem::path> files,
                          const FileImport& import, Progress& progress,
                          RandomSource& random = SystemRandom());

}  // namespace mz
