#include "floating_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <algorithm>

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr QSize kTileSize(67, 56);
const QColor kTileColour(46, 197, 65);

bool IsWebPage(const fs::path& file) {
  return file.string().find(".htm") != std::string::npos;
}

}  // namespace

std::vector<fs::path> OrderDroppedFiles(std::vector<fs::path> files) {
  std::stable_partition(files.begin(), files.end(),
                        [](const fs::path& file) { return !IsWebPage(file); });
  return files;
}

FloatingWindow::FloatingWindow(Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("floating:tile"));
  setWindowTitle(QStringLiteral("悬浮窗"));
  setAcceptDrops(true);
  setFixedSize(kTileSize);
  setWindowOpacity(kRestingOpacity);
  // Top right of the screen, a little apart from where another tile would sit.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect free = screen->availableGeometry();
    const int r1 = QRandomGenerator::global()->bounded(10);
    const int r2 = QRandomGenerator::global()->bounded(10);
    move(free.right() - 3 * r1 - 180, free.top() + 30 + r2);
  }
  fade_.setSingleShot(true);
  connect(&fade_, &QTimer::timeout, this, [this] {
    if (!frameGeometry().contains(QCursor::pos())) {
      setWindowOpacity(kFadedOpacity);
    }
  });
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    if (!watching_clipboard_ || clearing_clipboard_) {
      return;
    }
    PasteClipboard();
  });
}

void FloatingWindow::SetClipboardWatch(bool on) {
  if (on && !ReadOnly()) {
    clearing_clipboard_ = true;
    QApplication::clipboard()->clear();
    clearing_clipboard_ = false;
  }
  watching_clipboard_ = on && !ReadOnly();
}

bool FloatingWindow::Drop(const QMimeData& dropped) {
  if (ReadOnly()) {
    return false;
  }
  if (drop_mode_ == DropMode::kFiles) {
    std::vector<fs::path> files;
    for (const QUrl& url : dropped.urls()) {
      if (url.isLocalFile()) {
        files.emplace_back(url.toLocalFile().toStdString());
      }
    }
    if (files.empty() || !hooks_.import_files) {
      return false;
    }
    hooks_.import_files(OrderDroppedFiles(std::move(files)));
    return true;
  }
  // Dropped files carry their paths as text too: they are files, not text.
  if (dropped.hasUrls() || !dropped.hasText() || dropped.text().trimmed().isEmpty()) {
    if (hooks_.ask && hooks_.ask(QString::fromUtf8(kDropFilesQuestion))) {
      drop_mode_ = DropMode::kFiles;
    }
    return false;
  }
  if (hooks_.make_text_entry) {
    hooks_.make_text_entry(dropped.text());
  }
  return true;
}

void FloatingWindow::PasteClipboard() {
  const QString text = QApplication::clipboard()->text();
  if (!ReadOnly() && !text.trimmed().isEmpty() && hooks_.make_text_entry) {
    hooks_.make_text_entry(text);
  }
}

void FloatingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kTileColour);
  painter.setPen(Qt::white);
  painter.drawText(
      rect(), Qt::AlignCenter,
      drop_mode_ == DropMode::kFiles ? QStringLiteral("拖放文件") : QStringLiteral("拖放文本"));
}

void FloatingWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* offered = event->mimeData();
  if (!ReadOnly() && offered != nullptr && (offered->hasUrls() || offered->hasText())) {
    event->acceptProposedAction();
  }
}

void FloatingWindow::dropEvent(QDropEvent* event) {
  if (event->mimeData() != nullptr && Drop(*event->mimeData())) {
    event->acceptProposedAction();
  }
}

void FloatingWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    drag_from_ = event->position().toPoint();
  }
}

void FloatingWindow::mouseMoveEvent(QMouseEvent* event) {
  if (event->buttons() & Qt::LeftButton) {
    move(event->globalPosition().toPoint() - drag_from_);
  }
}

void FloatingWindow::mouseDoubleClickEvent(QMouseEvent*) {
  if (hooks_.show_main_window) {
    hooks_.show_main_window();
  }
}

void FloatingWindow::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  if (!ReadOnly()) {
    menu.addAction(QStringLiteral("新建目录粘贴(&N)"), this, [this] { PasteClipboard(); });
    menu.addAction(watching_clipboard_ ? QStringLiteral("关闭剪贴板监视(&p)")
                                       : QStringLiteral("启用剪贴板监视(&p)"),
                   this, [this] { SetClipboardWatch(!watching_clipboard_); });
    menu.addAction(QStringLiteral("启用文件拖放"), this, [this] {
      set_drop_mode(DropMode::kFiles);
      update();
    });
    menu.addAction(QStringLiteral("启用文本拖放"), this, [this] {
      set_drop_mode(DropMode::kText);
      update();
    });
    menu.addSeparator();
  }
  menu.addAction(QStringLiteral("显示主窗口(&S)"), this, [this] {
    if (hooks_.show_main_window) {
      hooks_.show_main_window();
    }
  });
  menu.addAction(QStringLiteral("关闭悬浮窗(&C)"), this, [this] {
    hide();
    if (hooks_.show_main_window) {
      hooks_.show_main_window();
    }
  });
  menu.exec(event->globalPos());
}

void FloatingWindow::showEvent(QShowEvent* event) {
  setWindowOpacity(kRestingOpacity);
  QWidget::showEvent(event);
}

void FloatingWindow::enterEvent(QEnterEvent*) {
  fade_.stop();
  setWindowOpacity(kHoverOpacity);
}

void FloatingWindow::leaveEvent(QEvent*) {
  fade_.start(kFadeDelayMs);
}

}  // namespace mz::gui
