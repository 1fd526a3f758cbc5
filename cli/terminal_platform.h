// The platform for a terminal: messages go to standard error, questions are asked on
// the terminal (or answered "no" when there is nobody to ask), progress is shown only
// when standard error is a terminal.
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
  // The last message shown, so that a failing command need not print it twice.
  const std::string& last_text() const { return last_text_; }

 private:
  std::string last_text_;
};

class TerminalProgress final : public Progress {
 public:
  TerminalProgress();
  void Report(std::string_view text) override;
  void Advance(uint64_t done, uint64_t total) override;
  void Finish() override;

 private:
  bool enabled_;
  bool line_open_ = false;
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
