#include "extract_command.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "app/page_pictures.h"
#include "attachment_commands.h"
#include "base/atomic_file.h"
#include "base/output_target.h"
#include "book_reading.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "publish/branch_files_export.h"
#include "session.h"
#include "storage/entry_data.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct ExtractOptions {
  fs::path book;
  size_t index = 0;
  std::optional<fs::path> output;
  bool force = false;
  std::optional<size_t> attachment;
  bool page_picture = false;
};

// A file name for an extracted entry: its name with separators replaced, or
// "entry<N>" when that leaves nothing.
std::string DefaultFileName(const CatalogueLine& line, size_t index) {
  std::string name = TerminalText(line.name);
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') {
      c = '_';
    }
  }
  if (name.empty() || name == "." || name == "..") {
    name = "entry" + std::to_string(index);
  }
  return name + EntryFileExtension(line.record);
}

// Where the document goes: a folder and a file name in it. The default name goes into
// the current folder, or into the folder -o names (a real folder, or any -o ending in
// "/"); any other -o, a symbolic link included, is the file itself.
struct Target {
  fs::path folder;  // empty: the current folder
  std::string name;
  bool named = false;  // -o named the file itself
};

Target TargetOf(const ExtractOptions& options, const CatalogueLine& line) {
  const std::string name = DefaultFileName(line, options.index);
  if (!options.output) {
    return {{}, name, false};
  }
  std::error_code error;
  const std::string text = options.output->string();
  if (fs::is_directory(fs::symlink_status(*options.output, error)) || text.ends_with('/')) {
    return {*options.output, name, false};
  }
  return {options.output->parent_path(), options.output->filename().string(), true};
}

// Writes the entry's page picture (a JPEG) instead of its document.
int WritePagePicture(const ExtractOptions& options, const OpenedBook& opened,
                     const CatalogueLine& line) {
  Target target = TargetOf(options, line);
  if (!target.named) {
    target.name = fs::path(target.name).replace_extension(".jpg").string();
  }
  const fs::path file = target.folder / target.name;
  if (!options.force && TargetPresent(file)) {
    Fail(TargetExists(file));
    return kExitFailed;
  }
  Result<std::string> picture = ReadPagePicture(line.record, opened.Sources(options.book));
  if (!picture.ok()) {
    FailEntry(opened.loaded, options.index, picture.status());
    return kExitFailed;
  }
  if (Status written = WriteFileAtomically(file, *picture); !written.ok()) {
    Fail(written);
    return kExitFailed;
  }
  std::cout << file.string() << '\n';
  return kExitOk;
}

int RunExtract(const ExtractOptions& options) {
  if (options.attachment) {
    return RunExtractAttachment(
        {options.book, options.index, *options.attachment, options.output, options.force});
  }
  std::optional<OpenedBook> opened = OpenForReading(options.book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  if (!HasEntry(loaded, options.index)) {
    return kExitUsage;
  }
  if (!MayRead(options.book, loaded, options.index)) {
    return kExitFailed;
  }
  const CatalogueLine& line = loaded.lines[options.index];
  if (options.page_picture) {
    return WritePagePicture(options, *opened, line);
  }
  const Target target = TargetOf(options, line);
  const Overwrite overwrite = options.force ? Overwrite::kReplace : Overwrite::kRefuse;
  // A page's names are known only once it is unpacked; any other document's is known
  // now, and an existing file refuses it before the document is even read.
  const bool page = line.record.document_kind() == DocumentKind::kWebPageFolder;
  if (!page && overwrite == Overwrite::kRefuse && TargetPresent(target.folder / target.name)) {
    Fail(TargetExists(target.folder / target.name));
    return kExitFailed;
  }
  Result<OutputStaging> staging = OutputStaging::Create(target.folder);
  if (!staging.ok()) {
    Fail(staging.status());
    return kExitFailed;
  }
  const EntryDataSources sources = opened->Sources(options.book);
  const std::string entry = "目录 " + std::to_string(options.index);
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(line.record, sources, staging->path() / target.name);
  if (!written.ok()) {
    FailEntry(loaded, options.index, written.status());
    return kExitFailed;
  }
  if (!*written) {
    std::cerr << "mzs: " << entry << ": 没有存入的文档（空目录或外部链接）\n";
    return kExitFailed;
  }
  // A web page keeps its stored name unless -o named the file; its files folder always
  // keeps the stored name that the page's links use.
  const std::string main_name = (*written)->filename().string();
  Result<std::vector<std::string>> staged = staging->StagedNames();
  if (!staged.ok()) {
    Fail(staged.status());
    return kExitFailed;
  }
  std::vector<std::pair<std::string, std::string>> names;
  std::string shown = main_name;
  for (const std::string& name : *staged) {
    const bool renamed = name == main_name && target.named;
    names.emplace_back(name, renamed ? target.name : name);
    if (name == main_name) {
      shown = names.back().second;
    }
  }
  if (Status placed = staging->Place(names, overwrite); !placed.ok()) {
    Fail(placed);
    return kExitFailed;
  }
  std::cout << (target.folder / shown).string() << '\n';
  return kExitOk;
}

}  // namespace

void RegisterExtractCommand(Subcommands& subcommands) {
  auto options = std::make_shared<ExtractOptions>();
  CLI::App* extract = subcommands.Add("extract", "Write an entry's document to a file",
                                      [options] { return RunExtract(*options); });
  AddBookArgument(extract, options->book);
  AddEntryArgument(extract, "N", options->index, "The entry index (as `mzs tree` shows it)");
  extract->add_option("-o,--output", options->output,
                      "Target file, or a folder to write into (default: the entry name, with "
                      "the extension of its kind, in the current folder)");
  extract->add_flag("--force", options->force, "Replace an existing file");
  AddEntryOption(extract, "--attachment", options->attachment,
                 "Write the entry's attachment K (as `mzs attachments` numbers it) instead");
  extract->add_flag("--page-picture", options->page_picture,
                    "Write the page picture of a web page entry (a JPEG) instead");
}

}  // namespace mz::cli
