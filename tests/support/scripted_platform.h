// Doubles of the platform interfaces for headless tests: they record what the core
// showed and answer from a script.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_dialogs.h"
#include "platform/progress.h"
#include "platform/prompts.h"

namespace mz::testing {

// Answers questions from a queue; when the queue is empty every question gets the
// fallback answer (kOk for single-button messages). Every message is recorded.
class ScriptedPrompts final : public Prompts {
 public:
  void Script(MessageAnswer answer) { answers_.push_back(answer); }
  void SetFallback(MessageAnswer answer) { fallback_ = answer; }

  MessageAnswer Ask(const Message& message) override {
    shown_.push_back(message);
    if (message.buttons == MessageButtons::kOk) {
      return MessageAnswer::kOk;
    }
    if (answers_.empty()) {
      return fallback_;
    }
    MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  // Password prompts take the next scripted password (UTF-8); with none left they are
  // cancelled. Every request is recorded.
  void ScriptPassword(std::string password, bool remember = false) {
    passwords_.push_back(PasswordAnswer{std::move(password), remember});
  }
  std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) override {
    password_requests_.push_back(request);
    if (passwords_.empty()) {
      return std::nullopt;
    }
    PasswordAnswer answer = passwords_.front();
    passwords_.pop_front();
    return answer;
  }
  const std::vector<PasswordRequest>& password_requests() const { return password_requests_; }

  const std::vector<Message>& shown() const { return shown_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const Message& message : shown_) {
      texts.push_back(message.text);
    }
    return texts;
  }
  size_t unused_answers() const { return answers_.size(); }

 private:
  std::deque<MessageAnswer> answers_;
  MessageAnswer fallback_ = MessageAnswer::kCancel;
  std::vector<Message> shown_;
  std::deque<PasswordAnswer> passwords_;
  std::vector<PasswordRequest> password_requests_;
};

// Records the progress texts and whether the panel was hidden again at the end.
class RecordingProgress final : public Progress {
 public:
  void Report(std::string_view text) override {
    texts_.emplace_back(text);
    visible_ = true;
  }
  void Advance(uint64_t done, uint64_t total) override {
    last_done_ = done;
    last_total_ = total;
  }
  void Finish() override { visible_ = false; }

  const std::vector<std::string>& texts() const { return texts_; }
  bool visible() const { return visible_; }
  uint64_t last_done() const { return last_done_; }
  uint64_t last_total() const { return last_total_; }

 private:
  std::vector<std::string> texts_;
  bool visible_ = false;
  uint64_t last_done_ = 0;
  uint64_t last_total_ = 0;
};

// Answers file dialogs from a queue of paths (an empty path means "cancelled") and
// records every request.
class ScriptedFileDialogs final : public FileDialogs {
 public:
  void Script(std::filesystem::path path) { answers_.push_back(std::move(path)); }

  std::optional<std::filesystem::path> AskOpenPath(const FileDialogRequest& request) override {
    return Answer(request);
  }
  std::optional<std::filesystem::path> AskSavePath(const FileDialogRequest& request) override {
    return Answer(request);
  }

  const std::vector<FileDialogRequest>& requests() const { return requests_; }

 private:
  std::optional<std::filesystem::path> Answer(const FileDialogRequest& request) {
    requests_.push_back(request);
    if (answers_.empty() || answers_.front().empty()) {
      if (!answers_.empty()) {
        answers_.pop_front();
      }
      return std::nullopt;
    }
    std::filesystem::path answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

  std::deque<std::filesystem::path> answers_;
  std::vector<FileDialogRequest> requests_;
};

}  // namespace mz::testing
