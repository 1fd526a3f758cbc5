#include "session.h"

#include <iostream>
#include <system_error>

#include "app/settings_folder.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/line_file.h"
#include "storage/book_reader.h"
#include "storage/working_folder.h"

namespace mz::cli {
namespace {

// A run of the tool records its working folder with this instance id and opening mode
// 0. The id is never a live window's (those are numbers), so only the folder's lock
// keeps it; and a run leaves no unsaved work to recover, so unlike a crashed window's
// normal-mode folder it is not kept for days.
constexpr std::string_view kToolInstanceId = "mzs";
constexpr int kToolJournalMode = 0;

std::filesystem::path WorkingFolderJournal() {
  return SettingsFolder(DefaultSettingsFolder()).WorkingFolderJournal();
}

}  // namespace

void SweepDeadWorkingFolders() {
  Result<std::filesystem::path> root = PrepareWorkingRoot(SystemTempFolder());
  if (!root.ok()) {
    return;  // a command that needs the root says why when it starts
  }
  const Result<std::filesystem::path> instances = InstanceFolder();
  SweepStaleWorkingFolders(WorkingFolderJournal(), *root, LocalTime::Now(),
                           [&instances](std::string_view id) {
                             // Without the instance folder no window can be told dead.
                             return !instances.ok() || IsInstanceAlive(*instances, id);
                           });
}

void Fail(const Status& status) {
  if (!status.shown()) {
    std::cerr << "mzs: " << status.message() << '\n';
  }
}

void Fail(std::string_view what, const Status& status) {
  if (!status.shown()) {
    std::cerr << "mzs: " << what << ": " << status.message() << '\n';
  }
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
  const SettingsFolder settings(DefaultSettingsFolder());
  if (settings.Prepare().ok()) {
    // Best effort: without its line a killed run's folder is only left behind.
    (void)line_file::Append(
        settings.WorkingFolderJournal(),
        BrowseRootJournalLine(working_path_, kToolInstanceId, kToolJournalMode, LocalTime::Now()));
  }
  workbench_ = std::make_unique<Workbench>(std::move(*folder), prompts_, progress_, dialogs_);
  return true;
}

void Session::UseSoftwareSettings() {
  software_settings_ = ReadSettingsFile(SettingsFolder(DefaultSettingsFolder()).RecordFile()).record;
  workbench_->set_software_settings(&*software_settings_);
}

Session::~Session() {
  workbench_.reset();  // releases the folder's lock
  if (!working_path_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(working_path_, ignored);
    (void)ForgetWorkingFolder(WorkingFolderJournal(), working_path_);
  }
}

bool Session::Open(const std::filesystem::path& book) {
  if (!Start()) {
    return false;
  }
  // A reader program carrying a book opens at the book's start.
  Result<uint64_t> start = LocateBook(book);
  if (!start.ok()) {
    Fail(book.string(), start.status());
    return false;
  }
  workbench_->set_reads_upgrade_files(reads_upgrade_files_);
  if (Status opened = workbench_->OpenBook(book, *start); !opened.ok()) {
    Fail(book.string(), opened);
    return false;
  }
  return true;
}

bool Session::OpenToRead(const std::filesystem::path& book) {
  reads_upgrade_files_ = true;
  return Open(book);
}

bool Session::OpenForChange(const std::filesystem::path& book) {
  if (!Open(book)) {
    return false;
  }
  unlocked_ = workbench_->read_only();
  if (Status unlocked = workbench_->UnlockEditing(); !unlocked.ok()) {
    Fail(book.string(), unlocked);
    return false;
  }
  return true;
}

bool Session::Save() {
  if (workbench_->book_start() != 0) {
    // Saving would replace the program with a bare book file.
    Fail(workbench_->book_path().string(), Status::Refused(std::string(kCarriedBookReadOnly)));
    return false;
  }
  if (Status saved = workbench_->SaveTo(workbench_->book_path(), WriterMode::kSave); !saved.ok()) {
    Fail(saved);
    return false;
  }
  if (unlocked_) {
    // Saving writes the book in normal mode, as the desktop program does once editing
    // is unlocked; the author who locked it should hear of that.
    std::cerr << "mzs: " << workbench_->book_path().string() << ": " << kSavedUnlockedNote << '\n';
  }
  return true;
}

}  // namespace mz::cli
