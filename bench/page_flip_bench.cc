// Frame time of the page turn: a 1600x1000 page-flip spread of two page-sized pictures,
// painted at every step of a turn forward and back. Run under an X server (Xvfb:
// `xvfb-run -a bench/mz_page_flip_bench`); each frame is painted at once (repaint)
// and the time from the start of its paint to its end is measured. Prints the mean and
// the slowest frame; 60 frames a second leave 16.7 ms a frame.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "page_flip_spread.h"

namespace {

QImage Page(QSize size, QColor colour, int seed) {
  QImage page(size, QImage::Format_RGB32);
  page.fill(colour);
  QPainter painter(&page);
  painter.setPen(Qt::black);
  for (int line = 0; line < size.height() / 24; ++line) {
    painter.drawText(20, 30 + line * 24,
                     QStringLiteral("第%1页 第%2行 the quick brown fox").arg(seed).arg(line));
  }
  return page;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  mz::gui::PageFlipSpread spread;
  spread.resize(1600, 1000);
  spread.show();
  QApplication::processEvents();
  const QSize page = spread.LeftPage().size();
  mz::gui::SpreadPictures first;
  first.left = Page(page, QColor(250, 245, 230), 1);
  first.right = Page(page, QColor(240, 250, 240), 2);
  mz::gui::SpreadPictures second;
  second.left = Page(page, QColor(230, 240, 250), 3);
  second.right = Page(page, QColor(250, 230, 240), 4);
  spread.Show(first);
  std::vector<double> frames;
  constexpr int kSteps = 14;  // one per 25 ms of a 350 ms turn
  for (int round = 0; round < 20; ++round) {
    const bool forward = round % 2 == 0;
    spread.TurnTo(forward ? second : first, forward);
    spread.animation().pause();
    for (int step = 0; step <= kSteps; ++step) {
      spread.animation().setCurrentTime(mz::gui::PageFlipSpread::kTurnMs * step / kSteps);
      QElapsedTimer timer;
      timer.start();
      spread.repaint();
      frames.push_back(timer.nsecsElapsed() / 1e6);
    }
    spread.animation().setCurrentTime(mz::gui::PageFlipSpread::kTurnMs);
    spread.animation().stop();
    spread.Show(forward ? second : first);
  }
  double sum = 0;
  for (double frame : frames) {
    sum += frame;
  }
  std::sort(frames.begin(), frames.end());
  std::printf("page turn at 1600x1000: %zu frames, mean %.2f ms, median %.2f ms, slowest %.2f ms\n",
              frames.size(), sum / frames.size(), frames[frames.size() / 2], frames.back());
  return 0;
}
