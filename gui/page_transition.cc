#include "page_transition.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QRandomGenerator>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace mz::gui {
namespace {

constexpr int kRandomEffect = 50;
// The listed effects a random choice picks from: 0 to 10 and 12 to 21.
constexpr int kListedEffects[] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                  12, 13, 14, 15, 16, 17, 18, 19, 20, 21};
constexpr int kBlinds = 8;        // slats of the blinds
constexpr int kGridCells = 8;     // cells per side of the grid and the random lines
constexpr int kLinesInFade = 24;  // lines of "线条方式渐显"

int Scaled(int length, double fraction) {
  return static_cast<int>(std::lround(length * fraction));
}

// The centred rectangle of `fraction` of the size.
QRect Centred(QSize size, double fraction) {
  const int width = Scaled(size.width(), fraction);
  const int height = Scaled(size.height(), fraction);
  return QRect((size.width() - width) / 2, (size.height() - height) / 2, width, height);
}

QRegion CentredEllipse(QSize size, double fraction) {
  if (fraction >= 1.0) {  // the circle through the corners, without its rounding gaps
    return QRegion(QRect(QPoint(0, 0), size));
  }
  // The circle's diameter reaches the pane's diagonal at 1.
  const double diagonal = std::hypot(size.width(), size.height());
  const int diameter = Scaled(static_cast<int>(diagonal), fraction);
  return QRegion(
      QRect(size.width() / 2 - diameter / 2, size.height() / 2 - diameter / 2, diameter, diameter),
      QRegion::Ellipse);
}

// A fixed shuffled order of `count` parts, so the random-looking effects are the same
// every time (and in tests).
int RankOf(int part, int count) {
  return static_cast<int>((static_cast<unsigned>(part) * 7919u + 13u) %
                          static_cast<unsigned>(count));
}

// Slats across (`horizontal`) or down, each uncovered by `progress` of its own width.
QRegion Blinds(QSize size, double progress, bool horizontal) {
  QRegion covered;
  const int length = horizontal ? size.height() : size.width();
  const int slat = std::max(1, (length + kBlinds - 1) / kBlinds);
  for (int start = 0; start < length; start += slat) {
    const int shown = Scaled(slat, progress);
    covered += horizontal ? QRect(0, start + shown, size.width(), slat - shown)
                          : QRect(start + shown, 0, slat - shown, size.height());
  }
  return covered;
}

// Parts (grid cells, or lines) still covered: those whose rank is not reached yet.
QRegion ShuffledParts(QSize size, double progress, bool cells) {
  QRegion covered;
  const int count = cells ? kGridCells * kGridCells : kLinesInFade;
  const int uncovered = Scaled(count, progress);
  for (int part = 0; part < count; ++part) {
    if (RankOf(part, count) < uncovered) {
      continue;
    }
    if (cells) {
      const int column = part % kGridCells;
      const int row = part / kGridCells;
      covered += QRect(column * size.width() / kGridCells, row * size.height() / kGridCells,
                       size.width() / kGridCells + 1, size.height() / kGridCells + 1);
    } else {
      covered += QRect(0, part * size.height() / count, size.width(), size.height() / count + 1);
    }
  }
  return covered;
}

}  // namespace

// The parts before they are cut to the pane.
static QRegion CoveredParts(int effect, QSize size, double progress);

std::optional<int> TransitionToPlay(uint8_t target, int stored_effect, bool web_page) {
  const uint8_t wanted = web_page ? 2 : 1;
  if ((target & wanted) == 0) {
    return std::nullopt;
  }
  if (stored_effect == kRandomEffect) {
    return kListedEffects[QRandomGenerator::global()->bounded(
        static_cast<int>(std::size(kListedEffects)))];
  }
  return stored_effect;
}

bool FadingEffect(int effect) {
  return std::find(std::begin(kListedEffects), std::end(kListedEffects), effect) ==
             std::end(kListedEffects) ||
         effect == 12 || effect == 19 || effect == 21;
}

QRegion CoveredRegion(int effect, QSize size, double progress) {
  // Parts laid out by division may reach a pixel beyond the pane.
  return CoveredParts(effect, size, std::clamp(progress, 0.0, 1.0)) &
         QRegion(QRect(QPoint(0, 0), size));
}

static QRegion CoveredParts(int effect, QSize size, double progress) {
  const QRegion all(QRect(QPoint(0, 0), size));
  const double left = 1.0 - progress;
  const int width = size.width();
  const int height = size.height();
  switch (effect) {
    case 0:  // the edges close in on the middle
      return QRegion(Centred(size, left));
    case 1:  // the middle opens out to the edges
      return all - QRegion(Centred(size, progress));
    case 2:  // top and bottom towards the middle
      return QRegion(0, Scaled(height, progress / 2), width, Scaled(height, left));
    case 3:  // the middle out to top and bottom
      return all - QRegion(0, Scaled(height, left / 2), width, Scaled(height, progress));
    case 4:  // left and right towards the middle
      return QRegion(Scaled(width, progress / 2), 0, Scaled(width, left), height);
    case 5:  // the middle out to left and right
      return all - QRegion(Scaled(width, left / 2), 0, Scaled(width, progress), height);
    case 6:  // left to right
      return QRegion(Scaled(width, progress), 0, width - Scaled(width, progress), height);
    case 7:  // right to left
      return QRegion(0, 0, Scaled(width, left), height);
    case 8:  // top to bottom
      return QRegion(0, Scaled(height, progress), width, height - Scaled(height, progress));
    case 9:  // bottom to top
      return QRegion(0, 0, width, Scaled(height, left));
    case 10:  // grid cells
      return ShuffledParts(size, progress, true);
    case 13:  // top left to bottom right
      return all - QRegion(0, 0, Scaled(width, progress), Scaled(height, progress));
    case 14:  // bottom right to top left
      return QRegion(0, 0, Scaled(width, left), Scaled(height, left));
    case 15:  // blinds across
      return Blinds(size, progress, true);
    case 16:  // blinds down
      return Blinds(size, progress, false);
    case 17:  // a circle closing in on the middle
      return CentredEllipse(size, left);
    case 18:  // a circle opening out from the middle
      return all - CentredEllipse(size, progress);
    case 20:  // random lines
      return ShuffledParts(size, progress, false);
    default:  // fading effects
      return progress < 1.0 ? all : QRegion();
  }
}

void PlayTransition(QWidget* pane, const QPixmap& old_page, int effect) {
  auto* cover = new QLabel(pane);
  cover->setObjectName(QStringLiteral("page-transition"));
  cover->setAttribute(Qt::WA_TransparentForMouseEvents);
  cover->setPixmap(old_page);
  cover->setGeometry(QRect(QPoint(0, 0), pane->size()));
  QGraphicsOpacityEffect* opacity = nullptr;
  if (FadingEffect(effect)) {
    opacity = new QGraphicsOpacityEffect(cover);
    cover->setGraphicsEffect(opacity);
  }
  cover->show();
  cover->raise();
  auto* animation = new QVariantAnimation(cover);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  animation->setDuration(kTransitionMilliseconds);
  QObject::connect(animation, &QVariantAnimation::valueChanged, cover,
                   [cover, opacity, effect](const QVariant& value) {
                     const double progress = value.toDouble();
                     if (opacity != nullptr) {
                       opacity->setOpacity(1.0 - progress);
                       return;
                     }
                     // An empty mask would mean no mask: the whole old page again.
                     const QRegion covered = CoveredRegion(effect, cover->size(), progress);
                     if (covered.isEmpty()) {
                       cover->hide();
                     } else {
                       cover->setMask(covered);
                     }
                   });
  QObject::connect(animation, &QVariantAnimation::finished, cover, &QObject::deleteLater);
  animation->start();
}

}  // namespace mz::gui
