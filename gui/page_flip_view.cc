/*
 * Hosts the page area under a toolbar and turns between the spreads of a PageFlipBook built for
 * the current page size. spread_ holds the spread being shown or turned to, and every turn goes
 * through TurnTo, which refuses while the area is turning. The forward and back helpers first let
 * the leaving page scroll. Clicks, keys, the page box and the auto-turn timer all end in those
 * helpers, and a left click waits on click_delay_ so that a double-click can cancel it. Relayout
 * rebuilds the book and keeps the reader's leaf.
 */
#include "page_flip_view.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "page_flip_spread.h"

namespace mz::gui {
namespace {

// The delay before a left click turns: a double-click that follows cancels it.
int ClickDelayMs() {
  // For example, a 400 ms double-click interval gives 450 ms, so the double-click can arrive and
  // stop the timer first.
  return QApplication::styleHints()->mouseDoubleClickInterval() + 50;
}

}  // namespace

PageFlipView::PageFlipView(const Workbench& workbench, QSize size, PageFlipOptions options,
                           QWidget* parent)
    : QWidget(parent, Qt::Window), workbench_(workbench), options_(std::move(options)) {
  setObjectName(QStringLiteral("pageflip:window"));
  setWindowTitle(QStringLiteral("翻页预览"));
  setAttribute(Qt::WA_DeleteOnClose);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The toolbar is built first so it sits above the page area, and page_box_ exists from here on,
  // which ShowPageNumbers needs.
  BuildToolbar();
  layout->addWidget(toolbar_);
  area_ = new PageFlipSpread(this);
  area_->SetScaling(options_.scaling);
  area_->SetCaptionDistance(options_.caption_distance);
  layout->addWidget(area_, 1);
  QPalette colours = area_->palette();
  // The area fills its margins with this Window colour in its own paintEvent. Auto fill stays off
  // because that paintEvent covers every pixel.
  colours.setColor(QPalette::Window, QColor(96, 96, 96));
  area_->setPalette(colours);
  area_->setAutoFillBackground(false);
  connect(area_, &PageFlipSpread::TurnFinished, this, [this] {
    // spread_ moves at the start of a turn, but the numbers are refreshed only once the turn ends.
    ShowPageNumbers();
    SetAutoTurnSeconds(auto_turn_seconds_);  // the interval starts again
  });
  // TurnForward is refused while a turn runs, so that tick is lost; the finished handler then
  // restarts the interval.
  connect(&auto_turn_, &QTimer::timeout, this, [this] { TurnForward(); });
  connect(area_, &PageFlipSpread::PageClicked, this, &PageFlipView::Clicked);
  connect(area_, &PageFlipSpread::PageDoubleClicked, this, [this] { click_delay_.stop(); });
  // Scrolling or zooming a page drops a click turn that waits.
  connect(area_, &PageFlipSpread::ViewMoved, this, [this] { click_delay_.stop(); });
  click_delay_.setSingleShot(true);
  connect(&click_delay_, &QTimer::timeout, this,
          [this] { pending_click_forward_ ? TurnForward() : TurnBack(); });
  resize(size);
  // book_ is still null here, so Relayout builds the first book and shows the spread of leaf 0.
  Relayout();
}

PageFlipView::~PageFlipView() = default;

void PageFlipView::BuildToolbar() {
  toolbar_ = new QToolBar(this);
  toolbar_->setObjectName(QStringLiteral("pageflip:toolbar"));
  const auto add = [this](const char* caption, auto run) {
    QAction* action = toolbar_->addAction(QString::fromUtf8(caption));
    connect(action, &QAction::triggered, this, run);
    return action;
  };
  add("首页", [this] {
    if (spread_ != 0) {
      TurnTo(0, false);
    }
  });
  add("上一页", [this] { TurnBack(); });
  add("下一页", [this] { TurnForward(); });
  toolbar_->addSeparator();
  const auto outside = [&](const char* caption, const std::function<void()>& run) {
    // An empty callback adds no button; the action keeps its own copy of the callback.
    if (run) {
      add(caption, [run] { run(); });
    }
  };
  outside("音乐、视频开/关", options_.music);
  outside("评论", options_.comments);
  outside("关于", options_.about);
  if (options_.zoom_tools) {
    using Tool = PageFlipSpread::ZoomTool;
    const auto zoom = [&](const char* caption, Tool tool) {
      add(caption, [this, tool] { area_->Zoom(tool); });
    };
    toolbar_->addSeparator();
    zoom("适合高度", Tool::kFitHeight);
    zoom("适合宽度", Tool::kFitWidth);
    zoom("放大图片", Tool::kZoomIn);
    zoom("缩小图片", Tool::kZoomOut);
    zoom("图片全部可视", Tool::kWholePicture);
  }
  toolbar_->addSeparator();
  auto* label = new QLabel(QStringLiteral(" 页码 "), toolbar_);
  // The box is created even when it stays hidden, because ShowPageNumbers and GoToTypedPage always
  // use it.
  page_box_ = new QLineEdit(toolbar_);
  page_box_->setObjectName(QStringLiteral("pageflip:pagebox"));
  page_box_->setMaximumWidth(90);
  connect(page_box_, &QLineEdit::returnPressed, this, [this] { GoToTypedPage(); });
  if (options_.page_box) {
    toolbar_->addWidget(label);
    toolbar_->addWidget(page_box_);
    QAction* go = add("GO", [this] { GoToTypedPage(); });
    go->setToolTip(QStringLiteral("翻页"));
    toolbar_->addSeparator();
  } else {
    // Kept out of sight: the numbers are still kept for the position memory and tests.
    delete label;
    page_box_->hide();
  }
  outside("帮助", options_.help);
  QAction* leave = add("退出", [this] { close(); });
  // Escape leaves from anywhere in the window, the page box included.
  leave->setShortcut(Qt::Key_Escape);
  // WindowShortcut lets Escape fire while focus is in a child such as the page box.
  leave->setShortcutContext(Qt::WindowShortcut);
}

void PageFlipView::Relayout() {
  // The page area's size is known once the layout has run.
  layout()->activate();
  const QRect page = area_->LeftPage();
  // The book is rebuilt only when the page size has actually changed.
  if (book_ && book_->page_size() == page.size()) {
    return;
  }
  // Text pages follow the page size; the reader stays on the page he read.
  const size_t leaf =
      book_ && spread_ < book_->spreads().size() ? book_->spreads()[spread_].left.value_or(0) : 0;
  // A spread with no left leaf counts as leaf 0.
  book_ = std::make_unique<PageFlipBook>(workbench_, page.size(), options_.text);
  // The leaf is clamped because the rebuilt book may hold fewer leaves; an empty book shows spread
  // 0.
  ShowSpread(book_->leaves().empty()
                 ? 0
                 : book_->SpreadOfLeaf(std::min(leaf, book_->leaves().size() - 1)));
}

void PageFlipView::ShowSpread(size_t spread) {
  // With no spreads, spread_ becomes 0; otherwise it is capped at the last spread. Show also drops
  // any running turn.
  spread_ = std::min(spread, spread_count() == 0 ? 0 : spread_count() - 1);
  area_->Show(book_->Pictures(spread_));
  ShowPageNumbers();
}

size_t PageFlipView::left_leaf() const {
  if (!book_ || spread_ >= book_->spreads().size()) {
    return 0;
  }
  const PageFlipBook::Spread& shown = book_->spreads()[spread_];
  return shown.left.value_or(shown.right.value_or(0));
}

void PageFlipView::ShowLeaf(size_t leaf) {
  if (!book_ || leaf >= book_->leaves().size()) {
    ShowSpread(0);
    return;
  }
  ShowSpread(book_->SpreadOfLeaf(leaf));
}

void PageFlipView::SetAutoTurnSeconds(int seconds) {
  // For example, 5 starts a repeating 5000 ms timer, 300 is capped at 120 s, and 0 or less stops
  // auto turning.
  auto_turn_seconds_ = std::clamp(seconds, 0, 120);
  if (auto_turn_seconds_ == 0) {
    auto_turn_.stop();
  } else {
    auto_turn_.start(auto_turn_seconds_ * 1000);
  }
}

void PageFlipView::ShowPageNumbers() {
  if (spread_count() == 0) {
    page_box_->clear();
    return;
  }
  const auto [first, last] = book_->PageNumbers(spread_);
  // For example, a spread holding pages 3 and 4 shows "3-4".
  page_box_->setText(QStringLiteral("%1-%2").arg(first).arg(last));
}

bool PageFlipView::TurnTo(size_t spread, bool forward) {
  // The turn is refused while turning, past the end, or to the spread already shown. Otherwise
  // spread_ moves before the area starts, and the area's own turning check cannot fail here.
  if (area_->turning() || spread >= spread_count() || spread == spread_) {
    return false;
  }
  spread_ = spread;
  return area_->TurnTo(book_->Pictures(spread_), forward);
}

bool PageFlipView::TurnForward() {
  if (area_->ScrollBeforeTurn(true)) {
    // A scroll counts as handled, and the turn waits for the next request.
    return true;
  }
  return TurnTo(spread_ + 1, true);
}

bool PageFlipView::TurnBack() {
  if (area_->ScrollBeforeTurn(false)) {
    return true;
  }
  // The spread_ > 0 check keeps the unsigned index from wrapping below 0.
  return spread_ > 0 && TurnTo(spread_ - 1, false);
}

void PageFlipView::GoToPage(long page) {
  if (!book_ || book_->leaves().empty()) {
    return;
  }
  const long last = static_cast<long>(book_->leaves().size());
  // Pages are 1-based and clamped: with 120 leaves, page 0 goes to leaf 0 and page 999 to leaf
  // 119.
  const size_t leaf = static_cast<size_t>(std::clamp(page, 1L, last) - 1);
  const size_t target = book_->SpreadOfLeaf(leaf);
  if (!TurnTo(target, target > spread_)) {
    // A refused turn puts the current numbers back into the box, over the typed text.
    ShowPageNumbers();
  }
}

void PageFlipView::GoToTypedPage() {
  bool number = false;
  // Only a whole number counts; the "first-last" text the box shows by itself does not parse.
  const long page = page_box_->text().trimmed().toLong(&number);
  if (!number) {
    page_box_->setText(QStringLiteral("输入数字"));
    return;
  }
  GoToPage(page);
}

void PageFlipView::Clicked(bool right_page, Qt::MouseButton button) {
  // The side is recorded for every button, so the delayed turn follows the last page clicked.
  pending_click_forward_ = right_page;
  if (button == Qt::RightButton) {
    right_page ? TurnForward() : TurnBack();
    return;
  }
  // Restarting the timer lets a second click within the delay replace the first.
  click_delay_.start(ClickDelayMs());
}

void PageFlipView::keyPressEvent(QKeyEvent* event) {
  // Keys act on release; their presses are taken here so the page box does not beep.
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

void PageFlipView::keyReleaseEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_PageDown:
      TurnForward();
      break;
    case Qt::Key_PageUp:
      TurnBack();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!page_box_->isVisible() || !page_box_->hasFocus()) {  // the box goes there itself
        TurnBack();
      }
      break;
    default:
      QWidget::keyReleaseEvent(event);
      return;
  }
  event->accept();
}

void PageFlipView::ApplyFrame(PageFlipFrame frame) {
  frame_ = std::move(frame);
  // The layout margins place the toolbar and page area inside the frame's edges.
  setWindowFlag(Qt::FramelessWindowHint, true);
  layout()->setContentsMargins(frame_->margins());
  update();
}

void PageFlipView::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (frame_) {
    QPainter painter(this);
    // The frame is painted after the base class, using the window title as its caption.
    frame_->Paint(painter, size(), windowTitle());
  }
}

void PageFlipView::mousePressEvent(QMouseEvent* event) {
  if (frame_ && event->button() == Qt::LeftButton &&
      frame_->Press(*this, event->position().toPoint())) {
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PageFlipView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (frame_ && frame_->DoubleClick(*this, event->position().toPoint())) {
    event->accept();
    return;
  }
  QWidget::mouseDoubleClickEvent(event);
}

void PageFlipView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (book_) {
    Relayout();
  }
}

void PageFlipView::closeEvent(QCloseEvent* event) {
  // Stopping both timers keeps a pending click turn or auto turn from firing after the window
  // closes.
  click_delay_.stop();
  auto_turn_.stop();
  emit Closed();
  event->accept();
}

}  // namespace mz::gui
