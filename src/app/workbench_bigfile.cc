// Big-file mode of the open book: switching it on and off, and compacting its data.
#include <algorithm>

#include "app/messages.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
#include "storage/big_file_book.h"
#include "storage/big_file_folder.h"

namespace mz {

namespace fs = std::filesystem;

// Points the working stores and sources_.stores at the data files in the book's big-file folder,
// and turns on the big-file entry limit. The folder's external links file is read as well, if
// there is one.
void Workbench::UseBigFileData(const fs::path& book) {
  const fs::path folder = BigFileFolder(book);
  const DataFilePaths files = BigFileDataFiles(folder);
  working_.RedirectStores(files);
  std::copy(files.begin(), files.end(), sources_.stores.begin());
  entry_limit_.set_big_file_mode(true);
  Result<std::optional<std::string>> links = ReadFileIfExists(folder / kBigFileExternalLinksName);
  // A missing links file and a failed read both leave external_links_ empty instead of failing.
  external_links_ = links.ok() ? links->value_or("") : std::string();
}

Status Workbench::SwitchBigFileMode(bool on) {
  if (on == big_file_mode()) {
    return Status::Ok();
  }
  // Refused without a book path, when book_start_ is not 0, or while read-only. The message is
  // shown here, so the returned status is marked shown.
  if (book_path_.empty() || book_start_ != 0 || read_only()) {
    prompts_.Tell(kBigFileNeedsSavedBookMessage);
    return Status::Refused(std::string(kBigFileNeedsSavedBookMessage)).Shown();
  }
  // Pending changes are saved first; a failed save returns before anything is converted.
  if (changed()) {
    if (Status saved = SaveCommand(); !saved.ok()) {
      return saved;
    }
  }
  BigFileJob job;
  job.working = &working_;
  job.random = &random_;
  job.now = LocalTime::Now();
  job.reports.step = [this](std::string_view text) { progress_.Report(text); };
  job.reports.finished = [this] { progress_.Finish(); };
  const fs::path book = book_path_;
  const Status switched = on ? EnterBigFileMode(book, job) : LeaveBigFileMode(book, job);
  // Runs on success and on failure alike, so the progress display is closed either way.
  progress_.Finish();
  if (!switched.ok()) {
    prompts_.Tell(switched.message());
    return switched.Shown();
  }
  // The book is reopened from its path so that the workbench picks up the layout it now has.
  return OpenBook(book);
}

Status Workbench::CompactBigFileCommand() {
  if (!big_file_mode() || read_only() || catalogue_.visible_count() == 0) {
    prompts_.Tell(kNotBigFileMessage);
    return Status::Refused(std::string(kNotBigFileMessage)).Shown();
  }
  // Only a Yes answer goes on; any other answer cancels without touching the data.
  const MessageAnswer enough = prompts_.Ask(
      Message{std::string(kCompactSpaceQuestion), {}, MessageButtons::kYesNo, MessageIcon::kQuestion});
  if (enough != MessageAnswer::kYes) {
    return Status::Cancelled();
  }
  if (changed()) {
    if (Status saved = SaveCommand(); !saved.ok()) {
      return saved;
    }
  }
  BigFileJob job;
  job.working = &working_;
  job.random = &random_;
  job.now = LocalTime::Now();
  progress_.Report("正在整理数据文件");
  const fs::path book = book_path_;
  Result<uint64_t> reclaimed = CompactBigFileBook(book, job);
  progress_.Finish();
  if (!reclaimed.ok()) {
    prompts_.Tell(reclaimed.status().message());
    return reclaimed.status().Shown();
  }
  if (Status reopened = OpenBook(book); !reopened.ok()) {
    return reopened;
  }
  prompts_.Tell(CompactedSpaceMessage(*reclaimed));
  return Status::Ok();
}

}  // namespace mz
