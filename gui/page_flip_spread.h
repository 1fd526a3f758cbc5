// The page area of the page-flip view: a left and a right page side by side, or one
// picture across both, and the animated turn between two spreads.
//
// A turn forward folds the right page towards the middle: it narrows to half its width
// (1.0, 0.99, 0.9 ... 0.5 of a page) while the next spread's right page shows beneath
// it; then the next left page unfolds from the middle to its full width (0.5 ... 1.0).
// A turn back is the mirror image. The turn is a property animation of `turn` (0 to 1)
// in 25 ms steps; paint is double-buffered by the widget system. While a turn runs the
// spread takes no new turn.
#pragma once

#include <QImage>
#include <QPropertyAnimation>
#include <QWidget>

namespace mz::gui {

// What one spread shows: each side's picture (a null image: an empty page), or one
// picture across both pages.
struct SpreadPictures {
  QImage left;
  QImage right;
  QImage whole;  // not null: shown across both pages

  bool empty() const { return left.isNull() && right.isNull() && whole.isNull(); }
};

class PageFlipSpread : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal turn READ turn WRITE SetTurn)

 public:
  explicit PageFlipSpread(QWidget* parent = nullptr);

  // Shows `spread` at once, with no turn.
  void Show(SpreadPictures spread);
  // Turns to `next`, forward (right page over to the left) or back; false (and nothing
  // happens) while a turn is running.
  bool TurnTo(SpreadPictures next, bool forward);
  // True from the start of a turn to its end, also while it is held (paused).
  bool turning() const { return animation_.state() != QAbstractAnimation::Stopped; }

  // How far the running turn is: 0 at its start, 1 at its end. Setting it repaints.
  qreal turn() const { return turn_; }
  void SetTurn(qreal turn);
  // The animation's length (14 steps of 25 ms).
  static constexpr int kTurnMs = 350;

  // The turn's animation (tests hold it at a point to picture the turning page).
  QPropertyAnimation& animation() { return animation_; }

  // The rectangle of the left and right page in widget coordinates.
  QRect LeftPage() const;
  QRect RightPage() const;

 signals:
  void TurnFinished();
  // A click on a page: forward for the right page, back for the left one.
  void PageClicked(bool right_page, Qt::MouseButton button);
  void PageDoubleClicked(bool right_page);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void PaintSpread(QPainter& painter, const SpreadPictures& spread);
  void PaintTurningPage(QPainter& painter);

  SpreadPictures shown_;
  SpreadPictures next_;
  bool forward_ = true;
  qreal turn_ = 0;
  QPropertyAnimation animation_;
};

// The page fraction the turning page has at `turn` (0..1): 1.0 down to 0.5 in the
// first half, 0.5 up to 1.0 in the second, through the steps 1.0, 0.99, 0.9 ... 0.5.
qreal TurningWidthAt(qreal turn);

}  // namespace mz::gui
