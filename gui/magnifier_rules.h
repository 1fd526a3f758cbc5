// The magnifier's rules, apart from its window so they can be checked without a screen:
// when a new capture is due, which screen area a capture reads, and what the settings
// fields accept.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <string_view>
#include <variant>

namespace mz::gui {

inline constexpr std::string_view kZoomRangeMessage = "放大倍数1－10之间！";
inline constexpr std::string_view kRefreshRangeMessage = "刷新时间为1-10秒之间";
inline constexpr std::string_view kNotANumberMessage = "请输入数值型数据！";
inline constexpr std::string_view kNothingToSaveMessage = "先启动放大镜，里面有数据后，再保存";

// A capture is due when the cursor has moved more than 6 pixels in x or y since the
// last one and lies outside the magnifier's window (its bottom counted 5 pixels lower,
// so that the window never magnifies itself).
bool CaptureDue(QPoint last, QPoint cursor, const QRect& window);

// The screen area a capture reads: the picture's size divided by the zoom, centred on
// the cursor and moved inside the screen.
QRect CaptureArea(QSize picture, double zoom, QPoint cursor, const QRect& screen);

// The settings fields: the zoom (1 to 10) and the refresh time in milliseconds, whose
// whole seconds must be 1 to 10.
struct MagnifierSettings {
  double zoom = 2;
  int refresh_ms = 2000;
};
// What "确定" finds wrong with a field, and which field.
struct MagnifierFieldProblem {
  enum class Field { kZoom, kRefresh } field;
  std::string_view message;
};
std::variant<MagnifierSettings, MagnifierFieldProblem> CheckMagnifierSettings(
    const QString& zoom, const QString& refresh_ms);
// The zoom field alone (checked when it loses the focus): its problem, if any.
std::string_view ZoomProblem(const QString& zoom);

}  // namespace mz::gui
