/*
 * Draws a window frame from a skin's picture pieces and handles presses on it. Load reads every
 * piece, fails when any of the first kRequiredPieces is missing or too large, and takes the frame
 * margins from the piece sizes or the skin's set heights. Paint stretches the edges between fixed
 * corners and draws the offered buttons and the caption. ButtonRect places each button, and
 * ButtonAt, Press and DoubleClick all use it, so hit tests match what was painted.
 */
#include "page_flip_frame.h"

#include <QImageReader>
#include <QPainter>
#include <QWidget>
#include <QWindow>
#include <algorithm>

#include "qt_text.h"

namespace mz::gui {
namespace {

// Frame pieces are small; larger pictures are not a skin's.
constexpr int kLargestPiece = 2000;
// Pieces at index 8 and beyond may be missing. Paint draws a plain box for a missing button
// picture.
constexpr size_t kRequiredPieces = 8;

QImage ReadPiece(const std::filesystem::path& file) {
  QImageReader reader(PathText(file));
  const QSize size = reader.size();
  // The size comes from the image header before decoding, so an oversized or unreadable file is
  // refused without being decoded. Either case gives a null image.
  if (!size.isValid() || size.width() > kLargestPiece || size.height() > kLargestPiece) {
    return {};
  }
  return reader.read();
}

// The skin stores colours with red in the low byte. For example, 0x0000FF gives pure red.
QColor ColourOf(uint32_t bgr) {
  return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

}  // namespace

std::optional<PageFlipFrame> PageFlipFrame::Load(const FrameSkin& skin,
                                                 std::array<bool, 3> buttons) {
  PageFlipFrame frame;
  frame.skin_ = skin;
  frame.buttons_ = buttons;
  for (size_t piece = 0; piece < kFramePieces; ++piece) {
    frame.pieces_[piece] = ReadPiece(skin.PieceFile(static_cast<FramePiece>(piece)));
    if (piece < kRequiredPieces && frame.pieces_[piece].isNull()) {
      return std::nullopt;
    }
  }
  const auto piece = [&frame](FramePiece which) -> const QImage& {
    return frame.pieces_[static_cast<size_t>(which)];
  };
  // A positive height from the skin wins; otherwise the tallest of the three top pieces sets the
  // top margin.
  const int top =
      skin.top_height > 0
          ? skin.top_height
          : std::max({piece(FramePiece::kTopLeft).height(), piece(FramePiece::kTop).height(),
                      piece(FramePiece::kTopRight).height()});
  const int bottom =
      skin.bottom_height > 0
          ? skin.bottom_height
          : std::max({piece(FramePiece::kBottomLeft).height(), piece(FramePiece::kBottom).height(),
                      piece(FramePiece::kBottomRight).height()});
  frame.margins_ = QMargins(piece(FramePiece::kLeft).width(), std::min(top, kLargestPiece),
                            piece(FramePiece::kRight).width(), std::min(bottom, kLargestPiece));
  return frame;
}

QRect PageFlipFrame::ButtonRect(Button button, QSize size) const {
  const size_t i = static_cast<size_t>(button);
  // Button offsets are measured from the left edge of the top-right corner piece, so the buttons
  // follow the window's right edge as it is resized.
  const int corner = size.width() - pieces_[static_cast<size_t>(FramePiece::kTopRight)].width();
  const int left = std::clamp(skin_.button_left[i], 0, kLargestPiece);
  // Each right bound is clamped to be no smaller than its left. Bounds are inclusive, so left 10
  // and right 25 give a width of 16.
  const int right = std::clamp(skin_.button_right[i], left, kLargestPiece);
  const int top = std::clamp(skin_.button_top, 0, kLargestPiece);
  const int bottom = std::clamp(skin_.button_bottom, top, kLargestPiece);
  return QRect(corner + left, top, right - left + 1, bottom - top + 1);
}

void PageFlipFrame::Paint(QPainter& painter, QSize size, const QString& caption) const {
  const auto piece = [this](FramePiece which) -> const QImage& {
    return pieces_[static_cast<size_t>(which)];
  };
  const int width = size.width();
  const int height = size.height();
  const QMargins m = margins_;
  const int top_left = piece(FramePiece::kTopLeft).width();
  const int top_right = piece(FramePiece::kTopRight).width();
  const int bottom_left = piece(FramePiece::kBottomLeft).width();
  const int bottom_right = piece(FramePiece::kBottomRight).width();
  // Edges stretch between their corners.
  painter.drawImage(QRect(top_left, 0, width - top_left - top_right, m.top()),
                    piece(FramePiece::kTop));
  painter.drawImage(QRect(0, m.top(), m.left(), height - m.top() - m.bottom()),
                    piece(FramePiece::kLeft));
  painter.drawImage(QRect(width - m.right(), m.top(), m.right(), height - m.top() - m.bottom()),
                    piece(FramePiece::kRight));
  painter.drawImage(
      QRect(bottom_left, height - m.bottom(), width - bottom_left - bottom_right, m.bottom()),
      piece(FramePiece::kBottom));
  painter.drawImage(QRect(0, 0, top_left, m.top()), piece(FramePiece::kTopLeft));
  painter.drawImage(QRect(width - top_right, 0, top_right, m.top()), piece(FramePiece::kTopRight));
  painter.drawImage(QRect(0, height - m.bottom(), bottom_left, m.bottom()),
                    piece(FramePiece::kBottomLeft));
  painter.drawImage(QRect(width - bottom_right, height - m.bottom(), bottom_right, m.bottom()),
                    piece(FramePiece::kBottomRight));
  constexpr std::array<FramePiece, 3> kButtonPieces = {FramePiece::kMinimise, FramePiece::kMaximise,
                                                       FramePiece::kClose};
  for (size_t i = 0; i < kButtonPieces.size(); ++i) {
    if (!buttons_[i]) {
      continue;
    }
    const QRect place = ButtonRect(static_cast<Button>(i), size);
    const QImage& picture = piece(kButtonPieces[i]);
    if (!picture.isNull()) {
      painter.drawImage(place, picture);
    } else {  // a skin without button pictures: a plain box
      painter.setPen(ColourOf(skin_.caption_colour));
      // The box is shrunk by one pixel so that its outline stays inside the rectangle ButtonAt
      // tests.
      painter.drawRect(place.adjusted(0, 0, -1, -1));
    }
  }
  painter.setPen(ColourOf(skin_.caption_colour));
  const QFontMetrics metrics = painter.fontMetrics();
  // The caption's baseline sits at caption_top (kept within the top margin) plus the font ascent,
  // 4 pixels right of the top-left corner.
  painter.drawText(
      QPoint(top_left + 4, std::clamp(skin_.caption_top, 0, m.top()) + metrics.ascent()), caption);
}

std::optional<PageFlipFrame::Button> PageFlipFrame::ButtonAt(QPoint at, QSize size) const {
  for (Button button : {Button::kMinimise, Button::kMaximise, Button::kClose}) {
    if (offers(button) && ButtonRect(button, size).contains(at)) {
      return button;
    }
  }
  return std::nullopt;
}

bool PageFlipFrame::Press(QWidget& window, QPoint at) const {
  if (const std::optional<Button> button = ButtonAt(at, window.size())) {
    switch (*button) {
      case Button::kMinimise:
        window.showMinimized();
        break;
      case Button::kMaximise:
        window.isMaximized() ? window.showNormal() : window.showMaximized();
        break;
      case Button::kClose:
        window.close();
        break;
    }
    return true;
  }
  // A press on the title that hits no button hands the move to the window system. Without a native
  // window handle the press is not taken.
  if (OnTitle(at) && window.windowHandle() != nullptr) {
    window.windowHandle()->startSystemMove();
    return true;
  }
  return false;
}

bool PageFlipFrame::DoubleClick(QWidget& window, QPoint at) const {
  // A double-click toggles maximise only on the title, only when the skin offers that button, and
  // only when it is not on a button.
  if (!OnTitle(at) || !offers(Button::kMaximise) || ButtonAt(at, window.size())) {
    return false;
  }
  window.isMaximized() ? window.showNormal() : window.showMaximized();
  return true;
}

}  // namespace mz::gui
