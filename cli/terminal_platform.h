// The platform for a terminal: messages go to standard error in the tool's one form
// ("mzs: " + text), questions are asked on the terminal (or answered "no" when there is
// nobody to ask), progress is shown only when standard error is a terminal.
#pragma once

#include <optional>
#include <string>

#include "platform/file_dialogs.h"
#include "platform/progress.h"
#include "platform/prompts.h"

namespace mz::cli {

class TerminalPrompts final : public Prompts {
 public:
  MessageAnswer Ask(const Message& message) override;
  // Shows the caption and the notice on standard error and reads one line: typed
  // without echo on a terminal, else the next line of standard input. End of input
  // cancels.
  std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) override;
  // The last password typed (UTF-8); none before the first.
  const std::optional<std::string>& last_password() const { return last_password_; }

 private:
  std::optional<std::string> last_password_;
};

// One status line, rewritten in place: the reported text and, while a long step
// advances, its percentage (redrawn only when the percentage changes).
class TerminalProgress final : public Progress {
 public:
  TerminalProgress();
  void Report(std::string_view text) override;
  void Advance(uint64_t done, uint64_t total) override;
  void Finish() override;

 private:
  void Draw();

  bool enabled_;
  bool line_open_ = false;
  std::string text_;
  int percent_ = -1;  // none shown
};

// The tool never shows file dialogs: paths come from the command line.
class NoFileDialogs final : public FileDialogs {
 public:
  std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest&) override {
    return std::nullopt;
  }
  std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest&) override {
    return std::nullopt;
  }
};

}  // namespace mz::cli
