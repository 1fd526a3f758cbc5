/*
 * Draws the catalogue's node images as 32-pixel pictures with QPainter. Each index is mapped to a
 * shape, a colour and an optional letter. Drawn icons are cached per index on first request.
 * Images set through SetCustomNodeImages take the place of drawn ones for indexes in the custom
 * range, and a null entry there falls back to the drawn picture.
 */
#include "node_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace mz::gui {
namespace {

constexpr int kSize = 32;

enum class Shape { kClosedBook, kOpenBook, kPage, kPicture, kHidden };

// Draw reads letter[0], so a spec with no letter must hold "" and never a null pointer.
struct ImageSpec {
  Shape shape;
  QColor colour;
  const char* letter;  // drawn on the page; may be empty
};

// Images 3..12 and 22..35 are plain pages in colours the author picks from; 13..21
// stand for document kinds; 36 marks a hidden entry.
ImageSpec SpecOf(int index) {
  // Ten colours are shared by the plain pages and the closed books. Index 25 gives (25 - 22) % 10
  // = 3, the same colour as page 6.
  static const std::array<QColor, 10> kPageColours = {
      QColor(0xd9, 0x53, 0x4f), QColor(0xf0, 0xad, 0x4e), QColor(0x5c, 0xb8, 0x5c),
      QColor(0x5b, 0xc0, 0xde), QColor(0x33, 0x7a, 0xb7), QColor(0x8e, 0x44, 0xad),
      QColor(0x7f, 0x8c, 0x8d), QColor(0x16, 0xa0, 0x85), QColor(0xc0, 0x39, 0x2b),
      QColor(0x2c, 0x3e, 0x50)};
  switch (index) {
    case 0:
      return {Shape::kClosedBook, QColor(0x33, 0x7a, 0xb7), ""};
    case 1:
      return {Shape::kOpenBook, QColor(0xe6, 0xa2, 0x3c), ""};
    case 2:
      return {Shape::kPage, QColor(0x5b, 0x8d, 0xd6), ""};
    case 13:
      return {Shape::kPage, QColor(0x21, 0x87, 0x3c), "X"};
    case 14:
      return {Shape::kPage, QColor(0x2b, 0x57, 0x9a), "W"};
    case 15:
      return {Shape::kPage, QColor(0xd2, 0x4b, 0x26), "P"};
    case 16:
      return {Shape::kPage, QColor(0xc0, 0x1e, 0x1e), "A"};
    case 17:
      return {Shape::kPage, QColor(0x8e, 0x44, 0xad), "?"};
    case 18:
      return {Shape::kPage, QColor(0x55, 0x55, 0x55), "E"};
    case 19:
    case 20:
    case 21:
      return {Shape::kPicture, QColor(0x2e, 0x9e, 0xd6), index == 19 ? "J" : index == 20 ? "G" : "B"};
    case 36:
      return {Shape::kHidden, QColor(0x99, 0x99, 0x99), ""};
    default:
      break;
  }
  // Every index not named in the switch lands here or below. An index above 35 other than 36 also
  // becomes a closed book through the modulo: 37 gives 15 % 10 = 5.
  if (index >= 3 && index <= 12) {
    return {Shape::kPage, kPageColours[static_cast<size_t>(index - 3)], ""};
  }
  // 22..35: the same colours again, as closed books.
  return {Shape::kClosedBook, kPageColours[static_cast<size_t>((index - 22) % 10)], ""};
}

// The outline has its top right corner cut from (20,3) to (26,9). A coloured band runs along the
// left edge, and four ruled lines sit at y 12, 16, 20 and 24. The dashed variant, for hidden
// entries, also uses a grey fill instead of white.
void DrawPage(QPainter& painter, const QColor& colour, bool dashed) {
  QPainterPath page;
  page.moveTo(7, 3);
  page.lineTo(20, 3);
  page.lineTo(26, 9);
  page.lineTo(26, 29);
  page.lineTo(7, 29);
  page.closeSubpath();
  QPen pen(colour.darker(130), 1.5);
  if (dashed) {
    pen.setStyle(Qt::DashLine);
  }
  painter.setPen(pen);
  painter.setBrush(dashed ? QColor(0xf4, 0xf4, 0xf4) : Qt::white);
  painter.drawPath(page);
  painter.setBrush(colour);
  painter.drawRect(QRectF(7, 3, 4, 26));
  painter.setPen(QPen(colour.lighter(120), 1.2));
  for (int y = 12; y <= 24; y += 4) {
    painter.drawLine(QPointF(13, y), QPointF(23, y));
  }
}

// The pixmap starts transparent so that only the drawn shape covers the tree's background.
QPixmap Draw(const ImageSpec& spec) {
  QPixmap pixmap(kSize, kSize);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  switch (spec.shape) {
    case Shape::kClosedBook:
      painter.setPen(QPen(spec.colour.darker(140), 1.5));
      painter.setBrush(spec.colour);
      painter.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
      painter.setBrush(Qt::white);
      painter.drawRect(QRectF(9, 24, 17, 3));
      painter.setPen(QPen(Qt::white, 1.5));
      painter.drawLine(QPointF(11, 9), QPointF(22, 9));
      break;
    case Shape::kOpenBook: {
      painter.setPen(QPen(spec.colour.darker(140), 1.5));
      painter.setBrush(spec.colour.lighter(150));
      QPainterPath left;
      left.moveTo(16, 9);
      left.quadTo(9, 5, 2, 8);
      left.lineTo(2, 27);
      left.quadTo(9, 24, 16, 28);
      left.closeSubpath();
      QPainterPath right;
      right.moveTo(16, 9);
      right.quadTo(23, 5, 30, 8);
      right.lineTo(30, 27);
      right.quadTo(23, 24, 16, 28);
      right.closeSubpath();
      painter.drawPath(left);
      painter.drawPath(right);
      break;
    }
    case Shape::kPage:
      DrawPage(painter, spec.colour, false);
      break;
    case Shape::kHidden:
      DrawPage(painter, spec.colour, true);
      break;
    case Shape::kPicture:
      painter.setPen(QPen(spec.colour.darker(140), 1.5));
      painter.setBrush(QColor(0xe8, 0xf4, 0xfc));
      painter.drawRoundedRect(QRectF(3, 6, 26, 20), 2, 2);
      painter.setBrush(QColor(0x4c, 0xaf, 0x50));
      painter.setPen(Qt::NoPen);
      painter.drawPolygon(QPolygonF({QPointF(5, 24), QPointF(13, 14), QPointF(19, 21),
                                     QPointF(22, 18), QPointF(27, 24)}));
      painter.setBrush(QColor(0xf5, 0xc5, 0x18));
      painter.drawEllipse(QPointF(22, 11), 2.5, 2.5);
      break;
  }
  // The letter is drawn last, centred in a 16-pixel box over the page lines. On pictures it is
  // drawn in a darker shade of the colour.
  if (spec.letter[0] != '\0') {
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(spec.shape == Shape::kPicture ? spec.colour.darker(150) : spec.colour);
    painter.drawText(QRectF(10, 12, 16, 16), Qt::AlignCenter, QString::fromLatin1(spec.letter));
  }
  return pixmap;
}

// This is a function-local static, so the array exists on first use whatever the order of static
// initialisation.
std::array<QIcon, kCustomNodeImages>& CustomImages() {
  static std::array<QIcon, kCustomNodeImages> images;
  return images;
}

}  // namespace

// The whole array is replaced, and entries left null keep their drawn images.
void SetCustomNodeImages(const std::array<QIcon, kCustomNodeImages>& images) {
  CustomImages() = images;
}

// An index outside the image count gives a null icon. Custom images are checked before the cache,
// so setting them after an index was drawn and cached still takes effect.
QIcon NodeImage(int index) {
  if (index < 0 || index >= kNodeImageCount) {
    return {};
  }
  if (index >= kFirstCustomNodeImage && index < kFirstCustomNodeImage + kCustomNodeImages) {
    const QIcon& custom = CustomImages()[static_cast<size_t>(index - kFirstCustomNodeImage)];
    if (!custom.isNull()) {
      return custom;
    }
  }
  static std::array<QIcon, kNodeImageCount> cache;
  QIcon& icon = cache[static_cast<size_t>(index)];
  if (icon.isNull()) {
    icon = QIcon(Draw(SpecOf(index)));
  }
  return icon;
}

}  // namespace mz::gui
