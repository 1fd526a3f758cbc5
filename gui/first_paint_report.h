// Start-up measurement: when MZBOOK_FIRST_PAINT_REPORT is set, the first paint of the
// main window prints one line "first-paint SECONDS.NANOSECONDS" (the wall clock, as
// `date +%s.%N` gives it) on standard error and then ends the program through its
// usual shutdown. bench/first_window.sh starts the program that way and subtracts its
// own start time. Without the variable nothing is watched.
#pragma once

#include <QObject>

class QWidget;

namespace mz::gui {

class FirstPaintReport : public QObject {
  Q_OBJECT

 public:
  // Watches `window` when the variable is set; does nothing otherwise.
  explicit FirstPaintReport(QWidget* window);

 signals:
  // The first paint was reported: the program should end.
  void Reported();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool reported_ = false;
};

}  // namespace mz::gui
