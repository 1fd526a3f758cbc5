/*
 * Opens an XCB connection in a retry loop bounded by a steady-clock deadline, and keeps it until
 * Release or destruction. UsesXDisplay decides from environment variables whether Qt will draw
 * through X at all.
 */
#include "display_hold.h"

#include <xcb/xcb.h>

#include <QByteArray>
#include <QtGlobal>
#include <thread>

namespace mz::gui {

DisplayHold::DisplayHold(const std::string& display, std::chrono::milliseconds patience) {
  const auto give_up = std::chrono::steady_clock::now() + patience;
  for (;;) {
    xcb_connection_t* connection =
        xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    // At least one attempt is made even with zero patience, because the deadline is checked only
    // after a failure.
    if (xcb_connection_has_error(connection) == 0) {
      connection_ = connection;
      return;
    }
    xcb_disconnect(connection);  // also required for a failed connection
    if (std::chrono::steady_clock::now() >= give_up) {
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

DisplayHold::~DisplayHold() {
  Release();
}

void DisplayHold::Release() {
  if (connection_ != nullptr) {
    xcb_disconnect(connection_);
    connection_ = nullptr;
  }
}

bool UsesXDisplay() {
  const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
  if (!platform.isEmpty()) {
    return platform.startsWith("xcb");
  }
  // With QT_QPA_PLATFORM unset, X is assumed unless the session type is wayland and
  // WAYLAND_DISPLAY is also set.
  return qgetenv("XDG_SESSION_TYPE") != "wayland" || qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace mz::gui
