// The loading window: shown while a large read-only book opens, so the reader knows the
// wait is the opening's. A frameless, always-on-top green window of 434 x 88 pixels in
// the middle of the screen with one lowered panel holding a bold text; the text can be
// replaced while it is shown (the upgrade files of a published book).
#pragma once

#include <QWidget>

class QLabel;

namespace mz::gui {

inline constexpr char kLoadingText[] = "正在加载数据，需要等待一些时间，请稍候...";
inline constexpr char kUpgradingText[] = "正在处理升级文件...";
// The language file's message slot that replaces kLoadingText (it has no built-in text).
inline constexpr int kLoadingMessageSlot = 142;

class LoadingWindow : public QWidget {
  Q_OBJECT

 public:
  explicit LoadingWindow(const QString& text, QWidget* parent = nullptr);

  // Replaces the text and paints it at once (the opening holds the event loop).
  void SetText(const QString& text);
  QString text() const;

  // Shows the window and paints it before the opening goes on.
  void ShowNow();

 private:
  QLabel* label_ = nullptr;
};

}  // namespace mz::gui
