// An entry and its descendants (or the whole catalogue) as a folder tree of files.
//
// Every entry's document is written byte for byte as `mzs extract` writes it (rich text
// as stored, ".txt" for a plain-text entry, a web page with its files folder under the
// names stored in the book), named after its cleaned caption as an export name
// (ExportName of CleanCaption, made safe by SafeFileName) with the extension of its
// kind. The children of an entry lie in a folder named like the entry, beside the
// entry's file. Two siblings whose names agree do not overwrite each other: the later
// one gets " (N)" added, N its entry index. Entries without a stored document (link
// entries, empty entries) and guarded entries give no file; their children still get
// their folder.
#pragma once

#include "publish/publisher.h"

namespace mz {

// Captions are cut to this many characters before they name a file or folder.
inline constexpr size_t kExportNameCharacters = 250;

class BranchFilesExport final : public Publisher {
 public:
  std::string_view name() const override { return "tree"; }
  bool writes_folder() const override { return true; }
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;
};

// The extension an entry's document is written with: its kind's, ".txt" for a
// plain-text entry.
std::string EntryFileExtension(const EntryRecord& record);

}  // namespace mz
