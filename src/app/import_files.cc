#include "app/import_files.h"

#include "app/catalogue_editor.h"
#include "app/messages.h"
#include "base/gbk.h"
#include "documents/document_kind.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr uint8_t kFolderIcon = 1;
// Icons below this one are the automatic ones a parent trades for the folder icon.
constexpr uint8_t kFirstChosenIcon = 3;

// Office programs leave lock files named "~$" + the document's name beside it.
bool IsOfficeLockFile(const fs::path& file) {
  return file.filename().string().starts_with("~$");
}

}  // namespace

Result<NodeHandle> AddFileEntry(Workbench& workbench, const fs::path& file, AddPosition position,
                                NodeHandle reference, const ImportOptions& options,
                                RandomSource& random) {
  Catalogue& catalogue = workbench.catalogue();
  if (!workbench.entry_limit().AllowsAdding(catalogue.entry_count())) {
    const std::string message = EntryLimitMessage(workbench.entry_limit().limit());
    workbench.prompts().Tell(message);
    return Status::Refused(message).Shown();
  }
  Result<NewEntry> entry = ImportFile(file, DocumentStores::Of(workbench.working_folder()), options,
                                      LocalTime::Now(), random);
  if (!entry.ok()) {
    const std::string message = file.string() + ": " + entry.status().message();
    workbench.prompts().Tell(message);
    return entry.status().Shown();
  }
  if (!options.as_outside_link && !DocumentKindFromFileName(file.filename().string())) {
    entry->record.set_document_kind(DocumentKind::kArchive);
  }
  const bool visible = reference.valid() && catalogue.Contains(reference) &&
                       catalogue.TreeOf(reference) == CatalogueTree::kVisible;
  if (!visible) {
    reference = NodeHandle{};
  }
  Result<NodeHandle> node = catalogue.Insert(PlaceForNewEntry(catalogue, reference, position),
                                             std::move(entry->name), entry->record);
  if (!node.ok()) {
    // The stored data stays unused in the store, as after any entry removed unsaved.
    workbench.prompts().Tell(node.status().message());
    return node.status().Shown();
  }
  if (position == AddPosition::kChild && reference.valid()) {
    EntryRecord& parent = catalogue.mutable_record(reference);
    if (parent.display_icon() < kFirstChosenIcon) {
      parent.set_display_icon(kFolderIcon);
    }
  }
  if (catalogue.name(*node) == kUntitledEntryName) {
    catalogue.set_name(*node, DefaultEntryName(catalogue.visible_count()));
  }
  workbench.marks().set_current(*node);
  workbench.MarkChanged();
  return node;
}

ImportedFiles ImportFiles(Workbench& workbench, std::span<const fs::path> files,
                          const FileImport& import, Progress& progress, RandomSource& random) {
  ImportedFiles imported;
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    imported.status = editable;
    return imported;
  }
  ImportOptions options = import.options;
  options.read_progress = [&progress](uint64_t done, uint64_t total) {
    progress.Advance(done, total);
  };
  AddPosition position = import.position;
  NodeHandle reference = import.reference;
  for (const fs::path& file : files) {
    if (IsOfficeLockFile(file)) {
      continue;
    }
    progress.Report("文件：" + file.filename().string());
    Result<NodeHandle> node = AddFileEntry(workbench, file, position, reference, options, random);
    if (!node.ok()) {
      imported.status = node.status();
      break;
    }
    imported.entries.push_back(*node);
    reference = *node;
    if (position == AddPosition::kChild) {
      position = AddPosition::kSameLevel;
    }
  }
  progress.Finish();
  return imported;
}

}  // namespace mz
