// One run of the tool: the terminal platform, a working folder of its own (removed at
// the end of the run) and, for commands that change books, a workbench.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/settings_record.h"
#include "app/workbench.h"
#include "terminal_platform.h"

namespace mz::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not be done (or found damage)
inline constexpr int kExitUsage = 2;   // wrong arguments

// A book carried by a reader program is not changed in place.
inline constexpr std::string_view kCarriedBookReadOnly =
    "这是携带图书的可执行文件，不能直接修改；请修改原图书后重新生成";

// Said after saving a book that was read-only or in browse mode.
inline constexpr std::string_view kSavedUnlockedNote = "已解除只读或浏览模式，保存为正常模式";

// Says a failure on standard error as the tool says everything: "mzs: " + message.
// A failure already shown to the user (Status::shown()) is not said again.
void Fail(const Status& status);
// The same for a failure that concerns one file or entry: "mzs: " + what + ": " + message.
void Fail(std::string_view what, const Status& status);

// Removes the working folders that killed runs of this tool and of the window left in
// this user's working root, by the window's own sweep of the working-folder journal:
// a folder whose lock some live run still holds stays. Every command calls it first.
void SweepDeadWorkingFolders();

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Creates the working folder (recorded in the working-folder journal, so that a later
  // sweep removes it should this run be killed) and the workbench; false (after
  // telling why) on failure.
  bool Start();

  // Starts and opens `book` through the workbench (asking its open password). False
  // after telling why. The upgrade files beside a published book are left out: a
  // command that saves the book would write their entries into it.
  bool Open(const std::filesystem::path& book);

  // Opens `book` for a command that only reads it: a published book in read-only or
  // browse mode gets the entries of the upgrade files beside it, as the reader sees it.
  bool OpenToRead(const std::filesystem::path& book);

  // Opens `book` for a command that changes it: a read-only or browse-mode book asks
  // for its edit password first (when it has one) and is then open for editing, as
  // in the desktop program. False after telling why.
  bool OpenForChange(const std::filesystem::path& book);

  // Saves the open book over its file. A book that was unlocked by OpenForChange is
  // saved in normal mode, as the desktop program saves it, and kSavedUnlockedNote says
  // so. False after telling why.
  bool Save();

  // Gives the workbench the user's software settings (the settings folder's record, or
  // the defaults), as the desktop program does: a new book then takes its page
  // transition from them, and a save copies them into the book settings.
  // REQUIRES: Start() succeeded.
  void UseSoftwareSettings();

  Workbench& workbench() { return *workbench_; }
  TerminalPrompts& prompts() { return prompts_; }
  TerminalProgress& progress() { return progress_; }
  const std::filesystem::path& working_path() const { return working_path_; }

 private:
  TerminalPrompts prompts_;
  TerminalProgress progress_;
  NoFileDialogs dialogs_;
  std::filesystem::path working_path_;
  std::unique_ptr<Workbench> workbench_;
  std::optional<SettingsRecord> software_settings_;
  bool unlocked_ = false;             // opened read-only or in browse mode, then unlocked
  bool reads_upgrade_files_ = false;  // OpenToRead
};

}  // namespace mz::cli
