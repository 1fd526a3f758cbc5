#include "attachment_commands.h"

#include <iostream>
#include <memory>
#include <system_error>
#include <vector>

#include "app/attachment_editor.h"
#include "base/output_target.h"
#include "book_reading.h"
#include "documents/attachments.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct AttachOptions {
  fs::path book;
  size_t entry = 0;
  std::vector<fs::path> files;
};

struct ListOptions {
  fs::path book;
  size_t entry = 0;
};

// Stores the files and saves what was stored; a file left out for its size or by the
// entry's limit makes the run fail after the save, with the reason already told.
int RunAttach(const AttachOptions& options) {
  Session session;
  if (!session.OpenForChange(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  if (!EntryExists(options.entry, workbench.catalogue().visible_count())) {
    return kExitUsage;
  }
  const NodeHandle node = workbench.catalogue().NodeAtIndex(options.entry);
  const AttachmentImport imported = AttachmentEditor(workbench).Import(node, options.files);
  if (imported.stored > 0 && !session.Save()) {
    return kExitFailed;
  }
  if (!imported.status.ok()) {
    Fail(options.book.string(), imported.status);
    return kExitFailed;
  }
  return imported.too_large > 0 || imported.stopped_at_limit ? kExitFailed : kExitOk;
}

// An entry's attachments and where their files are read from.
struct EntryAttachments {
  std::vector<AttachmentRecord> records;
  EntryDataSources sources;
};

// The attachments of entry `index` of a book opened for reading; none after telling
// why.
std::optional<EntryAttachments> ReadTable(const fs::path& book, size_t index) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return std::nullopt;
  }
  const LoadedBook& loaded = opened->loaded;
  if (!HasEntry(loaded, index) || !MayRead(book, loaded, index)) {
    return std::nullopt;
  }
  const EntryRecord& record = loaded.lines[index].record;
  EntryDataSources sources = opened->Sources(book);
  Result<AttachmentTable> table = LoadAttachmentTable(record, sources);
  if (!table.ok()) {
    Fail(book.string(), table.status());
    return std::nullopt;
  }
  if (table->damaged) {
    Fail(book.string(),
         Status::Damaged(DamagedAttachmentTableMessage(index, record.attachment_count())));
    return std::nullopt;
  }
  return EntryAttachments{std::move(table->records), std::move(sources)};
}

int RunList(const ListOptions& options) {
  std::optional<EntryAttachments> attachments = ReadTable(options.book, options.entry);
  if (!attachments) {
    return kExitFailed;
  }
  size_t number = 0;
  for (const AttachmentRecord& record : attachments->records) {
    std::cout << ++number << '\t' << TerminalText(AttachmentDisplayName(record.name())) << '\t'
              << record.size_kib() << " KB\t" << AttachmentKind(record.name()) << '\n';
  }
  return kExitOk;
}

// Where the attachment goes: under its stored name in the current folder or in the
// folder -o names, else -o itself.
// Where the attachment goes: its own (safe) name inside the current folder, inside the
// folder -o names (a real folder, or a path ending in "/"), or the file -o names. A
// symbolic link given as -o is a target name like any other, never a folder to write
// through.
Result<fs::path> TargetOf(const AttachmentExtraction& request, const AttachmentRecord& record) {
  if (!request.output) {
    return AttachmentTarget(".", record.name());
  }
  std::error_code error;
  if (fs::is_directory(fs::symlink_status(*request.output, error)) ||
      request.output->string().ends_with('/')) {
    return AttachmentTarget(*request.output, record.name());
  }
  return *request.output;
}

// Writes the attachment into a staging folder beside the target and gives it its name
// by one rename: an existing target is refused without --force, and a link there is
// replaced itself, never written through.
Status WriteTarget(const AttachmentRecord& record, const EntryDataSources& sources,
                   const fs::path& target, bool force) {
  const Overwrite overwrite = force ? Overwrite::kReplace : Overwrite::kRefuse;
  if (overwrite == Overwrite::kRefuse && TargetPresent(target)) {
    return TargetExists(target);
  }
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  Result<OutputStaging> staging = OutputStaging::Create(folder);
  if (!staging.ok()) {
    return staging.status();
  }
  const std::string name = target.filename().string();
  if (Status written = ExtractAttachment(record, sources, staging->path() / name);
      !written.ok()) {
    return written;
  }
  return staging->Place({{name, name}}, overwrite);
}

}  // namespace

int RunExtractAttachment(const AttachmentExtraction& request) {
  std::optional<EntryAttachments> attachments = ReadTable(request.book, request.entry);
  if (!attachments) {
    return kExitFailed;
  }
  const std::vector<AttachmentRecord>& records = attachments->records;
  if (request.attachment == 0 || request.attachment > records.size()) {
    std::cerr << "mzs: 目录 " << request.entry << " 没有第 " << request.attachment << " 个附件（共 "
              << records.size() << " 个）\n";
    return kExitUsage;
  }
  const AttachmentRecord& record = records[request.attachment - 1];
  Result<fs::path> target = TargetOf(request, record);
  if (!target.ok()) {
    Fail(target.status());
    return kExitFailed;
  }
  if (Status written = WriteTarget(record, attachments->sources, *target, request.force);
      !written.ok()) {
    Fail(written);
    return kExitFailed;
  }
  std::cout << target->string() << '\n';
  return kExitOk;
}

void RegisterAttachmentCommands(Subcommands& subcommands) {
  auto attach_options = std::make_shared<AttachOptions>();
  CLI::App* attach =
      subcommands.Add("attach", "Store files as attachments of an entry and save the book",
                      [attach_options] { return RunAttach(*attach_options); });
  AddBookArgument(attach, attach_options->book);
  AddEntryArgument(attach, "N", attach_options->entry, "The entry index (as `mzs tree` shows it)");
  attach->add_option("FILE", attach_options->files, "Files to attach")
      ->required()
      ->check(ExistingPath());

  auto list_options = std::make_shared<ListOptions>();
  CLI::App* list =
      subcommands.Add("attachments", "List an entry's attachments: number, name, size, kind",
                      [list_options] { return RunList(*list_options); });
  AddBookArgument(list, list_options->book);
  AddEntryArgument(list, "N", list_options->entry, "The entry index (as `mzs tree` shows it)");
}

}  // namespace mz::cli
