#include "session.h"

#include <iostream>
#include <system_error>

namespace mz::cli {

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
