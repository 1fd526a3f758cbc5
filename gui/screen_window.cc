/*
 * Shows a book's start or end screen as a frameless, always-on-top tool window that deletes itself
 * when closed. The content is a local .htm page, an animated or still picture, or else the
 * screen's text. ScreenWindowSize derives the window size from the timing's configured size or the
 * picture's own size, shrunk to fit the free screen area, and ScreenWindowPlace centres the
 * window. Two timers run from construction: one makes mouse clicks close the window, and one
 * closes it unasked. Helper functions derive timings from book settings and delete a loaded
 * end-screen file only when it lies inside the working root.
 */
#include "screen_window.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QPixmap>
#include <QScreen>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "base/gbk.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

QRect FreeScreenArea(const QWidget* near) {
  const QScreen* screen = near != nullptr && near->screen() != nullptr
                              ? near->screen()
                              : QGuiApplication::primaryScreen();
  // Without any screen, a fixed 1280 by 900 area is assumed.
  return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1280, 900);
}

bool DecodablePicture(QImageReader& reader) {
  // QImageReader::size reads the picture's header only, so oversized pictures are refused before
  // any pixels are decoded.
  const QSize size = reader.size();
  return reader.canRead() && size.isValid() && size.width() <= kMaxScreenPictureSide &&
         size.height() <= kMaxScreenPictureSide;
}

// The page is shown as the book's author made it, without scroll bars; nothing in it is
// fetched from outside.
QWidget* PageView(const QString& file, QWidget* parent) {
  auto* page = new QTextBrowser(parent);
  page->setOpenLinks(false);
  page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  page->setSource(QUrl::fromLocalFile(file));
  // The page lets mouse events through, so a click reaches the window and can close it.
  page->setAttribute(Qt::WA_TransparentForMouseEvents);
  return page;
}

QLabel* TextView(const std::string& gbk_text, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  QFont font = label->font();
  font.setPointSize(font.pointSize() + 8);
  label->setFont(font);
  // The GBK text is converted leniently, so bytes that do not decode still yield a label rather
  // than an empty one.
  label->setText(ToQString(gbk::ToUtf8Lossy(gbk_text)));
  return label;
}

}  // namespace

QSize ScreenWindowSize(const ScreenTiming& timing, QSize picture, QSize available) {
  QSize size = kDefaultScreenSize;
  if (timing.width > 0 && timing.height > 0) {
    size = QSize(timing.width, timing.height);
  } else if (picture.isValid() && !picture.isEmpty()) {
    size = picture;
  }
  if (available.isValid() &&
      (size.width() > available.width() || size.height() > available.height())) {
    // Example: no configured size, a 2000 by 1000 picture and 1280 by 900 available give 1280 by
    // 640.
    size = size.scaled(available, Qt::KeepAspectRatio);
  }
  // Guarantees at least one pixel per side, for example when scaling rounds a very thin size down
  // to zero.
  return size.expandedTo(QSize(1, 1));
}

QPoint ScreenWindowPlace(QSize size, const QRect& available) {
  // Centred, then raised 10 pixels: a 800 by 600 window in an area at (0,0) of 1280 by 900 is
  // placed at (240, 140).
  return {available.left() + (available.width() - size.width()) / 2,
          available.top() + (available.height() - size.height()) / 2 - 10};
}

QImage ReadScreenPicture(const QString& file) {
  QImageReader reader(file);
  // Auto-transform applies the orientation stored in the file, so rotated photos show upright.
  reader.setAutoTransform(true);
  return DecodablePicture(reader) ? reader.read() : QImage();
}

ScreenWindow::ScreenWindow(const ScreenContent& content, const ScreenTiming& timing,
                           QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool) {
  setObjectName(QStringLiteral("screen-window"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QRect available = FreeScreenArea(parent);
  const QString file = PathText(content.file);
  // Only the exact extension ".htm" counts as a page; a page file is never tried as a picture.
  const bool page = !content.file.empty() && content.file.extension() == ".htm";
  QImageReader reader(file);
  const bool picture = !content.file.empty() && !page && DecodablePicture(reader);
  const QSize size = ScreenWindowSize(timing, picture ? reader.size() : QSize(), available.size());
  if (page) {
    layout->addWidget(PageView(file, this));
  } else if (picture && reader.supportsAnimation() && reader.imageCount() > 1) {
    auto* label = new QLabel(this);
    // Read whole now: the end screen's file is removed once loaded.
    auto* bytes = new QBuffer(label);
    QFile source(file);
    if (source.open(QIODevice::ReadOnly)) {
      bytes->setData(source.readAll());
    }
    bytes->open(QIODevice::ReadOnly);
    // The buffer and movie are children of the label, so they live exactly as long as the label
    // showing them.
    auto* movie = new QMovie(bytes, QByteArray(), label);
    movie->setScaledSize(size);
    label->setMovie(movie);
    movie->start();
    layout->addWidget(label);
  } else if (picture) {
    auto* label = new QLabel(this);
    // Stretched to the configured size; shrunk with its shape kept to fit the screen.
    label->setPixmap(QPixmap::fromImage(
        ReadScreenPicture(file).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    layout->addWidget(label);
  } else {
    layout->addWidget(TextView(content.text, this));
  }
  if (page && timing.start) {
    // The enter prompt exists only for start-screen pages; it stays hidden until BecomeClickable
    // and is centred in the window's size.
    enter_ = new QLabel(QStringLiteral("进 入"), this);
    enter_->setObjectName(QStringLiteral("screen-window:enter"));
    enter_->setStyleSheet(QStringLiteral(
        "QLabel { background: rgba(0,0,0,150); color: white; font-size: 18pt; padding: 6px; }"));
    enter_->adjustSize();
    enter_->move((size.width() - enter_->width()) / 2, (size.height() - enter_->height()) / 2);
    enter_->hide();
  }
  resize(size);
  move(ScreenWindowPlace(size, available));
  // Negative delays count as zero, and the close time is at least one second; both timers are tied
  // to this window, so they are dropped if it is deleted first.
  QTimer::singleShot(std::max(0, timing.click_delay_seconds) * 1000, this,
                     &ScreenWindow::BecomeClickable);
  QTimer::singleShot(std::max(1, timing.close_seconds) * 1000, this, &QDialog::close);
}

ScreenWindow* ScreenWindow::Show(const ScreenContent& content, const ScreenTiming& timing,
                                 QWidget* parent) {
  // Empty content and Flash files show nothing and return null; the returned window deletes itself
  // on close, so the pointer is valid only until then.
  if (content.empty() || content.file.extension() == ".swf") {
    return nullptr;
  }
  auto* window = new ScreenWindow(content, timing, parent);
  window->show();
  return window;
}

void ScreenWindow::BecomeClickable() {
  clickable_ = true;
  if (enter_ != nullptr) {
    enter_->show();
    enter_->raise();
  }
}

void ScreenWindow::mousePressEvent(QMouseEvent* event) {
  if (clickable_) {
    close();
  }
  // Accepting the press keeps it from reaching the parent; before the click delay ends the press
  // does nothing.
  event->accept();
}

ScreenTiming TimingOf(Screen screen, int click_delay_seconds, int close_seconds, int width,
                      int height) {
  return {click_delay_seconds, close_seconds, width, height, screen == Screen::kStart};
}

ScreenTiming StartScreenTiming(const BookSettingsRecord& settings) {
  // Start times are clamped to 1 to 60 seconds: 0 or a negative value gives 1, and 75 gives 60.
  const auto seconds = [](int field) { return field <= 0 ? 1 : std::min(field, 60); };
  return TimingOf(Screen::kStart, seconds(settings.start_click_delay()),
                  seconds(settings.start_auto_close()), settings.start_screen_width(),
                  settings.start_screen_height());
}

ScreenTiming EndScreenTiming(const BookSettingsRecord& settings) {
  const int delay = settings.end_close_delay();
  // An end screen can be clicked away at once; a close delay outside 1 to 59 seconds becomes 3.
  return TimingOf(Screen::kEnd, 0, delay >= 1 && delay <= 59 ? delay : 3,
                  settings.end_screen_width(), settings.end_screen_height());
}

bool DiscardLoadedEndScreen(const ScreenContent& shown, ScreenFileForm form,
                            const std::filesystem::path& resource_folder,
                            const std::filesystem::path& working_root) {
  namespace fs = std::filesystem;
  if (form == ScreenFileForm::kFlash || form == ScreenFileForm::kWebPage) {
    return false;
  }
  const fs::path file =
      !shown.file.empty() ? shown.file : ScreenTextFile(resource_folder, Screen::kEnd);
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link is never removed by this function.
  if (!fs::is_regular_file(fs::symlink_status(file, error))) {
    return false;
  }
  std::error_code folder_error;
  const fs::path folder = fs::weakly_canonical(working_root, folder_error);
  const fs::path target = fs::weakly_canonical(file, error);
  if (error || folder_error || working_root.empty()) {
    return false;
  }
  const fs::path inside = target.lexically_relative(folder);
  // The file must lie below the working root. Example: with root /w, /w/r/end.jpg gives
  // "r/end.jpg" and is removed, while /x/end.jpg gives "../x/end.jpg" and is kept.
  if (inside.empty() || *inside.begin() == ".." || inside.is_absolute()) {
    return false;
  }
  return fs::remove(target, error);
}

}  // namespace mz::gui
