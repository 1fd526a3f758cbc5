/*
 * Writes a branch of the catalogue as a folder tree, one file per published entry. Publish walks
 * the entries in order and keeps a stack of folders, one per depth. It creates a folder named
 * after an entry when that entry's first child arrives, then hands each entry to WriteEntry. Every
 * name in a folder goes through the shared FolderNames, so siblings with equal names are given
 * distinct names. Web-page entries take a detour through PlacePage.
 */
#include "publish/branch_files_export.h"

#include <system_error>

#include "base/safe_path.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "publish/export_names.h"
#include "publish/folder_names.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Cleaned caption, cut to kExportNameCharacters characters, then passed through ExportName.
std::string StemOf(const PublishedEntry& entry) {
  return ExportName(CutToCharacters(CleanCaption(entry.caption), kExportNameCharacters));
}

Result<fs::path> JoinedFolder(const fs::path& parent, const std::string& name) {
  Result<fs::path> folder = SafeJoinUtf8(parent, name);
  if (!folder.ok()) {
    return folder.status();
  }
  std::error_code error;
  fs::create_directory(*folder, error);
  if (error) {
    return Status::IoError("无法建立文件夹 " + folder->string() + "：" + error.message());
  }
  return *folder;
}

// A web page is unpacked into a folder of its own first; then the page takes the
// entry's name and its files folder (and anything else packed with it) keeps the
// stored name its links use.
Status PlacePage(const PublishedEntry& entry, const EntryDataSources& sources,
                 const fs::path& folder, FolderNames& names) {
  // Named after the entry index, so every entry gets its own unpack folder inside the target
  // folder.
  const fs::path unpack = folder / (".mz-page-" + std::to_string(entry.index));
  std::error_code error;
  fs::create_directory(unpack, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  Status status = Status::Ok();
  Result<std::optional<fs::path>> page =
      ExtractEntryDocument(*entry.record, sources, unpack / "page.htm");
  if (!page.ok()) {
    status = page.status();
  } else if (*page) {
    for (const fs::directory_entry& item : fs::directory_iterator(unpack)) {
      const std::string stored = item.path().filename().string();
      // Only the extracted page itself takes the entry's name and keeps its extension. Its files
      // folder and any other unpacked item keeps its stored name, because the page's links use
      // that name.
      const bool main = item.path() == **page;
      const std::string name =
          main ? names.Claim(folder, StemOf(entry), std::string(FileExtension(stored)), entry.index)
               : names.Claim(folder, stored, "", entry.index);
      fs::rename(item.path(), folder / name, error);
      if (error) {
        status = Status::IoError("无法写入 " + name + "：" + error.message());
        break;
      }
    }
  }
  // Runs on success and on failure alike. Its own error is ignored, so the status reported is the
  // extraction's or the rename's.
  fs::remove_all(unpack, error);
  return status;
}

Status WriteEntry(const PublishedEntry& entry, const EntryDataSources& sources,
                  const fs::path& folder, FolderNames& names) {
  if (entry.record->document_kind() == DocumentKind::kWebPageFolder) {
    return PlacePage(entry, sources, folder, names);
  }
  const std::string name =
      names.Claim(folder, StemOf(entry), EntryFileExtension(*entry.record), entry.index);
  Result<fs::path> file = SafeJoinUtf8(folder, name);
  if (!file.ok()) {
    return file.status();
  }
  Result<std::optional<fs::path>> written = ExtractEntryDocument(*entry.record, sources, *file);
  return written.ok() ? Status::Ok() : written.status();
}

}  // namespace

std::string EntryFileExtension(const EntryRecord& record) {
  // A rich-text entry whose link_pos_is_mark() holds is written as ".txt". Every other entry takes
  // the extension of its kind.
  if (record.document_kind() == DocumentKind::kRichText && record.link_pos_is_mark()) {
    return ".txt";
  }
  return std::string(FileExtensionOfKind(record.document_kind()));
}

Result<PublishReport> BranchFilesExport::Publish(const PublishSource& source,
                                                 const std::filesystem::path& target,
                                                 const PublishOptions& options,
                                                 Progress& progress) {
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  if (entries.empty()) {
    return Status::Refused("没数据可导出!");
  }
  Result<TargetFolder> out = TargetFolder::Create(target, options.replace);
  if (!out.ok()) {
    return out.status();
  }
  PublishReport report;
  FolderNames names;
  // folders[d] is the folder that receives entries of depth d. Entries at depth 0 go into the
  // target folder itself.
  std::vector<fs::path> folders{out->path()};  // the folder of each level down to here
  const PublishedEntry* previous = nullptr;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PublishedEntry& entry = entries[i];
    progress.Report(ProgressText(entry));
    progress.Advance(i, entries.size());
    // Going back up drops the folders of deeper levels. Example: after an entry of depth 2, a
    // depth-0 entry cuts the stack back to its one root folder.
    folders.resize(std::min(folders.size(), entry.depth + 1));
    // With a single root folder, a depth-0 entry writes into it. A following depth-1 entry finds
    // size 1 equal to its depth, so a folder named after the previous entry is made in the root
    // and pushed.
    if (folders.size() == entry.depth) {  // the first child of `previous`
      Result<fs::path> folder = JoinedFolder(
          folders.back(), names.Claim(folders.back(), StemOf(*previous), "", previous->index));
      if (!folder.ok()) {
        progress.Finish();
        return folder.status();
      }
      folders.push_back(*folder);
    }
    // Set before the guarded check, so a guarded entry still gives its children a folder.
    previous = &entry;
    if (entry.guarded) {
      NoteGuarded(entry, report);
      continue;
    }
    if (Status written = WriteEntry(entry, source.sources, folders.back(), names); !written.ok()) {
      progress.Finish();
      // The failing entry's progress text is put in front of the error message.
      return written.WithMessage(ProgressText(entry) + "：" + written.message());
    }
    ++report.published_entries;
  }
  // Reached only after every entry was written; any earlier failure returns without calling Place.
  Status placed = out->Place();
  progress.Finish();
  if (!placed.ok()) {
    return placed;
  }
  report.written.push_back(target);
  return report;
}

}  // namespace mz
