// One run of the tool: the terminal platform, a working folder of its own (removed at
// the end of the run) and, for commands that change books, a workbench.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/workbench.h"
#include "storage/book_reader.h"
#include "terminal_platform.h"

namespace mz::cli {

// Exit codes of the tool.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;  // the command could not be done (or found damage)
inline constexpr int kExitUsage = 2;   // wrong arguments

// The open-password check of the tool, before a book is read: asks on the terminal (or
// reads standard input) when the book has an open password. False after telling why.
bool MayOpen(const std::filesystem::path& book, uint64_t start, const BookHeader& header);

// The reading and entry password checks of the tool before entry `index` of a loaded
// book is read, asked like the open password. False after telling why.
bool MayRead(const std::filesystem::path& book, const LoadedBook& loaded, size_t index);

class Session {
 public:
  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session();

  // Creates the working folder and the workbench; false (after telling why) on failure.
  bool Start();

  Workbench& workbench() { return *workbench_; }
  TerminalPrompts& prompts() { return prompts_; }
  TerminalProgress& progress() { return progress_; }
  const std::filesystem::path& working_path() const { return working_path_; }

  // Prints an error on standard error unless the workbench has just shown it.
  void Fail(const Status& status);

 private:
  TerminalPrompts prompts_;
  TerminalProgress progress_;
  NoFileDialogs dialogs_;
  std::filesystem::path working_path_;
  std::unique_ptr<Workbench> workbench_;
};

}  // namespace mz::cli
