/*
 * Implements the terminal side of the platform: questions and password requests written to
 * standard error and answered from standard input, and one self-rewriting status line for
 * progress. Ask and AskPassword each decide first whether standard input is a terminal, because
 * that decides whether to wait for an answer and whether echo can be turned off. TerminalProgress
 * keeps the last reported text and percentage and redraws them through Draw, which does nothing
 * when standard error is not a terminal. Finish erases the line and resets the state, so the next
 * Report or Advance starts a fresh line.
 */
#include "terminal_platform.h"

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <string>

namespace mz::cli {

MessageAnswer TerminalPrompts::Ask(const Message& message) {
  std::cerr << "mzs: " << message.text << '\n';
  if (message.buttons == MessageButtons::kOk) {
    return MessageAnswer::kOk;
  }
  const bool cancel_possible = message.buttons == MessageButtons::kOkCancel ||
                               message.buttons == MessageButtons::kYesNoCancel;
  // With no terminal there is nobody to answer, so nothing is read: the reply is Cancel when the
  // buttons offer it, else No.
  if (!isatty(STDIN_FILENO)) {
    return cancel_possible ? MessageAnswer::kCancel : MessageAnswer::kNo;
  }
  // Loops until a line is exactly y, Y, n or N; any other line, including an empty one, asks
  // again.
  for (;;) {
    std::cerr << (message.buttons == MessageButtons::kOkCancel ? "[y=确定/n=取消] " : "[y/n] ")
              << std::flush;
    std::string line;
    if (!std::getline(std::cin, line)) {
      return cancel_possible ? MessageAnswer::kCancel : MessageAnswer::kNo;
    }
    if (line == "y" || line == "Y") {
      return message.buttons == MessageButtons::kOkCancel ? MessageAnswer::kOk
                                                          : MessageAnswer::kYes;
    }
    if (line == "n" || line == "N") {
      return message.buttons == MessageButtons::kOkCancel ? MessageAnswer::kCancel
                                                          : MessageAnswer::kNo;
    }
  }
}

std::optional<PasswordAnswer> TerminalPrompts::AskPassword(const PasswordRequest& request) {
  if (!request.notice.empty()) {
    std::cerr << request.notice << '\n';
  }
  std::cerr << request.title << ": " << std::flush;
  const bool terminal = isatty(STDIN_FILENO) != 0;
  termios saved{};
  // Echo is turned off only when the terminal's settings could be read; piped input, or a failed
  // tcgetattr, is read as it comes, without changing anything.
  const bool hidden = terminal && tcgetattr(STDIN_FILENO, &saved) == 0;
  if (hidden) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  }
  std::string line;
  const bool read = static_cast<bool>(std::getline(std::cin, line));
  // The saved settings are put back before anything else, even when the read hit end of input, so
  // the terminal is never left without echo.
  if (hidden) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
  }
  std::cerr << '\n';
  if (!read) {
    return std::nullopt;
  }
  // Drops a carriage return left by input with CRLF line ends, so that it does not become part of
  // the password.
  if (!line.empty() && line.back() == '\r') {
    line.pop_back();
  }
  last_password_ = line;
  return PasswordAnswer{std::move(line), false};
}

TerminalProgress::TerminalProgress() : enabled_(isatty(STDERR_FILENO) != 0) {
}

void TerminalProgress::Report(std::string_view text) {
  text_ = text;
  percent_ = -1;
  Draw();
}

void TerminalProgress::Advance(uint64_t done, uint64_t total) {
  if (total == 0) {
    return;
  }
  // done is clamped to total and the division truncates: done 5 of total 8 gives 500 / 8 = 62, and
  // done 9 of total 8 gives 100.
  const int percent = static_cast<int>(std::min<uint64_t>(done, total) * 100 / total);
  if (percent != percent_) {
    percent_ = percent;
    Draw();
  }
}

void TerminalProgress::Draw() {
  if (!enabled_) {
    return;
  }
  // The carriage return goes back to the start of the line and ESC [K erases to its end, so a
  // shorter text leaves nothing of the longer one before it.
  std::cerr << "\r\033[K" << text_;
  if (percent_ >= 0) {
    std::cerr << ' ' << percent_ << '%';
  }
  std::cerr << std::flush;
  line_open_ = true;
}

// percent_ is reset here, so a later Advance redraws even when it lands on the same percentage as
// before.
void TerminalProgress::Finish() {
  if (enabled_ && line_open_) {
    std::cerr << "\r\033[K" << std::flush;
  }
  line_open_ = false;
  text_.clear();
  percent_ = -1;
}

}  // namespace mz::cli
