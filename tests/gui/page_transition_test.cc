// Page transitions: which effects play for which pages, and that each effect uncovers
// the new page steadily from all covered to nothing covered.
#include "page_transition.h"

#include <gtest/gtest.h>

namespace mz::gui {
namespace {

TEST(PageTransitionTest, TheTargetSaysWhichPagesGetAnEffect) {
  const struct {
    uint8_t target;
    bool picture_plays;
    bool web_page_plays;
  } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}, {3, true, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(TransitionToPlay(c.target, 6, false).has_value(), c.picture_plays) << int(c.target);
    EXPECT_EQ(TransitionToPlay(c.target, 6, true).has_value(), c.web_page_plays) << int(c.target);
  }
  EXPECT_EQ(TransitionToPlay(1, 6, false), 6);
  // A random effect becomes one of the listed ones, never the unused 11 nor 50.
  for (int round = 0; round < 200; ++round) {
    const int effect = *TransitionToPlay(3, 50, false);
    EXPECT_TRUE((effect >= 0 && effect <= 10) || (effect >= 12 && effect <= 21)) << effect;
  }
}

TEST(PageTransitionTest, EveryEffectGivesWaySteadilyFromAllToNothing) {
  const QSize size(320, 200);
  const QRegion all(QRect(QPoint(0, 0), size));
  for (int effect = 0; effect <= 21; ++effect) {
    EXPECT_EQ(CoveredRegion(effect, size, 0.0), all) << "effect " << effect;
    EXPECT_TRUE(CoveredRegion(effect, size, 1.0).isEmpty()) << "effect " << effect;
    if (FadingEffect(effect)) {
      continue;
    }
    // What a later step covers was covered before, and halfway some of the page shows.
    QRegion before = all;
    for (int step = 1; step <= 10; ++step) {
      const QRegion now = CoveredRegion(effect, size, step / 10.0);
      EXPECT_TRUE((now - before).isEmpty()) << "effect " << effect << " step " << step;
      before = now;
    }
    EXPECT_NE(CoveredRegion(effect, size, 0.5), all) << "effect " << effect;
  }
  EXPECT_TRUE(FadingEffect(12));  // "模糊到清晰"
  EXPECT_TRUE(FadingEffect(11));  // never stored: played as a fade
  EXPECT_FALSE(FadingEffect(6));
}

}  // namespace
}  // namespace mz::gui
