#include "app/import_files.h"

#include <algorithm>
#include <system_error>

#include "app/catalogue_editor.h"
#include "app/messages.h"
#include "app/search_index_commands.h"
#include "base/gbk.h"
#include "documents/document_kind.h"
#include "import/folder_walk.h"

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

// A failure after which no further file can go in: the catalogue or the store is full.
bool EndsTheImport(const Status& status) {
  return status.IsRefused() || status.IsTooLarge() || status.IsCancelled();
}

NodeHandle VisibleOrNone(const Catalogue& catalogue, NodeHandle reference) {
  const bool visible = reference.valid() && catalogue.Contains(reference) &&
                       catalogue.TreeOf(reference) == CatalogueTree::kVisible;
  return visible ? reference : NodeHandle{};
}

Status CheckRoom(Workbench& workbench) {
  if (!workbench.entry_limit().AllowsAdding(workbench.catalogue().entry_count())) {
    return Status::Refused(EntryLimitMessage(workbench.entry_limit().limit()));
  }
  return Status::Ok();
}

// Puts a made entry into the catalogue at `position` relative to `reference`.
Result<NodeHandle> PlaceEntry(Workbench& workbench, std::string name, const EntryRecord& record,
                              AddPosition position, NodeHandle reference) {
  Catalogue& catalogue = workbench.catalogue();
  reference = VisibleOrNone(catalogue, reference);
  Result<NodeHandle> node =
      catalogue.Insert(PlaceForNewEntry(catalogue, reference, position), std::move(name), record);
  if (!node.ok()) {
    return node.status();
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

// The step without telling the user: the failure comes back unshown.
Result<NodeHandle> AddFileEntryQuietly(Workbench& workbench, const fs::path& file,
                                       AddPosition position, NodeHandle reference,
                                       const ImportOptions& options, RandomSource& random,
                                       std::vector<RefusedReference>* refused) {
  if (Status room = CheckRoom(workbench); !room.ok()) {
    return room;
  }
  Result<NewEntry> entry = ImportFile(file, DocumentStores::Of(workbench.working_folder()), options,
                                      LocalTime::Now(), random);
  if (!entry.ok()) {
    return entry.status();
  }
  if (!options.as_outside_link && !DocumentKindFromFileName(file.filename().string())) {
    entry->record.set_document_kind(DocumentKind::kArchive);
  }
  if (refused != nullptr) {
    *refused = std::move(entry->refused_references);
  }
  // On failure the stored data stays unused in the store, as after any entry removed
  // unsaved.
  return PlaceEntry(workbench, std::move(entry->name), entry->record, position, reference);
}

bool WantsTextCopy(const EntryRecord& record) {
  const DocumentKind kind = record.document_kind();
  return record.content_form() == ContentForm::kStored &&
         (kind == DocumentKind::kWordDocument || kind == DocumentKind::kWordDocument2007 ||
          kind == DocumentKind::kWpsDocument);
}

// One import run: the reference and position moving along as entries are made.
class Importer final : public FolderVisitor {
 public:
  Importer(Workbench& workbench, const FileImport& import, Progress& progress,
           RandomSource& random)
      : workbench_(workbench),
        import_(import),
        progress_(progress),
        random_(random),
        options_(import.options),
        position_(import.position),
        reference_(import.reference) {
    options_.read_progress = [this](uint64_t done, uint64_t total) {
      progress_.Advance(done, total);
    };
  }

  void CountFiles(std::span<const fs::path> paths) {
    for (const fs::path& path : paths) {
      std::error_code error;
      if (fs::is_directory(path, error)) {
        const FolderTally tally = TallyFolder(path, import_.filter);
        tally_.files_total += tally.files;
        tally_.bytes_total += tally.bytes;
      } else {
        ++tally_.files_total;
        const uintmax_t size = fs::file_size(path, error);
        tally_.bytes_total += error ? 0 : size;
      }
    }
  }

  // One path named by the caller: a folder is walked, a file imported.
  bool ImportPath(const fs::path& path) {
    std::error_code error;
    if (!fs::is_directory(path, error)) {
      return VisitFile(path);
    }
    const fs::path root = fs::absolute(path).lexically_normal();
    options_.imported_root = root.has_filename() ? root : root.parent_path();
    const bool finished = WalkFolder(path, import_.filter, *this);
    options_.imported_root.clear();
    return finished;
  }

  bool EnterFolder(const fs::path& folder) override {
    if (Stopped()) {
      return false;
    }
    const fs::path absolute = fs::absolute(folder).lexically_normal();
    const std::string name =
        (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
    if (Status room = CheckRoom(workbench_); !room.ok()) {
      return Fail(folder, room);
    }
    EntryRecord record =
        EntryRecord::CreateNew(options_.pictures_as_web_page, LocalTime::Now(), random_);
    record.set_display_icon(options_.display_icon);
    record.set_selected_icon(options_.selected_icon);
    record.set_content_length(0);
    Result<NodeHandle> node =
        PlaceEntry(workbench_, GbkFromUtf8Lossy(name), record, position_, reference_);
    if (!node.ok()) {
      return Fail(folder, node.status());
    }
    Made(*node);
    folders_.push_back(*node);
    position_ = AddPosition::kChild;
    return true;
  }

  void LeaveFolder() override {
    if (folders_.empty()) {
      return;
    }
    reference_ = folders_.back();
    folders_.pop_back();
    position_ = AddPosition::kSameLevel;
  }

  bool VisitFile(const fs::path& file) override {
    if (Stopped()) {
      return false;
    }
    if (IsOfficeLockFile(file)) {
      return true;
    }
    progress_.Report("文件：" + file.filename().string());
    std::vector<RefusedReference> refused;
    Result<NodeHandle> node = AddFileEntryQuietly(workbench_, file, position_, reference_,
                                                  options_, random_, &refused);
    for (const RefusedReference& reference : refused) {
      Log(file, "网页引用的文件 " + reference.target.string() +
                    " 不在网页所在文件夹或导入的文件夹内，未复制（引用 " + reference.value +
                    " 保持不变）");
    }
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    tally_.bytes_done += error ? 0 : size;
    ++tally_.files_done;
    if (import_.on_tally) {
      import_.on_tally(tally_);
    }
    if (!node.ok()) {
      return Fail(file, node.status());
    }
    Made(*node);
    if (import_.office != nullptr && WantsTextCopy(workbench_.catalogue().record(*node))) {
      wanting_copies_.push_back(*node);
    }
    return true;
  }

  void Skip(const fs::path& path, WalkSkip reason) override { Log(path, WalkSkipText(reason)); }

  // The text copies of the office documents stored, in one converter run.
  void MakeTextCopies() {
    if (import_.office == nullptr || wanting_copies_.empty() || !status_.ok()) {
      return;
    }
    progress_.Report("正在提取Word文档的文本...");
    Result<size_t> made = MakeOfficeTextCopies(workbench_, wanting_copies_, *import_.office);
    if (made.ok()) {
      result_.text_copies = *made;
    } else if (import_.log != nullptr) {
      import_.log->Add(import_.office->program, kNoOfficeTextMessage);
    } else {
      workbench_.prompts().Tell(std::string(kNoOfficeTextMessage));
    }
  }

  ImportedFiles Finish() {
    result_.status = status_;
    std::error_code error;
    fs::remove_all(workbench_.working_folder().path() / "tmp", error);
    progress_.Finish();
    return std::move(result_);
  }

 private:
  bool Stopped() {
    if (!status_.ok()) {
      return true;
    }
    if (progress_.CancelRequested()) {
      status_ = Status::Cancelled();
      return true;
    }
    return false;
  }

  void Made(NodeHandle node) {
    result_.entries.push_back(node);
    reference_ = node;
    if (position_ == AddPosition::kChild) {
      position_ = AddPosition::kSameLevel;
    }
  }

  void Log(const fs::path& path, std::string_view text) {
    if (import_.log != nullptr) {
      import_.log->Add(path, text);
    }
  }

  // False when the import must end.
  bool Fail(const fs::path& path, const Status& status) {
    if (import_.log != nullptr && !EndsTheImport(status)) {
      Log(path, status.message());
      return true;
    }
    const std::string message =
        status.IsRefused() || status.IsTooLarge() ? status.message()
                                                  : path.string() + ": " + status.message();
    Log(path, status.message());
    workbench_.prompts().Tell(message);
    status_ = Status(status).Shown();
    return false;
  }

  Workbench& workbench_;
  const FileImport& import_;
  Progress& progress_;
  RandomSource& random_;
  ImportOptions options_;
  AddPosition position_;
  NodeHandle reference_;
  std::vector<NodeHandle> folders_;  // the entries of the folders being walked
  std::vector<NodeHandle> wanting_copies_;
  ImportTally tally_;
  Status status_;
  ImportedFiles result_;
};

ImportedFiles Run(Workbench& workbench, std::span<const fs::path> paths, const FileImport& import,
                  Progress& progress, RandomSource& random) {
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    ImportedFiles refused;
    refused.status = editable;
    return refused;
  }
  Importer importer(workbench, import, progress, random);
  if (import.on_tally) {
    importer.CountFiles(paths);
  }
  for (const fs::path& path : paths) {
    if (!importer.ImportPath(path)) {
      break;
    }
  }
  importer.MakeTextCopies();
  return importer.Finish();
}

}  // namespace

Result<NodeHandle> AddFileEntry(Workbench& workbench, const fs::path& file, AddPosition position,
                                NodeHandle reference, const ImportOptions& options,
                                RandomSource& random) {
  Result<NodeHandle> node =
      AddFileEntryQuietly(workbench, file, position, reference, options, random, nullptr);
  if (!node.ok()) {
    const std::string message = node.status().IsRefused()
                                    ? node.status().message()
                                    : file.string() + ": " + node.status().message();
    workbench.prompts().Tell(message);
    return Status(node.status()).Shown();
  }
  return node;
}

ImportedFiles ImportFiles(Workbench& workbench, std::span<const fs::path> files,
                          const FileImport& import, Progress& progress, RandomSource& random) {
  return Run(workbench, files, import, progress, random);
}

ImportedFiles ImportPaths(Workbench& workbench, std::span<const fs::path> paths,
                          const FileImport& import, Progress& progress, RandomSource& random) {
  struct Keyed {
    std::string key;
    fs::path path;
  };
  std::vector<Keyed> keyed;
  for (const fs::path& path : paths) {
    keyed.push_back(Keyed{EntryNameSortKey(GbkFromUtf8Lossy(path.string())), path});
  }
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
  std::vector<fs::path> sorted;
  for (Keyed& item : keyed) {
    sorted.push_back(std::move(item.path));
  }
  return Run(workbench, sorted, import, progress, random);
}

}  // namespace mz
