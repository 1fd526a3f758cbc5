// The page area of the page-flip view: a left and a right page side by side, or one
// picture across both, and the animated turn between two spreads.
//
// Each page is a view of its picture with its own zoom and scroll position (PageZoom):
// placed when the spread is shown, changed by the zoom tools, the mouse wheel and a
// double-click. A double-click on a picture wider than its page widens that page over
// the whole spread; a second one brings it back to its half. A picture across both
// pages is one view of the whole spread. An entry's caption, when it asks for one,
// lies on a semi-transparent strip at a set distance above the page's bottom.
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
#include <QString>
#include <QWidget>

#include "app/page_flip_zoom.h"

namespace mz::gui {

// What one spread shows: each side's picture (a null image: an empty page), or one
// picture across both pages.
struct SpreadPictures {
  QImage left;
  QImage right;
  QImage whole;  // not null: shown across both pages
  // The caption strip's text of each page (empty: no strip).
  QString left_caption;
  QString right_caption;
  QString whole_caption;

  bool empty() const { return left.isNull() && right.isNull() && whole.isNull(); }
};

class PageFlipSpread : public QWidget {
  Q_OBJECT
  Q_PROPERTY(qreal turn READ turn WRITE SetTurn)

 public:
  explicit PageFlipSpread(QWidget* parent = nullptr);

  // The zoom tools; they act on both pages of the spread, or on the one picture across
  // it.
  enum class ZoomTool { kFitHeight, kFitWidth, kZoomIn, kZoomOut, kWholePicture, kActual };

  // Whether pictures larger than their page are zoomed to fill it when they are placed
  // (on by default).
  void SetScaling(bool scaling) { scaling_ = scaling; }
  // The caption strip's distance from the page's bottom, in pixels.
  void SetCaptionDistance(int pixels) { caption_distance_ = pixels; }

  // Shows `spread` at once, with no turn; each picture is placed afresh.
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

  void Zoom(ZoomTool tool);
  // Before a turn: the page to be left (forward the right one, back the left one, or the
  // picture across both) scrolls by one view height when it is not at its end (back: its
  // top). True when it scrolled; then the turn waits.
  bool ScrollBeforeTurn(bool forward);
  // What a double-click on a page does: see the top of this file.
  void DoubleClickZoom(bool right_page);
  // The zoom of the view that shows the left or right page (the whole spread's view when
  // one picture covers both or a page is widened).
  const PageZoom& ZoomOf(bool right_page) const;
  // Whether a page is widened over the whole spread.
  bool widened() const { return widened_ != Widened::kNone; }

 signals:
  void TurnFinished();
  // A click on a page: forward for the right page, back for the left one.
  void PageClicked(bool right_page, Qt::MouseButton button);
  void PageDoubleClicked(bool right_page);
  // The user scrolled or zoomed a page (a pending click turn is dropped).
  void ViewMoved();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // One page's view: its picture, zoom and caption, and the picture at that zoom, made
  // when first painted.
  struct PageView {
    QImage picture;
    PageZoom zoom;
    QString caption;
    QImage scaled;
  };
  enum class Widened { kNone, kLeft, kRight };

  void Place(PageView& view, QImage picture, QString caption, QSize size);
  void PlaceAll();
  bool OneView() const { return !shown_.whole.isNull() || widened_ != Widened::kNone; }
  PageView* ViewAt(QPoint at);
  void PaintView(QPainter& painter, PageView& view, const QRect& frame);
  void PaintViews(QPainter& painter);
  // The spread as it looks now, cut into its two pages.
  SpreadPictures Rendered();
  void PaintSpread(QPainter& painter, const SpreadPictures& spread);
  void PaintTurningPage(QPainter& painter);

  SpreadPictures shown_;  // the pictures as the book gave them
  PageView left_;
  PageView right_;
  PageView whole_;  // the picture across both pages, or the widened page
  Widened widened_ = Widened::kNone;
  bool scaling_ = true;
  int caption_distance_ = 20;
  bool ending_double_click_ = false;
  // While a turn runs: the spread it leaves and the one it reaches, as painted.
  SpreadPictures from_;
  SpreadPictures to_;
  bool forward_ = true;
  qreal turn_ = 0;
  QPropertyAnimation animation_;
};

// The page fraction the turning page has at `turn` (0..1): 1.0 down to 0.5 in the
// first half, 0.5 up to 1.0 in the second, through the steps 1.0, 0.99, 0.9 ... 0.5.
qreal TurningWidthAt(qreal turn);

}  // namespace mz::gui
