// The windows around the opening of a book: the loading window while a large read-only
// book opens, the start screen that holds the main window back, and the page-flip view
// that a published page-flip book is read in instead of the main window, with the page
// read last and the view's bounds kept in the positions file.
#include <QApplication>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <string>

#include "base/ini_file.h"
#include "loading_window.h"
#include "magnifier.h"
#include "main_window.h"
#include "page_flip_view.h"
#include "qt_text.h"
#include "screen_window.h"

namespace mz::gui {
namespace {

// The positions file's section of a published book: "pgb" and the book's file name
// (the program's, for a book carried in a program), with nothing that would end the
// section header.
std::string ReadingPlaceSection(const std::filesystem::path& book) {
  std::string name = book.filename().string();
  std::replace(name.begin(), name.end(), ']', '_');
  return "pgb" + name;
}

}  // namespace

void MainWindow::WatchLongOpenings() {
  workbench_->set_long_opening_listener([this](Workbench::LongOpening stage) {
    switch (stage) {
      case Workbench::LongOpening::kBegins: {
        const std::string& own = language_.Message(kLoadingMessageSlot);
        loading_ = new LoadingWindow(own.empty() ? QString::fromUtf8(kLoadingText) : FromGbk(own));
        loading_->setAttribute(Qt::WA_QuitOnClose, false);
        loading_->ShowNow();
        break;
      }
      case Workbench::LongOpening::kUpgrades:
        if (loading_) {
          loading_->SetText(QString::fromUtf8(kUpgradingText));
        }
        break;
      case Workbench::LongOpening::kEnds:
        // Deleted at once: the opening may run inside a nested event loop, where a
        // deferred deletion would wait for that loop's caller to return.
        delete loading_;
        break;
    }
  });
}

LoadingWindow* MainWindow::loading_window() const {
  return loading_;
}

Magnifier* MainWindow::magnifier() const {
  return magnifier_;
}

bool MainWindow::ReadsPageFlipBook() const {
  return workbench_->read_only() && workbench_->blocks().header.page_flip_book();
}

void MainWindow::ShowAtStart(bool maximised) {
  // The start screen of a published book comes first; the book's window follows it.
  if (screen_window_ && qobject_cast<ScreenWindow*>(screen_window_.data()) != nullptr) {
    // Its close, with no other window shown yet, must not end the program.
    screen_window_->setAttribute(Qt::WA_QuitOnClose, false);
    connect(screen_window_.data(), &QObject::destroyed, this,
            [this, maximised] { EnterBook(maximised); });
    return;
  }
  EnterBook(maximised);
}

void MainWindow::EnterBook(bool maximised) {
  if (ReadsPageFlipBook() && OpenPageFlipReader() != nullptr) {
    return;  // the page-flip view replaces the main window
  }
  if (maximised) {
    showMaximized();
  } else {
    show();
  }
  ShowFloatingWindowForBook();
}

PageFlipView* MainWindow::OpenPageFlipReader() {
  const BookSettingsRecord& settings = workbench_->blocks().settings;
  const int width = settings.page_flip_picture_width();
  const int height = settings.page_flip_picture_height();
  const QRect free = screen() != nullptr ? screen()->availableGeometry() : QRect(0, 0, 1280, 900);
  const QSize size = width > 10 && height > 10
                         ? QSize(width, height)
                         : QSize(free.width() * 9 / 10, free.height() * 9 / 10);
  page_flip_ = NewPageFlipView(size);  // the book's page-flip settings and skin
  page_flip_->setWindowTitle(windowTitle().remove(QStringLiteral("[*]")));
  page_flip_->SetAutoTurnSeconds(settings.page_flip_interval());
  const std::filesystem::path places = setup_.settings.PositionsIni();
  const std::string section = ReadingPlaceSection(workbench_->book_path());
  const int start = IniReadInteger(places, section, "boookstart", -1);
  if (start >= 0) {
    page_flip_->ShowLeaf(static_cast<size_t>(start));
  }
  const QRect bounds(
      IniReadInteger(places, section, "left", 0), IniReadInteger(places, section, "top", 0),
      IniReadInteger(places, section, "width", 0), IniReadInteger(places, section, "height", 0));
  // The view comes back where the reader left it, when that is still on a screen.
  if (bounds.width() > 100 && bounds.height() > 100 && free.intersects(bounds)) {
    page_flip_->setGeometry(bounds);
  }
  // The view is the program's window: its close ends the program through the main
  // window's exit (which shows the end screen first).
  page_flip_->setAttribute(Qt::WA_QuitOnClose, false);
  connect(page_flip_, &PageFlipView::Closed, this, [this] {
    RememberReadingPlace();
    QTimer::singleShot(0, this, [this] {
      if (close()) {
        QApplication::quit();
      }
    });
  });
  if (width == -1 || width == -6) {
    page_flip_->showMaximized();
  } else {
    page_flip_->show();
  }
  page_flip_->activateWindow();
  return page_flip_;
}

void MainWindow::RememberReadingPlace() {
  if (!page_flip_) {
    return;
  }
  const std::filesystem::path places = setup_.settings.PositionsIni();
  const std::string section = ReadingPlaceSection(workbench_->book_path());
  const QRect bounds = page_flip_->geometry();
  // A place that cannot be written only means the book starts at its beginning.
  (void)IniWriteString(places, section, "boookstart", std::to_string(page_flip_->left_leaf()));
  (void)IniWriteString(places, section, "left", std::to_string(bounds.left()));
  (void)IniWriteString(places, section, "top", std::to_string(bounds.top()));
  (void)IniWriteString(places, section, "width", std::to_string(bounds.width()));
  (void)IniWriteString(places, section, "height", std::to_string(bounds.height()));
}

Magnifier* MainWindow::ShowMagnifierCommand() {
  if (!magnifier_) {
    magnifier_ = new Magnifier(prompts_, dialogs_, [this](QRect below) {
      showNormal();
      setGeometry(below);
    });
  }
  magnifier_->show();
  magnifier_->raise();
  if (!magnifier_->running()) {
    magnifier_->Start();
  }
  return magnifier_;
}

}  // namespace mz::gui
