#include "add_command.h"

#include <algorithm>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/import_files.h"
#include "documents/document_kind.h"
#include "storage/folder_pack.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct AddOptions {
  fs::path book;
  std::vector<fs::path> files;
  std::optional<size_t> under;
  std::optional<size_t> before;
};

// A folder given beside its web page (as "docs/*" gives "page.htm" and "page_files")
// goes into the book with the page; it is left out of the list, not refused.
bool IsFilesFolderOfAGivenPage(const fs::path& folder, const std::vector<fs::path>& files) {
  return std::any_of(files.begin(), files.end(), [&](const fs::path& file) {
    const std::optional<KindMatch> kind = DocumentKindFromFileName(file.filename().string());
    if (!kind || kind->kind != DocumentKind::kWebPageFolder) {
      return false;
    }
    const fs::path files_folder = PageFilesFolder(file);
    std::error_code error;
    return !files_folder.empty() && fs::equivalent(files_folder, folder, error);
  });
}

// Folders are a batch of their own (the folder import), not one entry.
// The files to store, without the files folders of pages among them; nothing when
// another folder is given (a message says why).
std::optional<std::vector<fs::path>> FilesToStore(const std::vector<fs::path>& given) {
  std::vector<fs::path> files;
  for (const fs::path& file : given) {
    std::error_code error;
    if (!fs::is_directory(file, error)) {
      files.push_back(file);
    } else if (!IsFilesFolderOfAGivenPage(file, given)) {
      std::cerr << "mzs: " << file.string()
                << ": 是文件夹。mzs add 只添加文件；整个文件夹请用 mzs import 导入\n";
      return std::nullopt;
    }
  }
  return files;
}

int RunAdd(const AddOptions& options) {
  std::optional<std::vector<fs::path>> given = FilesToStore(options.files);
  if (!given) {
    return kExitUsage;
  }
  Session session;
  if (!session.OpenForChange(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  FileImport import;
  std::vector<fs::path> files = std::move(*given);
  if (options.under || options.before) {
    const size_t index = options.under ? *options.under : *options.before;
    if (!EntryExists(index, workbench.catalogue().visible_count())) {
      return kExitUsage;
    }
    import.reference = workbench.catalogue().NodeAtIndex(index);
    import.position = options.under ? AddPosition::kChild : AddPosition::kBefore;
    if (options.before) {
      // Each new entry goes before the one made before it: the files are taken last
      // first, so that they end up in the order given.
      std::reverse(files.begin(), files.end());
    }
  }
  const ImportedFiles imported = ImportFiles(workbench, files, import, session.progress());
  if (!imported.status.ok()) {
    Fail(options.book.string(), imported.status);
    return kExitFailed;
  }
  return session.Save() ? kExitOk : kExitFailed;
}

}  // namespace

void RegisterAddCommand(Subcommands& subcommands) {
  auto options = std::make_shared<AddOptions>();
  CLI::App* add = subcommands.Add("add", "Store files as new entries and save the book",
                                  [options] { return RunAdd(*options); });
  AddBookArgument(add, options->book);
  add->add_option("FILE", options->files,
                  "Files to store, one entry each (web pages with their files folder)")
      ->required()
      ->check(ExistingPath());
  CLI::Option* under =
      AddEntryOption(add, "--under", options->under, "Add as the last children of entry N");
  AddEntryOption(add, "--before", options->before, "Add before entry N, in the order given")
      ->excludes(under);
}

}  // namespace mz::cli
