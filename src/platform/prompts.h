// Messages and questions to the user. The core never draws a window: it asks through
// this interface, which the desktop program implements with message boxes, the
// command-line tool on the terminal, and the tests with a scripted double.
#pragma once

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

class Prompts {
 public:
  virtual ~Prompts() = default;

  // Shows the message and waits for the user's answer. A message with a single OK
  // button answers kOk; closing the box answers kCancel where there is a Cancel
  // button, otherwise kNo (kOk for a single OK button).
  virtual MessageAnswer Ask(const Message& message) = 0;

  // Convenience for a plain notice with one OK button.
  void Tell(std::string_view text) { Ask(Message{std::string(text), {}, MessageButtons::kOk}); }
};

}  // namespace mz
