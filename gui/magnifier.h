// The magnifier: a strip across the top of the screen, always on top, that shows the
// screen around the pointer enlarged. A timer (2 s at first) captures again when the
// pointer has moved (magnifier_rules.h); each screen pixel becomes a block of zoom x zoom
// pixels. Its button bar starts and stops the timer, hides itself ("显示" or a
// double-click brings it back), saves the picture as JPEG, opens the zoom and refresh
// fields, closes, and puts the main window below the strip.
#pragma once

#include <QImage>
#include <QPoint>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "magnifier_rules.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace mz {
class FileDialogs;
class Prompts;
}  // namespace mz

namespace mz::gui {

class Magnifier : public QWidget {
  Q_OBJECT

 public:
  // `beside_main_window` places the main window below the strip ("主窗体并排").
  Magnifier(Prompts& prompts, FileDialogs& dialogs, std::function<void(QRect)> beside_main_window,
            QWidget* parent = nullptr);

  const MagnifierSettings& settings() const { return settings_; }
  bool running() const { return timer_.isActive(); }
  const QImage& picture() const { return picture_; }
  QTimer& timer() { return timer_; }

  // Starts (again) the capture timer.
  void Start();
  // One timer tick with the pointer at `cursor`: captures when CaptureDue says so.
  // True when it captured.
  bool Tick(QPoint cursor);
  // Captures the area around `cursor` now, whatever the last capture was.
  void Capture(QPoint cursor);
  // "确定": takes the fields when they pass, else tells the first problem and puts the
  // focus on its field. True when taken.
  bool ApplySettingsFields();
  void SetFields(const QString& zoom, const QString& refresh_ms);
  // "图像另存为".
  void SavePicture();
  void SetBarShown(bool shown);
  bool bar_shown() const;

 protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildBar();
  void ToggleRunning();

  Prompts& prompts_;
  FileDialogs& dialogs_;
  std::function<void(QRect)> beside_main_window_;
  MagnifierSettings settings_;
  QTimer timer_;
  QPoint last_capture_{-1000, -1000};
  QImage picture_;
  QWidget* bar_ = nullptr;
  QWidget* fields_ = nullptr;
  QPushButton* show_bar_ = nullptr;
  QPushButton* start_stop_ = nullptr;
  QLineEdit* zoom_field_ = nullptr;
  QLineEdit* refresh_field_ = nullptr;
  QLabel* view_ = nullptr;
};

}  // namespace mz::gui
