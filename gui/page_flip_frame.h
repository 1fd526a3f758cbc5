// The page-flip window's frame drawn from a skin's pictures (app/page_flip_skin.h):
// corners and edges around the window, the caption on the top edge, and the minimise,
// maximise and close buttons over the top-right corner. The window is frameless while it
// wears one; it asks this class where its content goes, paints it and passes it the
// mouse presses on the frame.
#pragma once

#include <QImage>
#include <QMargins>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

#include "app/page_flip_skin.h"

class QPainter;
class QWidget;

namespace mz::gui {

class PageFlipFrame {
 public:
  enum class Button { kMinimise, kMaximise, kClose };

  // The skin's pictures, each read with a size bound; nullopt when a frame piece cannot
  // be read. `buttons` says which of the three window buttons the window offers.
  static std::optional<PageFlipFrame> Load(const FrameSkin& skin,
                                           std::array<bool, 3> buttons = {true, true, true});

  // The frame's width on each side: the window's content lies inside.
  QMargins margins() const { return margins_; }
  bool offers(Button button) const { return buttons_[static_cast<size_t>(button)]; }

  // Paints the frame of a window of `size` with `caption` on its top edge.
  void Paint(QPainter& painter, QSize size, const QString& caption) const;
  // The button at `at` in a window of `size`, if any.
  std::optional<Button> ButtonAt(QPoint at, QSize size) const;
  // Whether `at` lies on the top edge (where the title bar is).
  bool OnTitle(QPoint at) const { return at.y() >= 0 && at.y() < margins_.top(); }

  // What a press on the frame does to `window`: a button acts (true), the title bar
  // starts moving the window (true); elsewhere nothing (false).
  bool Press(QWidget& window, QPoint at) const;
  // A double-click on the title bar toggles the maximised state when the window offers
  // the maximise button; true when it did.
  bool DoubleClick(QWidget& window, QPoint at) const;

 private:
  QRect ButtonRect(Button button, QSize size) const;

  FrameSkin skin_;
  std::array<QImage, kFramePieces> pieces_;
  std::array<bool, 3> buttons_ = {true, true, true};
  QMargins margins_;
};

}  // namespace mz::gui
