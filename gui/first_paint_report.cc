/*
 * Prints the wall-clock time of the watched window's first paint once, then emits Reported on a
 * later event-loop turn; reported_ lets every later paint pass untouched.
 */
#include "first_paint_report.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <ctime>

namespace mz::gui {

FirstPaintReport::FirstPaintReport(QWidget* window) {
  if (qEnvironmentVariableIsSet("MZBOOK_FIRST_PAINT_REPORT")) {
    window->installEventFilter(this);
  }
}

bool FirstPaintReport::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint && !reported_) {
    reported_ = true;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::fprintf(stderr, "first-paint %lld.%09ld\n", static_cast<long long>(now.tv_sec),
                 now.tv_nsec);
    std::fflush(stderr);
    // After this paint has been delivered, not from inside it.
    QTimer::singleShot(0, this, [this] { emit Reported(); });
  }
  // Returning the base result lets each paint, the first one included, reach the window as usual.
  return QObject::eventFilter(watched, event);
}

}  // namespace mz::gui
