#include "page_flip_spread.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace mz::gui {
namespace {

// The page fractions of the first half of a turn, one per 25 ms step.
constexpr std::array<qreal, 7> kFoldSteps = {1.0, 0.99, 0.9, 0.8, 0.7, 0.6, 0.5};

// The margin around the two pages.
constexpr int kMargin = 8;

void DrawPicture(QPainter& painter, const QImage& picture, const QRect& target) {
  if (picture.isNull()) {
    return;
  }
  painter.drawImage(target, picture);
}

// A soft shadow along the fold, darker the narrower the turning page is.
void DrawFoldShadow(QPainter& painter, const QRect& page, bool fold_on_left, qreal width) {
  const int shade = std::clamp(static_cast<int>((1.0 - width) * 160), 0, 120);
  const int depth = std::max(4, page.width() / 12);
  const QRect band = fold_on_left
                         ? QRect(page.left(), page.top(), depth, page.height())
                         : QRect(page.right() - depth + 1, page.top(), depth, page.height());
  QLinearGradient gradient(band.topLeft(), band.topRight());
  const QColor dark(0, 0, 0, shade);
  const QColor clear(0, 0, 0, 0);
  gradient.setColorAt(fold_on_left ? 0 : 1, dark);
  gradient.setColorAt(fold_on_left ? 1 : 0, clear);
  painter.fillRect(band, gradient);
}

}  // namespace

qreal TurningWidthAt(qreal turn) {
  turn = std::clamp<qreal>(turn, 0, 1);
  const bool second_half = turn > 0.5;
  // Position within the half, 0..1, on the step table.
  const qreal along = second_half ? (1.0 - turn) * 2 : turn * 2;
  const qreal position = along * (kFoldSteps.size() - 1);
  const size_t step = std::min(static_cast<size_t>(position), kFoldSteps.size() - 2);
  const qreal within = position - step;
  return kFoldSteps[step] + (kFoldSteps[step + 1] - kFoldSteps[step]) * within;
}

PageFlipSpread::PageFlipSpread(QWidget* parent) : QWidget(parent), animation_(this, "turn") {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setObjectName(QStringLiteral("pageflip:spread"));
  animation_.setStartValue(0.0);
  animation_.setEndValue(1.0);
  animation_.setDuration(kTurnMs);
  connect(&animation_, &QPropertyAnimation::finished, this, [this] {
    shown_ = std::move(next_);
    next_ = {};
    turn_ = 0;
    setEnabled(true);
    update();
    emit TurnFinished();
  });
}

void PageFlipSpread::Show(SpreadPictures spread) {
  animation_.stop();
  shown_ = std::move(spread);
  next_ = {};
  turn_ = 0;
  setEnabled(true);
  update();
}

bool PageFlipSpread::TurnTo(SpreadPictures next, bool forward) {
  if (turning()) {
    return false;
  }
  next_ = std::move(next);
  forward_ = forward;
  setEnabled(false);  // no clicks while the page turns
  animation_.start();
  return true;
}

void PageFlipSpread::SetTurn(qreal turn) {
  turn_ = turn;
  update();
}

QRect PageFlipSpread::LeftPage() const {
  const int width = std::max(1, (this->width() - 2 * kMargin) / 2);
  return {kMargin, kMargin, width, std::max(1, height() - 2 * kMargin)};
}

QRect PageFlipSpread::RightPage() const {
  const QRect left = LeftPage();
  return left.translated(left.width(), 0);
}

void PageFlipSpread::PaintSpread(QPainter& painter, const SpreadPictures& spread) {
  const QRect left = LeftPage();
  const QRect right = RightPage();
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
      second_half ? side_of(next_, !forward_) : side_of(shown_, forward_);
  const QRect page = on_right ? right : left;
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
  if (!turning() || turn_ <= 0) {
    PaintSpread(painter, shown_);
    return;
  }
  // Beneath the turning page: the side being left shows the next spread, the other
  // side still the current one (first half) or already the next one (second half).
  const bool second_half = turn_ > 0.5;
  SpreadPictures beneath;
  const auto half = [](const SpreadPictures& spread, bool right_side) {
    SpreadPictures one;
    if (!spread.whole.isNull()) {
      const int mid = spread.whole.width() / 2;
      one.left = spread.whole.copy(0, 0, mid, spread.whole.height());
      one.right = spread.whole.copy(mid, 0, spread.whole.width() - mid, spread.whole.height());
    } else {
      one = spread;
    }
    return right_side ? one.right : one.left;
  };
  const bool leaving_right = forward_;
  beneath.right = leaving_right || second_half ? half(next_, true) : half(shown_, true);
  beneath.left = !leaving_right || second_half ? half(next_, false) : half(shown_, false);
  if (second_half) {
    // The unfolding page covers its side; beneath it the current page still shows.
    if (forward_) {
      beneath.left = half(shown_, false);
    } else {
      beneath.right = half(shown_, true);
    }
  }
  PaintSpread(painter, beneath);
  PaintTurningPage(painter);
}

void PageFlipSpread::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (RightPage().contains(at)) {
    emit PageClicked(true, event->button());
  } else if (LeftPage().contains(at)) {
    emit PageClicked(false, event->button());
  }
}

void PageFlipSpread::mouseDoubleClickEvent(QMouseEvent* event) {
  emit PageDoubleClicked(RightPage().contains(event->position().toPoint()));
}

}  // namespace mz::gui
