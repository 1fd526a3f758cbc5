#include "session.h"

#include <iostream>
#include <system_error>

#include "app/book_access.h"
#include "catalogue/catalogue_lines.h"
#include "storage/book_reader.h"

namespace mz::cli {

bool MayOpen(const std::filesystem::path& book, uint64_t start, const BookHeader& header) {
  TerminalPrompts prompts;
  Result<std::string> notice = ReadOpeningNotice(book, start, header);
  const Status allowed = CheckOpenPassword(prompts, header, notice.ok() ? *notice : std::string(),
                                           book.stem().string() + "-打开图书密码");
  if (!allowed.ok() && allowed.message() != prompts.last_text()) {
    std::cerr << "mzs: " << book.string() << ": " << allowed.message() << '\n';
  }
  return allowed.ok();
}

bool MayRead(const std::filesystem::path& book, const LoadedBook& loaded, size_t index) {
  TerminalPrompts prompts;
  BookAccess access(prompts);
  access.set_remembered_file(SettingsFolder(DefaultSettingsFolder()).RememberedReadingPasswords());
  const Catalogue catalogue = CatalogueFromLines(std::vector<CatalogueLine>(loaded.lines));
  const Status allowed = access.MayShow(catalogue, loaded.blocks.header, loaded.mode,
                                        catalogue.NodeAtIndex(index), book.stem().string());
  if (!allowed.ok() && allowed.message() != prompts.last_text()) {
    std::cerr << "mzs: " << book.string() << ": entry " << index << ": " << allowed.message()
              << '\n';
  }
  return allowed.ok();
}

bool Session::Start() {
  Result<std::filesystem::path> root = PrepareWorkingRoot(SystemTempFolder());
  if (!root.ok()) {
    Fail(root.status());
    return false;
  }
  Result<WorkingFolder> folder = WorkingFolder::Create(*root, LocalTime::Now());
  if (!folder.ok()) {
    Fail(folder.status());
    return false;
  }
  working_path_ = folder->path();
  workbench_ = std::make_unique<Workbench>(std::move(*folder), prompts_, progress_, dialogs_);
  return true;
}

Session::~Session() {
  workbench_.reset();  // releases the folder's lock
  if (!working_path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(working_path_, ignored);
  }
}

void Session::Fail(const Status& status) {
  if (status.message() != prompts_.last_text()) {
    std::cerr << "mzs: " << status.message() << '\n';
  }
}

}  // namespace mz::cli
