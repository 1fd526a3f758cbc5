/*
 * Paints a two-colour linear gradient over a rectangle, and lets a toolbar show that gradient in
 * place of its own panel by catching the toolbar's paint events.
 */
#include "toolbar_gradient.h"

#include <QEvent>
#include <QLinearGradient>
#include <QWidget>

namespace mz::gui {

void PaintToolbarGradient(QPainter& painter, const QRect& rect, const ToolbarGradient& gradient) {
  // The gradient always starts at the top-left corner; for a 100×20 rect at the origin it runs to
  // (0,19) when vertical and to (99,0) when horizontal.
  const QPointF end = gradient.top_to_bottom ? QPointF(rect.left(), rect.bottom())
                                             : QPointF(rect.right(), rect.top());
  QLinearGradient fill(rect.topLeft(), end);
  fill.setColorAt(0, QColor(gradient.start.red, gradient.start.green, gradient.start.blue));
  fill.setColorAt(1, QColor(gradient.end.red, gradient.end.green, gradient.end.blue));
  painter.fillRect(rect, fill);
}

ToolbarGradientPainter::ToolbarGradientPainter(QWidget* toolbar)
    : QObject(toolbar), toolbar_(toolbar) {
  // Parented to the toolbar, so the filter is destroyed with it; the filter sees the toolbar's
  // Paint events before its own paintEvent does.
  toolbar_->installEventFilter(this);
}

void ToolbarGradientPainter::Set(const std::optional<ToolbarGradient>& gradient) {
  gradient_ = gradient;
  // Schedules a repaint so a gradient just set, or just cleared, shows at once.
  toolbar_->update();
}

bool ToolbarGradientPainter::eventFilter(QObject* watched, QEvent* event) {
  // Returning false passes the event on, so without a gradient the toolbar paints normally.
  if (watched != toolbar_ || event->type() != QEvent::Paint || !gradient_) {
    return false;
  }
  QPainter painter(toolbar_);
  PaintToolbarGradient(painter, toolbar_->rect(), *gradient_);
  return true;  // instead of the toolbar's own panel
}

}  // namespace mz::gui
