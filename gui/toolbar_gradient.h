// The toolbar's colour gradient ("87.图标栏背景色彩过度"), painted by the program: the
// gradient as a widget's background, and a painter that puts it behind a toolbar in
// place of the toolbar's own panel.
#pragma once

#include <QObject>
#include <QPainter>
#include <QRect>
#include <optional>

#include "app/window_settings.h"

namespace mz::gui {

// Paints the gradient over `rect`: the first kind left to right, the second top to
// bottom.
void PaintToolbarGradient(QPainter& painter, const QRect& rect, const ToolbarGradient& gradient);

// Installed on a toolbar (not movable: it has no handle to draw), paints the gradient
// as the toolbar's background while one is set; the toolbar's buttons paint themselves
// over it. Without a gradient the toolbar paints its own panel.
class ToolbarGradientPainter : public QObject {
  Q_OBJECT

 public:
  explicit ToolbarGradientPainter(QWidget* toolbar);
  void Set(const std::optional<ToolbarGradient>& gradient);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* toolbar_;
  std::optional<ToolbarGradient> gradient_;
};

}  // namespace mz::gui
