// The X display, reached before Qt connects to it.
//
// An X server that has just lost its last client resets itself, and for that moment it
// refuses new connections; Qt ends the program (with a core dump) when its first
// connection fails. A start right after another program closed therefore died now and
// then before its window appeared. DisplayHold tries the display until it answers and
// keeps that connection open while Qt makes its own, so the server has a client and
// does not reset in between.
#pragma once

#include <chrono>
#include <string>

struct xcb_connection_t;

namespace mz::gui {

class DisplayHold {
 public:
  // Connects to `display` (an X display name such as ":0"; empty: $DISPLAY), trying
  // again every 50 ms until `patience` has passed.
  DisplayHold(const std::string& display, std::chrono::milliseconds patience);
  ~DisplayHold();
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

  bool reached() const { return connection_ != nullptr; }
  // Closes the held connection (once Qt holds its own).
  void Release();

 private:
  xcb_connection_t* connection_ = nullptr;
};

// Whether Qt will draw through an X display: QT_QPA_PLATFORM names xcb, or names
// nothing outside a Wayland session.
bool UsesXDisplay();

}  // namespace mz::gui
