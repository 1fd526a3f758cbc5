// The start and end windows of a published book: a frameless window in the middle of
// the screen showing the screen's picture, page or text. A click closes it once the
// click delay has passed; it closes by itself when its time is up. It deletes itself
// when closed.
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "app/screen_files.h"

namespace mz::gui {

struct ScreenTiming {
  int click_delay_seconds = 0;  // a click closes the window after this long
  int close_seconds = 3;        // it closes by itself after this long
  int width = 0;                // 0: the default size
  int height = 0;
};

class ScreenWindow : public QDialog {
  Q_OBJECT

 public:
  ScreenWindow(const ScreenContent& content, const ScreenTiming& timing, QWidget* parent);

  // Shows `content` in a new window; a Flash movie, which nothing here plays, shows
  // none (nullptr).
  static ScreenWindow* Show(const ScreenContent& content, const ScreenTiming& timing,
                            QWidget* parent);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  int click_delay_ms_ = 0;
  QElapsedTimer shown_;
};

// The timings of a book's start and end screens from its settings record, limited as
// the book settings dialog limits them.
ScreenTiming StartScreenTiming(const BookSettingsRecord& settings);
ScreenTiming EndScreenTiming(const BookSettingsRecord& settings);

}  // namespace mz::gui
