#include "extract_command.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "book_reading.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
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
};

// The extension an extracted entry gets: its kind's, ".txt" for plain text.
std::string ExtensionOf(const EntryRecord& record) {
  if (record.document_kind() == DocumentKind::kRichText && record.link_pos_is_mark()) {
    return ".txt";
  }
  return std::string(FileExtensionOfKind(record.document_kind()));
}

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
  return name + ExtensionOf(line.record);
}

// Where the document goes: the default name in the current folder or in the folder
// -o names, else -o itself.
fs::path TargetOf(const ExtractOptions& options, const CatalogueLine& line) {
  const std::string name = DefaultFileName(line, options.index);
  if (!options.output) {
    return name;
  }
  std::error_code error;
  const std::string text = options.output->string();
  if (fs::is_directory(*options.output, error) || text.ends_with('/')) {
    return *options.output / name;
  }
  return *options.output;
}

bool RefuseExisting(const fs::path& target, bool force) {
  std::error_code error;
  if (!force && fs::exists(target, error)) {
    std::cerr << "mzs: 文件已存在: " << target.string() << "（用 --force 替换它）\n";
    return true;
  }
  return false;
}

int RunExtract(const ExtractOptions& options) {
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
  const fs::path target = TargetOf(options, line);
  if (RefuseExisting(target, options.force)) {
    return kExitFailed;
  }
  std::error_code error;
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
  }
  const EntryDataSources sources = opened->Sources(options.book);
  const std::string entry = "目录 " + std::to_string(options.index);
  Result<std::optional<fs::path>> written = ExtractEntryDocument(line.record, sources, target);
  if (!written.ok()) {
    Fail(entry, written.status());
    return kExitFailed;
  }
  if (!*written) {
    std::cerr << "mzs: " << entry << ": 没有存入的文档（空目录或外部链接）\n";
    return kExitFailed;
  }
  fs::path page = **written;
  // A web page is unpacked under its stored name; a file name given with -o is the
  // page's. Its files folder keeps the stored name that the page's links use.
  const bool named_file = options.output && target == *options.output;
  if (named_file && page != target) {
    fs::rename(page, target, error);
    if (error) {
      std::cerr << "mzs: " << target.string() << ": " << error.message() << '\n';
      return kExitFailed;
    }
    page = target;
  }
  std::cout << page.string() << '\n';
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
}

}  // namespace mz::cli
