/*
 * Paints and drives the page area. PlaceAll fits each PageView to its page rectangle from shown_,
 * and PaintViews draws those views. The zoom, wheel and double-click handlers change one view and
 * emit ViewMoved. A turn snapshots the current look into from_ through Rendered, swaps in the next
 * pictures, snapshots them into to_, and then lets the animation write turn_ through SetTurn.
 * While turn_ is above 0, paintEvent draws the snapshots beneath and the squeezed turning page
 * over them. Show and the finished handler both clear that state and re-enable input.
 */
#include "page_flip_spread.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace mz::gui {
namespace {

// The page fractions of the first half of a turn, one per 25 ms step.
constexpr std::array<qreal, 7> kFoldSteps = {1.0, 0.99, 0.9, 0.8, 0.7, 0.6, 0.5};

// The margin around the two pages.
constexpr int kMargin = 8;

// How far one notch of the mouse wheel scrolls a page.
constexpr int kWheelStep = 60;

// The caption strip's height and shade.
constexpr int kCaptionHeight = 28;
const QColor kCaptionShade(0, 0, 0, 120);

void DrawPicture(QPainter& painter, const QImage& picture, const QRect& target) {
  // A null picture draws nothing and leaves whatever was filled beneath, which is white in the
  // callers.
  if (picture.isNull()) {
    return;
  }
  painter.drawImage(target, picture);
}

// A soft shadow along the fold, darker the narrower the turning page is.
void DrawFoldShadow(QPainter& painter, const QRect& page, bool fold_on_left, qreal width) {
  // The turn's fractions never fall below 0.5, so the alpha here stays at most 80. For example, a
  // width of 0.99 gives an alpha of 1.
  const int shade = std::clamp(static_cast<int>((1.0 - width) * 160), 0, 120);
  // The band is a twelfth of the panel and at least 4 px wide, so a 394 px panel gives a 32 px
  // band.
  const int depth = std::max(4, page.width() / 12);
  const QRect band = fold_on_left
                         ? QRect(page.left(), page.top(), depth, page.height())
                         : QRect(page.right() - depth + 1, page.top(), depth, page.height());
  QLinearGradient gradient(band.topLeft(), band.topRight());
  const QColor dark(0, 0, 0, shade);
  const QColor clear(0, 0, 0, 0);
  // The dark end sits on the fold edge. That edge is the panel's left edge when the turning page
  // lies on the right page, because that panel grows from the spine.
  gradient.setColorAt(fold_on_left ? 0 : 1, dark);
  gradient.setColorAt(fold_on_left ? 1 : 0, clear);
  painter.fillRect(band, gradient);
}

}  // namespace

qreal TurningWidthAt(qreal turn) {
  // Each half walks the whole table: 0 to 0.5 goes forward through it and 0.5 to 1 goes back. For
  // example, turn 0.25 gives along 0.5, position 3, step 3 and within 0, so the result is 0.8;
  // turn 0.75 gives the same 0.8.
  turn = std::clamp<qreal>(turn, 0, 1);
  const bool second_half = turn > 0.5;
  // Position within the half, 0..1, on the step table.
  const qreal along = second_half ? (1.0 - turn) * 2 : turn * 2;
  const qreal position = along * (kFoldSteps.size() - 1);
  // At the exact middle, position is 6. Capping step at 5 with within 1 still yields the last
  // entry, 0.5, without reading past the table.
  const size_t step = std::min(static_cast<size_t>(position), kFoldSteps.size() - 2);
  const qreal within = position - step;
  return kFoldSteps[step] + (kFoldSteps[step + 1] - kFoldSteps[step]) * within;
}

// animation_ writes the turn property on this widget, so each frame goes through SetTurn and
// triggers a repaint.
PageFlipSpread::PageFlipSpread(QWidget* parent) : QWidget(parent), animation_(this, "turn") {
  // paintEvent fills the whole rectangle itself, so the background need not be cleared first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("pageflip:spread"));
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setDuration(kTurnMs);
  // Runs when the animation reaches its end: it drops the snapshots, restores input and tells
  // listeners the turn is over.
  connect(&animation_, &QPropertyAnimation::finished, this, [this] {
    from_ = {};
    to_ = {};
    turn_ = 0;
    setEnabled(true);
    update();
    emit TurnFinished();
  });
}

void PageFlipSpread::Show(SpreadPictures spread) {
  // Resets the same state as the finished handler, so a turn cut short leaves no snapshots behind.
  animation_.stop();
  shown_ = std::move(spread);
  from_ = {};
  to_ = {};
  turn_ = 0;
  PlaceAll();
  setEnabled(true);
  update();
}

bool PageFlipSpread::TurnTo(SpreadPictures next, bool forward) {
  if (turning()) {
    return false;
  }
  // The order matters. from_ must be painted from the old views before shown_ is replaced, and to_
  // only after PlaceAll has fitted the new views.
  from_ = Rendered();
  shown_ = std::move(next);
  PlaceAll();
  to_ = Rendered();
  forward_ = forward;
  setEnabled(false);  // no clicks while the page turns
  animation_.start();
  return true;
}

void PageFlipSpread::SetTurn(qreal turn) {
  turn_ = turn;
  update();
}

void PageFlipSpread::Place(PageView& view, QImage picture, QString caption, QSize size) {
  view.picture = std::move(picture);
  view.caption = std::move(caption);
  // Dropping the cached image makes the next PaintView rescale the picture at its new zoom.
  view.scaled = {};
  // A picture exactly as wide as both pages is shown as it is.
  const bool scaling = scaling_ && view.picture.width() != LeftPage().united(RightPage()).width();
  view.zoom.Place({view.picture.width(), view.picture.height()}, {size.width(), size.height()},
                  scaling);
}

void PageFlipSpread::PlaceAll() {
  // Every placement undoes a widened page, and all three views are placed even when only some of
  // them get painted.
  widened_ = Widened::kNone;
  Place(left_, shown_.left, shown_.left_caption, LeftPage().size());
  Place(right_, shown_.right, shown_.right_caption, RightPage().size());
  Place(whole_, shown_.whole, shown_.whole_caption, LeftPage().united(RightPage()).size());
}

void PageFlipSpread::Zoom(ZoomTool tool) {
  const auto apply = [tool](PageZoom& zoom) {
    switch (tool) {
      case ZoomTool::kFitHeight:
        zoom.FitHeight();
        break;
      case ZoomTool::kFitWidth:
        zoom.FitWidth();
        break;
      case ZoomTool::kZoomIn:
        zoom.ZoomIn();
        break;
      case ZoomTool::kZoomOut:
        zoom.ZoomOut();
        break;
      case ZoomTool::kWholePicture:
        zoom.FitWhole();
        break;
      case ZoomTool::kActual:
        zoom.Actual();
        break;
    }
  };
  // When one view covers the spread, the tool acts only on that view; the hidden left and right
  // views keep their zoom.
  if (OneView()) {
    apply(whole_.zoom);
  } else {
    apply(left_.zoom);
    apply(right_.zoom);
  }
  update();
  emit ViewMoved();
}

bool PageFlipSpread::ScrollBeforeTurn(bool forward) {
  if (turning()) {
    return false;
  }
  PageView& leaving = OneView() ? whole_ : (forward ? right_ : left_);
  const bool scrolled = forward ? leaving.zoom.PageDown() : leaving.zoom.PageUp();
  if (scrolled) {
    update();
  }
  return scrolled;
}

void PageFlipSpread::DoubleClickZoom(bool right_page) {
  if (turning()) {
    return;
  }
  const QSize spread = LeftPage().united(RightPage()).size();
  // There are three cases. A whole-spread picture toggles its fit; a widened page goes back to its
  // half; otherwise a page whose picture is wider than a page gets widened.
  if (!shown_.whole.isNull()) {
    whole_.zoom.ToggleFitted();
  } else if (widened_ != Widened::kNone) {
    // Back to its half, placed afresh.
    PageView& side = widened_ == Widened::kRight ? right_ : left_;
    // The half is placed afresh, so its zoom starts over rather than returning to where it was
    // before widening.
    Place(side, side.picture, side.caption,
          widened_ == Widened::kRight ? RightPage().size() : LeftPage().size());
    widened_ = Widened::kNone;
    whole_ = {};
  } else {
    const PageView& side = right_page ? right_ : left_;
    // A picture that already fits a page's width is left alone, and no ViewMoved is sent.
    if (side.picture.width() <= LeftPage().width()) {
      return;
    }
    widened_ = right_page ? Widened::kRight : Widened::kLeft;
    Place(whole_, side.picture, side.caption, spread);
  }
  update();
  emit ViewMoved();
}

const PageZoom& PageFlipSpread::ZoomOf(bool right_page) const {
  return OneView() ? whole_.zoom : (right_page ? right_.zoom : left_.zoom);
}

PageFlipSpread::PageView* PageFlipSpread::ViewAt(QPoint at) {
  if (OneView()) {
    return LeftPage().united(RightPage()).contains(at) ? &whole_ : nullptr;
  }
  if (LeftPage().contains(at)) {
    return &left_;
  }
  return RightPage().contains(at) ? &right_ : nullptr;
}

QRect PageFlipSpread::LeftPage() const {
  // For example, a 1000×700 widget gives a 492×684 left page at (8,8) and a right page starting at
  // x 500. The max(1, …) keeps the sizes positive in a tiny widget.
  const int width = std::max(1, (this->width() - 2 * kMargin) / 2);
  return {kMargin, kMargin, width, std::max(1, height() - 2 * kMargin)};
}

QRect PageFlipSpread::RightPage() const {
  const QRect left = LeftPage();
  // The two pages touch at the spine with no gap; a spare odd pixel stays in the right margin.
  return left.translated(left.width(), 0);
}

void PageFlipSpread::PaintView(QPainter& painter, PageView& view, const QRect& frame) {
  // A null picture leaves a plain white page with no caption.
  painter.fillRect(frame, Qt::white);
  if (view.picture.isNull()) {
    return;
  }
  const PixelSize shown = view.zoom.shown();
  const QSize size(shown.width, shown.height);
  // The scaled copy is rebuilt only when the zoom's shown size changes, and at the picture's own
  // size the picture is used unchanged. The aspect ratio is ignored because the zoom has already
  // chosen both dimensions.
  if (view.scaled.size() != size) {
    view.scaled = size == view.picture.size()
                      ? view.picture
                      : view.picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  const PixelPoint origin = view.zoom.Origin();
  painter.save();
  // The clip keeps a zoomed or scrolled picture inside its own page.
  painter.setClipRect(frame);
  painter.drawImage(frame.topLeft() + QPoint(origin.x, origin.y), view.scaled);
  if (!view.caption.isEmpty()) {
    // For example, a frame spanning y 8 to 691 with a distance of 20 gives a strip from y 644 to
    // 671, so its lower edge lies 20 px above the page's bottom.
    const QRect strip(frame.left(), frame.bottom() + 1 - caption_distance_ - kCaptionHeight,
                      frame.width(), kCaptionHeight);
    painter.fillRect(strip, kCaptionShade);
    painter.setPen(Qt::white);
    painter.drawText(strip, Qt::AlignCenter, view.caption);
  }
  painter.restore();
}

void PageFlipSpread::PaintViews(QPainter& painter) {
  const QRect left = LeftPage();
  const QRect right = RightPage();
  if (!shown_.whole.isNull()) {
    PaintView(painter, whole_, left.united(right));
    return;
  }
  PaintView(painter, left_, left);
  PaintView(painter, right_, right);
  if (widened_ != Widened::kNone) {
    PaintView(painter, whole_, left.united(right));  // in front of both
  }
}

SpreadPictures PageFlipSpread::Rendered() {
  const QRect left = LeftPage();
  const QRect right = RightPage();
  // RGB32 carries no alpha, so together with PaintView's white fills the snapshot is opaque.
  QImage spread(left.united(right).size(), QImage::Format_RGB32);
  {
    QPainter painter(&spread);
    // Shifting by the left page's corner maps the spread onto the image's origin. The painter's
    // scope closes before the copies are taken.
    painter.translate(-left.topLeft());
    PaintViews(painter);
  }
  SpreadPictures pages;
  // Only the two halves are filled: a whole picture or a widened page is cut at the spine, and any
  // captions are baked into the pixels.
  pages.left = spread.copy(QRect(QPoint(0, 0), left.size()));
  pages.right = spread.copy(QRect(QPoint(left.width(), 0), right.size()));
  return pages;
}

void PageFlipSpread::PaintSpread(QPainter& painter, const SpreadPictures& spread) {
  const QRect left = LeftPage();
  const QRect right = RightPage();
  // DrawPicture stretches each picture into its rectangle, so snapshots taken at another widget
  // size still fill the pages.
  painter.fillRect(left.united(right), Qt::white);
  if (!spread.whole.isNull()) {
    DrawPicture(painter, spread.whole, left.united(right));
    return;
  }
  DrawPicture(painter, spread.left, left);
  DrawPicture(painter, spread.right, right);
}

void PageFlipSpread::PaintTurningPage(QPainter& painter) {
  const QRect left = LeftPage();
  const QRect right = RightPage();
  const bool second_half = turn_ > 0.5;
  const qreal fraction = TurningWidthAt(turn_);
  // The page that folds away (first half) or the one that unfolds (second half): the
  // turned side of the spread it belongs to, or that half of a whole picture.
  const auto side_of = [&](const SpreadPictures& spread, bool right_side) -> QImage {
    if (!spread.whole.isNull()) {
      const int half = spread.whole.width() / 2;
      return right_side
                 ? spread.whole.copy(half, 0, spread.whole.width() - half, spread.whole.height())
                 : spread.whole.copy(0, 0, half, spread.whole.height());
    }
    return right_side ? spread.right : spread.left;
  };
  // Forward: the right page folds away, the next left page unfolds; back: mirrored.
  const bool on_right = forward_ != second_half;
  const QImage& source_spread_side =
      second_half ? side_of(to_, !forward_) : side_of(from_, forward_);
  const QRect page = on_right ? right : left;
  // For example, a 492 px page at fraction 0.8 gives a 394 px panel anchored at the spine, with
  // the whole page squeezed into it.
  const int width = static_cast<int>(std::lround(page.width() * fraction));
  const QRect panel = on_right ? QRect(page.left(), page.top(), width, page.height())
                               : QRect(page.right() - width + 1, page.top(), width, page.height());
  painter.fillRect(panel, Qt::white);
  DrawPicture(painter, source_spread_side, panel);
  DrawFoldShadow(painter, panel, on_right, fraction);
}

void PageFlipSpread::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  // turn_ is still 0 before the animation's first step and after a turn ends, so those frames show
  // the ordinary views.
  if (!turning() || turn_ <= 0) {
    PaintViews(painter);
    return;
  }
  // Beneath the turning page: the side being left shows the next spread, the other
  // side still the current one (first half) or already the next one (second half).
  const bool second_half = turn_ > 0.5;
  SpreadPictures beneath;
  const auto half = [](const SpreadPictures& spread, bool right_side) {
    SpreadPictures one;
    if (!spread.whole.isNull()) {
      // For example, a 101 px whole picture splits into a 50 px left half and a 51 px right half.
      const int mid = spread.whole.width() / 2;
      one.left = spread.whole.copy(0, 0, mid, spread.whole.height());
      one.right = spread.whole.copy(mid, 0, spread.whole.width() - mid, spread.whole.height());
    } else {
      one = spread;
    }
    return right_side ? one.right : one.left;
  };
  const bool leaving_right = forward_;
  beneath.right = leaving_right || second_half ? half(to_, true) : half(from_, true);
  beneath.left = !leaving_right || second_half ? half(to_, false) : half(from_, false);
  // In both halves the net effect is the same: the side being left shows the next spread and the
  // other side shows the current one. In the second half, the unfolding page painted next widens
  // over that side until it covers it fully at turn 1.
  if (second_half) {
    // The unfolding page covers its side; beneath it the current page still shows.
    if (forward_) {
      beneath.left = half(from_, false);
    } else {
      beneath.right = half(from_, true);
    }
  }
  PaintSpread(painter, beneath);
  PaintTurningPage(painter);
}

void PageFlipSpread::mousePressEvent(QMouseEvent* event) {
  // A press after a double-click starts a click of its own.
  if (event->type() == QEvent::MouseButtonPress) {
    ending_double_click_ = false;
  }
  QWidget::mousePressEvent(event);
}

void PageFlipSpread::mouseReleaseEvent(QMouseEvent* event) {
  // exchange reads and clears the flag in one step, so exactly one release is swallowed after a
  // double-click.
  if (std::exchange(ending_double_click_, false)) {
    return;  // the release that ends a double-click is no click of its own
  }
  const QPoint at = event->position().toPoint();
  // Releases in the margins emit nothing; the button passed on is the one that was released.
  if (RightPage().contains(at)) {
    emit PageClicked(true, event->button());
  } else if (LeftPage().contains(at)) {
    emit PageClicked(false, event->button());
  }
}

void PageFlipSpread::mouseDoubleClickEvent(QMouseEvent* event) {
  // Any point outside the right page, the margins included, counts as the left page.
  const bool right_page = RightPage().contains(event->position().toPoint());
  ending_double_click_ = true;
  // The signal goes out before the zoom change, so a pending click turn is dropped first.
  emit PageDoubleClicked(right_page);
  DoubleClickZoom(right_page);
}

void PageFlipSpread::wheelEvent(QWheelEvent* event) {
  PageView* view = ViewAt(event->position().toPoint());
  // One notch is 120 units, and smaller deltas round to 0 and are ignored. For example, +240 is 2
  // notches and scrolls up by 120 px.
  const int notches = event->angleDelta().y() / 120;
  if (view != nullptr && notches != 0 && view->zoom.ScrollBy(0, -notches * kWheelStep)) {
    update();
    emit ViewMoved();
  }
  // The event is accepted even when nothing scrolled, so the wheel never reaches the parent.
  event->accept();
}

void PageFlipSpread::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // During a turn the views keep their old placement, and the snapshots are stretched into the new
  // page rectangles instead.
  if (!turning()) {
    PlaceAll();
  }
}

}  // namespace mz::gui
