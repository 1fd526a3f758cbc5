/*
 * Creates a big-file book by resetting the workbench to a new book, saving it to the path,
 * switching that file into big-file mode and reopening it. NewBigFileBookCommand wraps this in a
 * loop of save dialogs that asks again after each refusal.
 */
#include "app/big_file_creation.h"

#include <optional>
#include <string>
#include <system_error>

#include "base/clock.h"
#include "storage/big_file_book.h"

namespace mz {

namespace fs = std::filesystem;

Status CreateBigFileBook(Workbench& workbench, const fs::path& path) {
  std::error_code error;
  // Only an existing file above kEmptyIndexLimit bytes is refused; for example, a 260-byte file is
  // replaced and a 261-byte one is refused.
  if (fs::exists(path, error) && fs::file_size(path, error) > kEmptyIndexLimit) {
    workbench.prompts().Tell(kBigFileBookExistsMessage);
    return Status::Refused(std::string(kBigFileBookExistsMessage)).Shown();
  }
  if (Status reset = workbench.NewBook(); !reset.ok()) {
    workbench.prompts().Tell(reset.message());
    return reset.Shown();
  }
  // A save failure is returned as it came, without being told here.
  if (Status written = workbench.SaveTo(path, WriterMode::kSave); !written.ok()) {
    return written;
  }
  BigFileJob job;
  job.working = &workbench.working_folder();
  job.random = &workbench.random();
  job.now = LocalTime::Now();
  if (Status switched = EnterBigFileMode(path, job); !switched.ok()) {
    workbench.prompts().Tell(switched.message());
    return switched.Shown();
  }
  return workbench.OpenBook(path);
}

Status NewBigFileBookCommand(Workbench& workbench, FileDialogs& dialogs) {
  if (workbench.MaybeSave() == SaveAnswer::kCancel) {
    return Status::Cancelled();
  }
  for (;;) {
    std::optional<fs::path> chosen = dialogs.AskSavePath(FileDialogRequest{
        std::string(kNewBigFileBookTitle), std::string(kBigFileBookFilter), {}, {}});
    if (!chosen) {
      return Status::Cancelled();
    }
    fs::path path = *chosen;
    // Only a path with no extension gets .mzs added; book.txt stays book.txt.
    if (path.extension().empty()) {
      path += ".mzs";
    }
    // A refused file (one that exists, or cannot be written) asks again.
    const Status created = CreateBigFileBook(workbench, path);
    if (!created.IsRefused()) {
      return created;
    }
  }
}

}  // namespace mz
