#include "session.h"

#include <iostream>
#include <system_error>

namespace mz::cli {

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

bool Session::Open(const std::filesystem::path& book) {
  if (!Start()) {
    return false;
  }
  if (Status opened = workbench_->OpenBook(book); !opened.ok()) {
    Fail(book.string(), opened);
    return false;
  }
  return true;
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
