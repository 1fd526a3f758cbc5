// The start and end windows of a published book: a frameless, always-on-top tool window
// centred on the screen (10 pixels above the middle) showing the screen's picture,
// animated GIF, page or text. A click closes it once the click delay has passed; it
// closes by itself when its time is up. It deletes itself when closed.
//
// Pictures come from the book and are not trusted: they are decoded by Qt's readers,
// and one larger than kMaxScreenPictureSide on a side is not decoded at all (the window
// shows the screen's text, or stays empty).
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <filesystem>

#include "app/screen_files.h"

class QLabel;

namespace mz::gui {

struct ScreenTiming {
  int click_delay_seconds = 0;  // a click closes the window after this long
  int close_seconds = 3;        // it closes by itself after this long
  int width = 0;                // 0: the picture's own size (the default size without one)
  int height = 0;
  bool start = false;  // a start screen: a page shows "进 入" once a click enters
};

// The largest picture side a screen decodes, in pixels.
inline constexpr int kMaxScreenPictureSide = 8192;
// The size of a screen without a picture and without a configured size.
inline constexpr QSize kDefaultScreenSize(480, 320);

class ScreenWindow : public QDialog {
  Q_OBJECT

 public:
  ScreenWindow(const ScreenContent& content, const ScreenTiming& timing, QWidget* parent);

  // Shows `content` in a new window; a Flash movie, which nothing here plays, shows
  // none (nullptr).
  static ScreenWindow* Show(const ScreenContent& content, const ScreenTiming& timing,
                            QWidget* parent);

  // Whether a click closes the window now (the click delay has passed).
  bool clickable() const { return clickable_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void BecomeClickable();

  bool clickable_ = false;
  QLabel* enter_ = nullptr;  // "进 入" over a page
};

// The size of the window: the configured size when both sides are above 0 (the picture
// is stretched to it); else the picture's own size, shrunk to `available` keeping its
// shape; else kDefaultScreenSize. Never larger than `available`.
QSize ScreenWindowSize(const ScreenTiming& timing, QSize picture, QSize available);
// Where a window of `size` stands on a screen whose free area is `available`: centred
// horizontally, 10 pixels above the vertical centre.
QPoint ScreenWindowPlace(QSize size, const QRect& available);

// The picture of `file` decoded by Qt's readers, or a null image when the file is not a
// picture Qt reads or a side exceeds kMaxScreenPictureSide.
QImage ReadScreenPicture(const QString& file);

// The timing of `screen` from the given seconds and size; one place says which screen
// is a start screen (a page on it shows "进 入" once a click enters), for the book's
// screens and the book settings dialog's previews alike.
ScreenTiming TimingOf(Screen screen, int click_delay_seconds, int close_seconds, int width,
                      int height);

// The timings of a book's start and end screens from its settings record: the start
// screen's click delay and closing time are 1 second when the book gives 0 and at most
// 60; the end screen shows for its 1 to 59 seconds, else 3.
ScreenTiming StartScreenTiming(const BookSettingsRecord& settings);
ScreenTiming EndScreenTiming(const BookSettingsRecord& settings);

// The end screen's file once its window has loaded it: removed, unless it is a Flash
// movie or a web page (the window reads a page again while it shows). `shown` is what
// FindBookScreen gave for `form`. Only a regular file inside `working_root` (the
// program's working root, where a browse-mode book's resources are unpacked) is ever
// removed, never one a link leads elsewhere; true when one was.
bool DiscardLoadedEndScreen(const ScreenContent& shown, ScreenFileForm form,
                            const std::filesystem::path& resource_folder,
                            const std::filesystem::path& working_root);

}  // namespace mz::gui
