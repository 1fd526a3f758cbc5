/*
 * Runs the magnifier window. A timer calls Tick with the pointer position, CaptureDue decides
 * whether a capture is due, and Capture grabs the area that CaptureArea gives and stretches it
 * over the picture label. The bar buttons and the settings fields change the running state and
 * MagnifierSettings. A newly applied setting resets last_capture_, so the next tick captures
 * again. The image kept in picture_ is what "图像另存为" writes.
 */
#include "magnifier.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/atomic_file.h"
#include "platform/file_dialogs.h"
#include "platform/prompts.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

constexpr int kStripHeight = 260;

// A point that lies on no screen falls back to the primary screen.
QScreen* ScreenAt(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  return screen != nullptr ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

Magnifier::Magnifier(Prompts& prompts, FileDialogs& dialogs,
                     std::function<void(QRect)> beside_main_window, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool | Qt::WindowStaysOnTopHint),
      prompts_(prompts),
      dialogs_(dialogs),
      beside_main_window_(std::move(beside_main_window)) {
  setObjectName(QStringLiteral("magnifier"));
  setWindowTitle(QStringLiteral("放大镜"));
  // Closing the magnifier does not count as closing the program's last window.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  BuildBar();
  layout->addWidget(bar_);
  layout->addWidget(fields_);
  view_ = new QLabel(this);
  view_->setObjectName(QStringLiteral("magnifier:picture"));
  view_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  view_->setMinimumSize(1, 1);
  // The filter catches double-clicks on the picture, which fills most of the window.
  view_->installEventFilter(this);
  layout->addWidget(view_, 1);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect whole = screen->availableGeometry();
    // The strip takes the full available width at the top of the primary screen, 260 pixels high.
    setGeometry(whole.left(), whole.top(), whole.width(), kStripHeight);
  }
  connect(&timer_, &QTimer::timeout, this, [this] { Tick(QCursor::pos()); });
  // The timer runs from construction at the default 2000 ms. last_capture_ starts at (-1000,
  // -1000), so the first tick counts as a move for any pointer more than 6 pixels from that point.
  timer_.start(settings_.refresh_ms);
}

void Magnifier::BuildBar() {
  bar_ = new QWidget(this);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(4, 2, 4, 2);
  // Makes a bar button whose click runs `run`, and returns it so that the start/stop caption can
  // be changed later.
  const auto button = [this, row](const char* caption, auto run) {
    auto* pressed = new QPushButton(QString::fromUtf8(caption), bar_);
    connect(pressed, &QPushButton::clicked, this, run);
    row->addWidget(pressed);
    return pressed;
  };
  start_stop_ = button("停止", [this] { ToggleRunning(); });
  button("隐藏", [this] { SetBarShown(false); });
  button("图像另存为", [this] { SavePicture(); });
  button("设置", [this] { fields_->setVisible(!fields_->isVisible()); });
  button("关闭", [this] { close(); });
  button("主窗体并排", [this] {
    if (beside_main_window_) {
      // Places the main window below the strip on the strip's screen: with the screen's bottom at
      // 1079 and the strip's at 259, it gets top 260 and height 1079 - 28 - 260 = 791.
      const QRect whole = ScreenAt(geometry().center())->geometry();
      const int top = geometry().bottom() + 1;
      beside_main_window_(QRect(whole.left(), top, whole.width(), whole.bottom() - 28 - top));
    }
  });
  row->addStretch(1);

  fields_ = new QWidget(this);
  auto* fields = new QHBoxLayout(fields_);
  fields->setContentsMargins(4, 2, 4, 2);
  fields->addWidget(new QLabel(QStringLiteral("放大倍数(1-10)"), fields_));
  zoom_field_ = new QLineEdit(QString::number(settings_.zoom), fields_);
  zoom_field_->setObjectName(QStringLiteral("magnifier:zoom"));
  // Filtered so that leaving the field with an out-of-range zoom is told at once.
  zoom_field_->installEventFilter(this);
  fields->addWidget(zoom_field_);
  fields->addWidget(new QLabel(QStringLiteral("刷新时间(2-10000)"), fields_));
  refresh_field_ = new QLineEdit(QString::number(settings_.refresh_ms), fields_);
  refresh_field_->setObjectName(QStringLiteral("magnifier:refresh"));
  fields->addWidget(refresh_field_);
  auto* apply = new QPushButton(QStringLiteral("确定"), fields_);
  connect(apply, &QPushButton::clicked, this, [this] { ApplySettingsFields(); });
  fields->addWidget(apply);
  fields->addStretch(1);
  fields_->hide();

  // The show button is in no layout: it sits at (2, 2) over the picture while the bar is hidden.
  show_bar_ = new QPushButton(QStringLiteral("显示"), this);
  show_bar_->setFixedSize(40, 20);
  show_bar_->move(2, 2);
  show_bar_->hide();
  connect(show_bar_, &QPushButton::clicked, this, [this] { SetBarShown(true); });
}

void Magnifier::Start() {
  // Restarting also picks up a changed refresh time.
  timer_.start(settings_.refresh_ms);
  start_stop_->setText(QStringLiteral("停止"));
}

void Magnifier::ToggleRunning() {
  if (timer_.isActive()) {
    timer_.stop();
    start_stop_->setText(QStringLiteral("启动"));
  } else {
    Start();
  }
}

bool Magnifier::Tick(QPoint cursor) {
  if (!CaptureDue(last_capture_, cursor, frameGeometry())) {
    return false;
  }
  Capture(cursor);
  return true;
}

void Magnifier::Capture(QPoint cursor) {
  // The timer waits while the picture is drawn.
  const bool was_running = timer_.isActive();
  // The timer is restarted afterwards only if it was running. The next tick therefore comes a full
  // refresh period after this capture, and a stopped magnifier stays stopped.
  timer_.stop();
  QScreen* screen = ScreenAt(cursor);
  const QRect whole = screen->geometry();
  const QRect area = CaptureArea(view_->size(), settings_.zoom, cursor, whole);
  // Window 0 grabs the whole screen, with coordinates relative to that screen, hence the screen's
  // origin is subtracted.
  const QImage source =
      screen->grabWindow(0, area.x() - whole.x(), area.y() - whole.y(), area.width(), area.height())
          .toImage();
  // Each screen pixel becomes a block of zoom x zoom pixels: no smoothing.
  picture_ = source.scaled(view_->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  view_->setPixmap(QPixmap::fromImage(picture_));
  // The capture point is kept for the next CaptureDue check.
  last_capture_ = cursor;
  if (was_running) {
    timer_.start(settings_.refresh_ms);
  }
}

void Magnifier::SetFields(const QString& zoom, const QString& refresh_ms) {
  zoom_field_->setText(zoom);
  refresh_field_->setText(refresh_ms);
}

bool Magnifier::ApplySettingsFields() {
  // The refresh field is checked first, so when both fields are wrong only the refresh problem is
  // told.
  const auto checked = CheckMagnifierSettings(zoom_field_->text(), refresh_field_->text());
  if (const auto* problem = std::get_if<MagnifierFieldProblem>(&checked)) {
    prompts_.Tell(problem->message);
    QLineEdit* field =
        problem->field == MagnifierFieldProblem::Field::kZoom ? zoom_field_ : refresh_field_;
    field->setFocus();
    if (problem->field == MagnifierFieldProblem::Field::kZoom) {
      zoom_field_->setText(QString::number(settings_.zoom));  // the previous zoom stays
    }
    return false;
  }
  settings_ = std::get<MagnifierSettings>(checked);
  if (timer_.isActive()) {
    // The timer is restarted only when it is running, so applying settings never starts a stopped
    // magnifier.
    timer_.start(settings_.refresh_ms);
  }
  last_capture_ = QPoint(-1000, -1000);  // the next tick shows the new zoom
  return true;
}

void Magnifier::SavePicture() {
  if (picture_.isNull()) {
    prompts_.Tell(kNothingToSaveMessage);
    return;
  }
  const std::optional<std::filesystem::path> target =
      dialogs_.AskSavePath(FileDialogRequest{"图像另存为", "jpg文件(*.jpg)|*.jpg", {}, {}});
  if (!target) {
    return;
  }
  QByteArray jpeg;
  QBuffer buffer(&jpeg);
  buffer.open(QIODevice::WriteOnly);
  // Encodes the picture as JPEG at quality 100 into memory, then hands all of it to
  // WriteFileAtomically; a failure is told with its message.
  picture_.save(&buffer, "JPEG", 100);
  if (Status written = WriteFileAtomically(*target, jpeg.toStdString()); !written.ok()) {
    prompts_.Tell(written.message());
  }
}

void Magnifier::SetBarShown(bool shown) {
  bar_->setVisible(shown);
  show_bar_->setVisible(!shown);
  if (!shown) {
    fields_->hide();
  }
  // Raising keeps the show button above the picture label, which it overlaps.
  show_bar_->raise();
}

bool Magnifier::bar_shown() const {
  return bar_->isVisible();
}

void Magnifier::mouseDoubleClickEvent(QMouseEvent* event) {
  SetBarShown(true);
  event->accept();
}

bool Magnifier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::MouseButtonDblClick) {
    SetBarShown(true);
    // Returning true keeps the double-click from reaching the label.
    return true;
  }
  if (watched == zoom_field_ && event->type() == QEvent::FocusOut) {
    const std::string_view problem = ZoomProblem(zoom_field_->text());
    // Leaving the zoom field tells only an out-of-range value; text that is not a number is
    // reported by "确定".
    if (problem == kZoomRangeMessage) {
      prompts_.Tell(problem);
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Magnifier::closeEvent(QCloseEvent* event) {
  // The caption is reset as well, so a window shown again reads as stopped.
  timer_.stop();
  start_stop_->setText(QStringLiteral("启动"));
  event->accept();
}

}  // namespace mz::gui
