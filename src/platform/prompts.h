// Messages and questions to the user. The core never draws a window: it asks through
// this interface, which the desktop program implements with message boxes, the
// command-line tool on the terminal, and the tests with a scripted double.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mz {

enum class MessageButtons { kOk, kOkCancel, kYesNo, kYesNoCancel };
enum class MessageAnswer { kOk, kCancel, kYes, kNo };
enum class MessageIcon { kNone, kInformation, kQuestion, kWarning, kError };

struct Message {
  std::string text;     // UTF-8; may hold line feeds
  std::string caption;  // UTF-8; empty means the program's usual caption
  MessageButtons buttons = MessageButtons::kOk;
  MessageIcon icon = MessageIcon::kInformation;
};

struct PasswordRequest {
  std::string title;            // UTF-8 caption, e.g. the book title + "-打开图书密码"
  std::string notice;           // UTF-8 plain text shown above the field (the opening notice)
  bool offer_remember = false;  // show "保存密码" (remember the password)
  std::string retry_note = {};  // UTF-8; set when asked again after a wrong answer
};

struct PasswordAnswer {
  std::string password;  // UTF-8, as typed
  bool remember = false;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Shows the message and waits for the user's answer. A message with a single OK
  // button answers kOk; closing the box answers kCancel where there is a Cancel
  // button, otherwise kNo (kOk for a single OK button).
  virtual MessageAnswer Ask(const Message& message) = 0;

  // Convenience for a plain notice with one OK button.
  void Tell(std::string_view text) { Ask(Message{std::string(text), {}, MessageButtons::kOk}); }

  // The password prompt: shows `request` and waits for a password (typed hidden).
  // Returns nullopt when the user cancels. The default cancels, so a platform without
  // a prompt never opens anything protected.
  virtual std::optional<PasswordAnswer> AskPassword(const PasswordRequest& request) {
    (void)request;
    return std::nullopt;
  }
};

}  // namespace mz
