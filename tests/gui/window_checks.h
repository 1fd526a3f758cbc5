// What the real-window tests share: a main window made and shown for a test, windows
// shown and pictured, the event loop running, and pixels of a colour in a picture of a
// widget.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QColor>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/clock.h"
#include "main_window.h"
#include "storage/working_folder.h"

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

// Shows a window and lets it be drawn.
inline void ShowNow(QWidget& widget) {
  widget.show();
  for (int round = 0; round < 20 && !widget.isVisible(); ++round) {
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  QApplication::processEvents();
}

// What a screenshot takes: the widget alone, or the whole screen (for a window that
// brings up another top-level window beside it, such as a note panel).
enum class ShotArea { kWidget, kWholeScreen };

// Takes a picture of `widget` once pending events are drawn, and writes it as NAME.png
// into the folder MZ_SCREENSHOTS names, when it names one, for people to look at.
// Returns the picture; a picture no wider than 100 pixels fails the test, since the
// window was not laid out.
inline QImage Screenshot(QWidget& widget, std::string_view name,
                         ShotArea area = ShotArea::kWidget) {
  QApplication::processEvents();
  const QPixmap picture =
      area == ShotArea::kWholeScreen ? widget.screen()->grabWindow(0) : widget.grab();
  const QImage image = picture.toImage();
  EXPECT_GT(image.width(), 100) << name;
  if (const char* folder = std::getenv("MZ_SCREENSHOTS")) {
    image.save(QString::fromUtf8(folder) + QLatin1Char('/') +
               QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())) +
               QStringLiteral(".png"));
  }
  return image;
}

// The setup of a test's main window: its settings in `settings_folder`, with message
// boxes and file dialogs answered by the given stand-ins.
inline gui::WindowSetup ScriptedWindowSetup(const std::filesystem::path& settings_folder,
                                            std::string instance_id, Prompts& prompts,
                                            FileDialogs& dialogs) {
  gui::WindowSetup setup{SettingsFolder(settings_folder), std::move(instance_id)};
  setup.prompts = &prompts;
  setup.dialogs = &dialogs;
  setup.page_transitions = false;  // a test asks for them where it looks at them
  return setup;
}

// A main window on a new working folder under `root`, 1100x720, shown and visible.
// Null (and a failed test) when the working folder cannot be made.
inline std::unique_ptr<gui::MainWindow> ShowMainWindow(const std::filesystem::path& root,
                                                       gui::WindowSetup setup) {
  Result<WorkingFolder> working = WorkingFolder::Create(root, LocalTime::Now());
  EXPECT_TRUE(working.ok());
  if (!working.ok()) {
    return nullptr;
  }
  auto window = std::make_unique<gui::MainWindow>(std::move(*working), std::move(setup));
  window->resize(1100, 720);
  window->show();
  EXPECT_TRUE(WaitFor([&] { return window->isVisible(); }));
  return window;
}

}  // namespace mz::testing
