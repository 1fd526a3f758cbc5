// What the real-window tests look for: the event loop running, and pixels of a colour
// in a picture of a widget.
#pragma once

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace mz::testing {

// Runs the event loop until `done` holds or `milliseconds` pass. `done` is asked again
// every 20 ms, not in a busy loop: a check that sends work elsewhere (a script to the
// web page's process) must not flood it, and the other processes need the CPU.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > milliseconds) {
      return false;
    }
    QEventLoop pause;
    QTimer::singleShot(20, &pause, &QEventLoop::quit);
    pause.exec();
  }
  return true;
}

// How long (ms) the event loop takes to run a timer that is due at once: a window that
// keeps laying itself out keeps it waiting. Gives up after two seconds.
inline qint64 TimerDelay() {
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 fired_after = -1;
  QTimer::singleShot(0, &loop, [&] {
    fired_after = clock.elapsed();
    loop.quit();
  });
  QTimer::singleShot(2000, &loop, [&] { loop.quit(); });
  loop.exec();
  return fired_after < 0 ? clock.elapsed() : fired_after;
}

// Ends the test program with a message when it is not destroyed within `seconds`. A
// window that lays itself out without end never gives control back to the test, which
// would otherwise hang until its time-out without saying why.
class EventLoopWatchdog {
 public:
  EventLoopWatchdog(std::string what, int seconds)
      : thread_([this, what = std::move(what), seconds] {
          std::unique_lock lock(mutex_);
          if (!done_.wait_for(lock, std::chrono::seconds(seconds), [this] { return cancelled_; })) {
            std::fprintf(stderr, "%s: the event loop did not come back within %d s\n", what.c_str(),
                         seconds);
            std::_Exit(1);
          }
        }) {}
  ~EventLoopWatchdog() {
    {
      std::lock_guard lock(mutex_);
      cancelled_ = true;
    }
    done_.notify_one();
    thread_.join();
  }
  EventLoopWatchdog(const EventLoopWatchdog&) = delete;
  EventLoopWatchdog& operator=(const EventLoopWatchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool cancelled_ = false;
  std::thread thread_;  // last: starts once the members it uses exist
};

// Whether a picture holds a pixel close to `colour`.
inline bool HasColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); y += 2) {
    for (int x = 0; x < image.width(); x += 2) {
      const QColor pixel = image.pixelColor(x, y);
      if (std::abs(pixel.red() - colour.red()) + std::abs(pixel.green() - colour.green()) +
              std::abs(pixel.blue() - colour.blue()) <
          30) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace mz::testing
