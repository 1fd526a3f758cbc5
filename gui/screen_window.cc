#include "screen_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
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

constexpr QSize kDefaultSize(480, 320);

}  // namespace

ScreenWindow::ScreenWindow(const ScreenContent& content, const ScreenTiming& timing,
                           QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog),
      click_delay_ms_(std::max(0, timing.click_delay_seconds) * 1000) {
  setObjectName(QStringLiteral("screen-window"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  const QSize size(timing.width > 0 ? timing.width : kDefaultSize.width(),
                   timing.height > 0 ? timing.height : kDefaultSize.height());
  const QString file = PathText(content.file);
  if (!content.file.empty() && content.file.extension() == ".htm") {
    // The page is shown as the book's author made it, without scroll bars; nothing in
    // it is fetched from outside.
    auto* page = new QTextBrowser(this);
    page->setOpenLinks(false);
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->setSource(QUrl::fromLocalFile(file));
    page->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(page);
  } else {
    auto* label = new QLabel(this);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    const QPixmap picture(file);
    if (!content.file.empty() && !picture.isNull()) {
      label->setPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
      QFont font = label->font();
      font.setPointSize(font.pointSize() + 8);
      label->setFont(font);
      label->setText(ToQString(gbk::ToUtf8Lossy(content.text)));
    }
    layout->addWidget(label);
  }
  resize(size);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  QTimer::singleShot(std::max(1, timing.close_seconds) * 1000, this, &QDialog::close);
  shown_.start();
}

ScreenWindow* ScreenWindow::Show(const ScreenContent& content, const ScreenTiming& timing,
                                 QWidget* parent) {
  if (content.empty() || content.file.extension() == ".swf") {
    return nullptr;
  }
  auto* window = new ScreenWindow(content, timing, parent);
  window->show();
  return window;
}

void ScreenWindow::mousePressEvent(QMouseEvent* event) {
  if (shown_.elapsed() >= click_delay_ms_) {
    close();
  }
  event->accept();
}

ScreenTiming StartScreenTiming(const BookSettingsRecord& settings) {
  return {std::clamp(settings.start_click_delay(), 0, 60),
          std::clamp(settings.start_auto_close(), 2, 60), settings.start_screen_width(),
          settings.start_screen_height()};
}

ScreenTiming EndScreenTiming(const BookSettingsRecord& settings) {
  const int delay = settings.end_close_delay();
  return {0, delay >= 1 && delay <= 59 ? delay : 3, settings.end_screen_width(),
          settings.end_screen_height()};
}

}  // namespace mz::gui
