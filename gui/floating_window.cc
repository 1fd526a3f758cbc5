/*
 * A small always-on-top tile that turns dropped files, dropped text or clipboard text into entries
 * through its Hooks, or shows the RGB value of the screen pixel under the pointer. drop_mode_
 * decides how a drop is read. Drop and PasteClipboard do nothing while ReadOnly() or
 * editing_disabled_ holds. fade_ dims the tile after the pointer leaves, and colour_timer_ rereads
 * the pixel.
 */
#include "floating_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScreen>
#include <QUrl>
#include <algorithm>

#include "base/version_text.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr QSize kTileSize(67, 56);
const QColor kTileColour(46, 197, 65);

bool IsWebPage(const fs::path& file) {
  return file.string().find(".htm") != std::string::npos;
}

}  // namespace

// Moves each path containing ".htm" behind the rest and keeps the order within each group: [a.htm,
// b.txt, c.html, d.png] becomes [b.txt, d.png, a.htm, c.html].
std::vector<fs::path> OrderDroppedFiles(std::vector<fs::path> files) {
  std::stable_partition(files.begin(), files.end(),
                        [](const fs::path& file) { return !IsWebPage(file); });
  return files;
}

// For colour (255, 128, 0) the name is "#ff8000"; mid(1) drops the '#', giving the lines R=255,
// G=128, B=0, $FF8000.
QString ColourValueText(const QColor& colour) {
  return QStringLiteral("R=%1\nG=%2\nB=%3\n$%4")
      .arg(colour.red())
      .arg(colour.green())
      .arg(colour.blue())
      .arg(colour.name(QColor::HexRgb).mid(1).toUpper());
}

// Shown at start only when the opening mode is not normal, the header sets browse_floating_window,
// and the writer version passes the VersionAbove test. Even then it is shown without editing.
TileAtStart FloatingWindowAtStart(OpeningMode mode, const BookHeader& header) {
  const bool asked =
      header.browse_floating_window() != 0 && VersionAbove(header.writer_version(), "4.9.2");
  return mode != OpeningMode::kNormal && asked ? TileAtStart::kShownWithoutEditing
                                               : TileAtStart::kNotShown;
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
    // r1 and r2 range from 0 to 9. With a right edge of 1919, top 0, r1 = 4 and r2 = 7, the tile
    // goes to (1919 - 12 - 180, 37) = (1727, 37).
    const int r1 = QRandomGenerator::global()->bounded(10);
    const int r2 = QRandomGenerator::global()->bounded(10);
    move(free.right() - 3 * r1 - 180, free.top() + 30 + r2);
  }
  fade_.setSingleShot(true);
  // Single-shot, and the pointer is checked when it fires, so a pointer back over the frame keeps
  // the tile undimmed.
  connect(&fade_, &QTimer::timeout, this, [this] {
    if (!frameGeometry().contains(QCursor::pos())) {
      setWindowOpacity(kFadedOpacity);
    }
  });
  connect(&colour_timer_, &QTimer::timeout, this, &FloatingWindow::ReadColourUnderPointer);
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, [this] {
    // clearing_clipboard_ skips the change that SetClipboardWatch's own clear() causes.
    if (!watching_clipboard_ || clearing_clipboard_) {
      return;
    }
    PasteClipboard();
  });
}

void FloatingWindow::SetClipboardWatch(bool on) {
  // Turning the watch on empties the clipboard first, so only what is copied afterwards becomes an
  // entry. A read-only book never gets the watch.
  if (on && !ReadOnly()) {
    clearing_clipboard_ = true;
    QApplication::clipboard()->clear();
    clearing_clipboard_ = false;
  }
  watching_clipboard_ = on && !ReadOnly();
}

bool FloatingWindow::Drop(const QMimeData& dropped) {
  if (ReadOnly() || editing_disabled_) {
    return false;
  }
  if (drop_mode_ == DropMode::kFiles) {
    std::vector<fs::path> files;
    for (const QUrl& url : dropped.urls()) {
      // Only local files count; a drop of only remote URLs is refused.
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
  if (ReadOnly() || editing_disabled_ || text.trimmed().isEmpty()) {
    return;
  }
  // A page entry needs both hooks and a true answer from paste_as_page. It receives the
  // clipboard's HTML when offered, else an empty string. Everything else becomes a text entry.
  if (hooks_.paste_as_page && hooks_.paste_as_page() && hooks_.make_page_entry) {
    const QMimeData* offered = QApplication::clipboard()->mimeData();
    hooks_.make_page_entry(text,
                           offered != nullptr && offered->hasHtml() ? offered->html() : QString());
  } else if (hooks_.make_text_entry) {
    hooks_.make_text_entry(text);
  }
}

void FloatingWindow::SetColourValue(bool on) {
  if (on) {
    colour_timer_.start(kColourValueMs);
    // Read at once so the value shows without waiting a full kColourValueMs.
    ReadColourUnderPointer();
  } else {
    colour_timer_.stop();
    colour_text_.clear();
  }
  update();
}

void FloatingWindow::ReadColourUnderPointer() {
  const QPoint at = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(at);
  if (screen == nullptr) {
    return;
  }
  // grabWindow takes coordinates relative to the screen, hence the subtraction. A null grab keeps
  // the last text.
  const QPoint local = at - screen->geometry().topLeft();
  const QImage pixel = screen->grabWindow(0, local.x(), local.y(), 1, 1).toImage();
  if (pixel.isNull()) {
    return;
  }
  colour_text_ = ColourValueText(pixel.pixelColor(0, 0));
  update();
}

void FloatingWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kTileColour);
  painter.setPen(Qt::white);
  if (showing_colour_value()) {
    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.drawText(rect(), Qt::AlignCenter, colour_text_);
    return;
  }
  painter.drawText(
      rect(), Qt::AlignCenter,
      drop_mode_ == DropMode::kFiles ? QStringLiteral("拖放文件") : QStringLiteral("拖放文本"));
}

void FloatingWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* offered = event->mimeData();
  // Any URL or text is accepted here so a drop of the wrong kind still reaches Drop, which can
  // offer the mode switch.
  if (!ReadOnly() && !editing_disabled_ && offered != nullptr &&
      (offered->hasUrls() || offered->hasText())) {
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
    // drag_from_ stays under the pointer. If the tile was grabbed at (10, 5) and the pointer is at
    // (500, 300), the tile moves to (490, 295).
    move(event->globalPosition().toPoint() - drag_from_);
  }
}

void FloatingWindow::mouseDoubleClickEvent(QMouseEvent*) {
  Call(hooks_.show_main_window);
}

std::unique_ptr<QMenu> FloatingWindow::PopupMenu() {
  if (hooks_.browse_mode && hooks_.browse_mode()) {
    // In browse mode there is no menu, so contextMenuEvent shows nothing.
    return nullptr;
  }
  auto menu = std::make_unique<QMenu>(this);
  // Paste, import, the clipboard watch and the drop modes change the book.
  if (!ReadOnly()) {
    QAction* paste =
        menu->addAction(QStringLiteral("新建目录粘贴(&N)"), this, [this] { PasteClipboard(); });
    menu->addAction(watching_clipboard_ ? QStringLiteral("关闭剪贴板监视(&p)")
                                        : QStringLiteral("启用剪贴板监视(&p)"),
                    this, [this] { SetClipboardWatch(!watching_clipboard_); });
    QAction* import = menu->addAction(QStringLiteral("批量导入文档(&D)"), this,
                                      [this] { Call(hooks_.import_documents); });
    paste->setEnabled(!editing_disabled_);
    import->setEnabled(!editing_disabled_);
    menu->addAction(QStringLiteral("启用文件拖放"), this, [this] {
      set_drop_mode(DropMode::kFiles);
      update();
    });
    menu->addAction(QStringLiteral("启用文本拖放"), this, [this] {
      set_drop_mode(DropMode::kText);
      update();
    });
    menu->addSeparator();
  }
  menu->addAction(showing_colour_value() ? QStringLiteral("关闭获取RGB值")
                                         : QStringLiteral("打开获取RGB值(&R)"),
                  this, [this] { SetColourValue(!showing_colour_value()); });
  menu->addAction(QStringLiteral("显示主窗口(&S)"), this,
                  [this] { Call(hooks_.maximise_main_window); });
  menu->addAction(QStringLiteral("关闭悬浮窗(&C)"), this, [this] {
    hide();
    Call(hooks_.show_main_window);
  });
  menu->addAction(QStringLiteral("帮助(&H)"), this, [this] { Call(hooks_.show_help); });
  return menu;
}

void FloatingWindow::contextMenuEvent(QContextMenuEvent* event) {
  // The menu lives only for this exec.
  if (std::unique_ptr<QMenu> menu = PopupMenu()) {
    menu->exec(event->globalPos());
  }
}

void FloatingWindow::closeEvent(QCloseEvent* event) {
  // The tile's own close is the program's end; hiding it is "关闭悬浮窗".
  if (hooks_.end_program && !hooks_.end_program()) {
    event->ignore();
    return;
  }
  SetColourValue(false);
  event->accept();
}

void FloatingWindow::showEvent(QShowEvent* event) {
  setWindowOpacity(kRestingOpacity);
  QWidget::showEvent(event);
}

void FloatingWindow::enterEvent(QEnterEvent*) {
  // Stopping a pending fade keeps a quick leave-and-return from dimming the tile.
  fade_.stop();
  setWindowOpacity(kHoverOpacity);
}

void FloatingWindow::leaveEvent(QEvent*) {
  fade_.start(kFadeDelayMs);
}

}  // namespace mz::gui
