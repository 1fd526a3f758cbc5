/*
 * Holds the rules the magnifier window calls: CaptureDue on each tick, CaptureArea for each
 * capture, and ZoomProblem with CheckMagnifierSettings for the settings fields.
 */
#include "magnifier_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace mz::gui {

bool CaptureDue(QPoint last, QPoint cursor, const QRect& window) {
  const bool moved = std::abs(cursor.x() - last.x()) > 6 || std::abs(cursor.y() - last.y()) > 6;
  // Only the bottom edge moves: a window spanning y 0 to 259 covers up to 264, so a pointer at y
  // 263 captures nothing even after moving.
  const QRect covered = window.adjusted(0, 0, 0, 5);
  return moved && !covered.contains(cursor);
}

QRect CaptureArea(QSize picture, double zoom, QPoint cursor, const QRect& screen) {
  // The division truncates: a picture 100 wide at zoom 3 reads 33 pixels, and a picture narrower
  // than the zoom still reads 1.
  const double factor = std::clamp(zoom, 1.0, 10.0);
  QSize size(std::max(1, static_cast<int>(picture.width() / factor)),
             std::max(1, static_cast<int>(picture.height() / factor)));
  // Bounding to the screen keeps the clamps below well formed, because their upper limit never
  // falls below the lower one. For example, a picture of 868 x 200 at zoom 2 reads 434 x 100; with
  // the pointer at (10, 10) on a 1920 x 1080 screen the area starts at (-207, -40) and is moved to
  // (0, 0).
  size = size.boundedTo(screen.size());
  QRect area(QPoint(cursor.x() - size.width() / 2, cursor.y() - size.height() / 2), size);
  area.moveLeft(std::clamp(area.left(), screen.left(), screen.right() - size.width() + 1));
  area.moveTop(std::clamp(area.top(), screen.top(), screen.bottom() - size.height() + 1));
  return area;
}

std::string_view ZoomProblem(const QString& zoom) {
  bool number = false;
  const double value = zoom.trimmed().toDouble(&number);
  if (!number || !std::isfinite(value)) {
    return kNotANumberMessage;
  }
  return value < 1 || value > 10 ? kZoomRangeMessage : std::string_view();
}

std::variant<MagnifierSettings, MagnifierFieldProblem> CheckMagnifierSettings(
    const QString& zoom, const QString& refresh_ms) {
  using Field = MagnifierFieldProblem::Field;
  bool number = false;
  const long refresh = refresh_ms.trimmed().toLong(&number);
  if (!number) {
    return MagnifierFieldProblem{Field::kRefresh, kNotANumberMessage};
  }
  // Integer division keeps whole seconds: 1500 gives 1 and passes, 999 gives 0 and is refused, and
  // values up to 10999 pass.
  const long seconds = refresh / 1000;
  if (seconds < 1 || seconds > 10) {
    return MagnifierFieldProblem{Field::kRefresh, kRefreshRangeMessage};
  }
  if (const std::string_view problem = ZoomProblem(zoom); !problem.empty()) {
    return MagnifierFieldProblem{Field::kZoom, problem};
  }
  // The zoom is read again from the trimmed text that ZoomProblem has already accepted.
  return MagnifierSettings{zoom.trimmed().toDouble(), static_cast<int>(refresh)};
}

}  // namespace mz::gui
