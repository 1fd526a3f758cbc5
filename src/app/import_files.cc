#include "app/import_files.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "app/catalogue_editor.h"
#include "app/messages.h"
#include "app/search_index_commands.h"
#include "base/gbk.h"
#include "documents/document_kind.h"
#include "import/folder_walk.h"
#include "import/prepared_item.h"
#include "import/worker_pool.h"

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

// A file of no known document kind is kept as an archive entry.
void MarkArchive(const fs::path& file, const ImportOptions& options, EntryRecord& record) {
  if (!options.as_outside_link && !DocumentKindFromFileName(file.filename().string())) {
    record.set_document_kind(DocumentKind::kArchive);
  }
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
  MarkArchive(file, options, entry->record);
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

// How far the workers may run ahead of the writer: files in flight, and bytes of them
// (the sizes on disk). An item holds at most kItemMemory bytes in memory; the rest of
// it waits in a scratch file.
constexpr size_t kStepsPerThread = 4;
constexpr size_t kMinStepsAhead = 8;
constexpr uint64_t kBytesAhead = 32ull << 20;
constexpr uint64_t kItemMemory = 2ull << 20;

// A file's entry and content item, encoded by a worker, waiting to be appended.
struct PreparedFile {
  Result<NewEntry> entry = Status::Error("");
  std::unique_ptr<PreparedItem> item;
  fs::path scratch;  // the file's own scratch folder, removed once it is placed

  PreparedFile() = default;
  // A moved-from file owns no scratch folder any more: only the last owner removes it.
  PreparedFile(PreparedFile&& other) noexcept
      : entry(std::move(other.entry)),
        item(std::move(other.item)),
        scratch(std::exchange(other.scratch, fs::path())) {}
  PreparedFile& operator=(PreparedFile&&) = delete;
  ~PreparedFile() {
    item.reset();
    if (!scratch.empty()) {
      std::error_code ignored;
      fs::remove_all(scratch, ignored);
    }
  }
};

// A deterministic source for one file's encoding, seeded from the import's own source
// in file order, so that the book does not depend on which thread encodes what.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(uint64_t seed) : state_(seed) {}
  uint32_t Below(uint32_t bound) override { return static_cast<uint32_t>((Next() >> 32) % bound); }

 private:
  uint64_t Next() {  // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint64_t state_;
};

// Runs on a worker: the file's entry, its item encoded away from the store.
PreparedFile PrepareFile(const fs::path& file, const fs::path& scratch, ImportOptions options,
                         uint64_t seed) {
  PreparedFile prepared;
  prepared.scratch = scratch;
  prepared.item = std::make_unique<PreparedItem>(scratch / "item", kItemMemory);
  DocumentStores stores;
  stores.working_folder = scratch;
  stores.prepared_content = prepared.item.get();
  options.read_progress = nullptr;  // the progress belongs to the importing thread
  SeededRandom random(seed);
  prepared.entry = ImportFile(file, stores, options, LocalTime::Now(), random);
  return prepared;
}

// One import run: the reference and position moving along as entries are made.
//
// The walk hands over steps (a file, a folder entered, a folder left) in order; a file to
// be stored is given to a worker at once, and the steps are placed from the front of the
// queue, each waiting for its file's item, so that entries and store items follow the
// walk exactly.
class Importer final : public FolderVisitor {
 public:
  Importer(Workbench& workbench, const FileImport& import, Progress& progress, RandomSource& random)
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
    const size_t threads = import.threads == 0 ? WorkerPool::CoreCount() : import.threads;
    pool_ = std::make_unique<WorkerPool>(threads > 1 ? threads : 0);
    steps_ahead_ = std::max(kMinStepsAhead, kStepsPerThread * threads);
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
      const bool going = VisitFile(path);
      PlaceAll();
      return going && !Stopped();
    }
    const fs::path root = fs::absolute(path).lexically_normal();
    options_.imported_root = root.has_filename() ? root : root.parent_path();
    const bool finished = WalkFolder(path, import_.filter, *this);
    PlaceAll();
    options_.imported_root.clear();
    return finished && !Stopped();
  }

  bool EnterFolder(const fs::path& folder) override {
    if (Stopped()) {
      return false;
    }
    Step step;
    step.kind = StepKind::kEnterFolder;
    step.path = folder;
    // Made now, in walk order, so that the draws from the import's random source do not
    // depend on how far the workers have come.
    step.folder_record =
        EntryRecord::CreateNew(options_.pictures_as_web_page, LocalTime::Now(), random_);
    Push(std::move(step));
    return true;
  }

  void LeaveFolder() override {
    Step step;
    step.kind = StepKind::kLeaveFolder;
    Push(std::move(step));
  }

  bool VisitFile(const fs::path& file) override {
    if (Stopped()) {
      return false;
    }
    if (IsOfficeLockFile(file)) {
      return true;
    }
    Step step;
    step.kind = StepKind::kFile;
    step.path = file;
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    step.bytes = error ? 0 : size;
    // Every file's random numbers come from a seed drawn here, in walk order.
    step.seed = (uint64_t{random_.Below(0xFFFFFFFFu)} << 32) | random_.Below(0xFFFFFFFFu);
    // Links go into the link store as they are placed, and large files are streamed into
    // the store by the importing thread (telling how far they have been read); other
    // files are encoded ahead.
    if (!options_.as_outside_link && step.bytes <= kItemMemory) {
      const fs::path scratch = workbench_.working_folder().path() / "tmp" /
                               ("import" + std::to_string(++prepared_count_));
      step.prepared =
          pool_->Submit<PreparedFile>([file, scratch, options = options_, seed = step.seed] {
            return PrepareFile(file, scratch, options, seed);
          });
    }
    Push(std::move(step));
    return !Stopped();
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
    steps_.clear();
    pool_.reset();  // the workers stop before their scratch folders go
    result_.status = status_;
    std::error_code error;
    fs::remove_all(workbench_.working_folder().path() / "tmp", error);
    progress_.Finish();
    return std::move(result_);
  }

 private:
  enum class StepKind { kFile, kEnterFolder, kLeaveFolder };
  struct Step {
    StepKind kind = StepKind::kFile;
    fs::path path;
    uint64_t bytes = 0;                  // a file's size on disk
    uint64_t seed = 0;                   // a file's random numbers
    std::future<PreparedFile> prepared;  // a stored file, being encoded
    EntryRecord folder_record;           // a folder's entry, made as it is entered
  };

  // Queues a step; places steps from the front while too many are ahead or the front
  // one is ready.
  void Push(Step step) {
    bytes_ahead_ += step.bytes;
    steps_.push_back(std::move(step));
    while (!steps_.empty() &&
           (steps_.size() > steps_ahead_ || bytes_ahead_ > kBytesAhead || FrontReady())) {
      PlaceFront();
    }
  }

  bool FrontReady() const {
    const Step& front = steps_.front();
    return !front.prepared.valid() ||
           front.prepared.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  void PlaceAll() {
    while (!steps_.empty()) {
      PlaceFront();
    }
  }

  void PlaceFront() {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    bytes_ahead_ -= step.bytes;
    if (Stopped()) {
      return;  // dropped: a cancelled or failed import places nothing more
    }
    switch (step.kind) {
      case StepKind::kEnterFolder:
        PlaceFolder(step.path, step.folder_record);
        break;
      case StepKind::kLeaveFolder:
        CloseFolder();
        break;
      case StepKind::kFile:
        PlaceFile(step);
        break;
    }
  }

  void PlaceFolder(const fs::path& folder, EntryRecord record) {
    const fs::path absolute = fs::absolute(folder).lexically_normal();
    const std::string name =
        (absolute.has_filename() ? absolute : absolute.parent_path()).filename().string();
    Result<NodeHandle> node = PlaceFolderEntry(GbkFromUtf8Lossy(name), record);
    if (!node.ok()) {
      // Its files go where the folder would have gone; leaving it restores the place.
      folders_.push_back(OpenFolder{reference_, position_});
      Fail(folder, node.status());
      return;
    }
    Made(*node);
    folders_.push_back(OpenFolder{*node, AddPosition::kSameLevel});
    position_ = AddPosition::kChild;
  }

  Result<NodeHandle> PlaceFolderEntry(std::string name, EntryRecord& record) {
    if (Status room = CheckRoom(workbench_); !room.ok()) {
      return room;
    }
    record.set_display_icon(options_.display_icon);
    record.set_selected_icon(options_.selected_icon);
    record.set_content_length(0);
    return PlaceEntry(workbench_, std::move(name), record, position_, reference_);
  }

  void CloseFolder() {
    if (folders_.empty()) {
      return;
    }
    reference_ = folders_.back().reference;
    position_ = folders_.back().position;
    folders_.pop_back();
  }

  void PlaceFile(Step& step) {
    const fs::path& file = step.path;
    progress_.Report("文件：" + file.filename().string());
    std::vector<RefusedReference> refused;
    SeededRandom seeded(step.seed);
    Result<NodeHandle> node = step.prepared.valid()
                                  ? PlacePrepared(file, step.prepared.get(), &refused)
                                  : AddFileEntryQuietly(workbench_, file, position_, reference_,
                                                        options_, seeded, &refused);
    for (const RefusedReference& reference : refused) {
      Log(file, "网页引用的文件 " + reference.target.string() +
                    " 不在网页所在文件夹或导入的文件夹内，未复制（引用 " + reference.value +
                    " 保持不变）");
    }
    tally_.bytes_done += step.bytes;
    ++tally_.files_done;
    progress_.Advance(tally_.bytes_done, tally_.bytes_total);
    if (import_.on_tally) {
      import_.on_tally(tally_);
    }
    if (!node.ok()) {
      Fail(file, node.status());
      return;
    }
    Made(*node);
    if (import_.office != nullptr && WantsTextCopy(workbench_.catalogue().record(*node))) {
      wanting_copies_.push_back(*node);
    }
  }

  // Appends a worker's item to the content store and places its entry.
  Result<NodeHandle> PlacePrepared(const fs::path& file, PreparedFile prepared,
                                   std::vector<RefusedReference>* refused) {
    if (!prepared.entry.ok()) {
      return prepared.entry.status();
    }
    if (Status room = CheckRoom(workbench_); !room.ok()) {
      return room;
    }
    NewEntry& entry = *prepared.entry;
    Result<uint64_t> offset =
        prepared.item->AppendTo(workbench_.working_folder().StorePath(Store::kContent));
    if (!offset.ok()) {
      return offset.status();
    }
    entry.record.set_content_pos(static_cast<uint32_t>(*offset + 1));
    MarkArchive(file, options_, entry.record);
    *refused = std::move(entry.refused_references);
    return PlaceEntry(workbench_, std::move(entry.name), entry.record, position_, reference_);
  }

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

  // Logs a failure that the import goes past, or ends the import with it (shown).
  void Fail(const fs::path& path, const Status& status) {
    if (import_.log != nullptr && !EndsTheImport(status)) {
      Log(path, status.message());
      return;
    }
    const std::string message = status.IsRefused() || status.IsTooLarge()
                                    ? status.message()
                                    : path.string() + ": " + status.message();
    Log(path, status.message());
    workbench_.prompts().Tell(message);
    status_ = Status(status).Shown();
  }

  // A folder being walked: where its files go after it is left.
  struct OpenFolder {
    NodeHandle reference;
    AddPosition position;
  };

  Workbench& workbench_;
  const FileImport& import_;
  Progress& progress_;
  RandomSource& random_;
  ImportOptions options_;
  AddPosition position_;
  NodeHandle reference_;
  std::vector<OpenFolder> folders_;
  std::vector<NodeHandle> wanting_copies_;
  ImportTally tally_;
  Status status_;
  ImportedFiles result_;
  std::unique_ptr<WorkerPool> pool_;
  std::deque<Step> steps_;
  size_t steps_ahead_ = kMinStepsAhead;
  uint64_t bytes_ahead_ = 0;
  uint64_t prepared_count_ = 0;
};

ImportedFiles Run(Workbench& workbench, std::span<const fs::path> paths, const FileImport& import,
                  Progress& progress, RandomSource& random) {
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    ImportedFiles refused;
    refused.status = editable;
    return refused;
  }
  Importer importer(workbench, import, progress, random);
  importer.CountFiles(paths);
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
