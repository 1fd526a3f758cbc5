/*
 * Tests PageZoom, which places a picture of a given size in a view and then changes the shown size
 * and the origin through fit, zoom, toggle and scroll tools. Each case places the picture once,
 * runs one action, and compares shown() with Origin(); the origin's y turns negative as the
 * picture scrolls up. A second test pages through a tall picture and checks where scrolling stops
 * at the top and at the end.
 */
#include "app/page_flip_zoom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace mz {
namespace {

// act runs after Place, and its EXPECTs check the return values of tools that may refuse.
struct ZoomCase {
  std::string name;
  PixelSize picture;
  PixelSize view;
  bool scaling;
  std::function<void(PageZoom&)> act;  // after placing
  PixelSize shown;
  PixelPoint origin;
};

TEST(PageZoomTest, PlacingAndTheZoomToolsGiveTheShownSizeAndPlace) {
  const auto nothing = [](PageZoom&) {};
  // Traced: with scaling, 1000x2000 in 500x500 is halved to 500x1000, top-left shown; zooming in
  // twice takes 100x50 to 144x72, centred at (500 − 144) / 2 = 178 and (500 − 72) / 2 = 214;
  // zooming out takes 2000 to 1600.
  const ZoomCase cases[] = {
      {"tall picture larger both ways: fitted to the width, top shown",
       {1000, 2000},
       {500, 500},
       true,
       nothing,
       {500, 1000},
       {0, 0}},
      {"wide picture larger both ways: fitted to the height, left shown",
       {2000, 1000},
       {500, 500},
       true,
       nothing,
       {1000, 500},
       {0, 0}},
      {"larger in one direction only: 100 %, centred across",
       {300, 800},
       {500, 500},
       true,
       nothing,
       {300, 800},
       {100, 0}},
      {"smaller: 100 %, centred", {300, 200}, {500, 500}, true, nothing, {300, 200}, {100, 150}},
      {"no scaling: 100 %", {1000, 2000}, {500, 500}, false, nothing, {1000, 2000}, {0, 0}},
      {"fit height",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.FitHeight(); },
       {250, 500},
       {125, 0}},
      {"fit width",
       {2000, 1000},
       {500, 500},
       true,
       [](PageZoom& z) { z.FitWidth(); },
       {500, 250},
       {0, 125}},
      {"whole picture visible",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.FitWhole(); },
       {250, 500},
       {125, 0}},
      {"100 % after a fit",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.Actual(); },
       {1000, 2000},
       {0, 0}},
      {"zoom in twice: 120 % of 120 %",
       {100, 50},
       {500, 500},
       true,
       [](PageZoom& z) { z.ZoomIn(), z.ZoomIn(); },
       {144, 72},
       {178, 214}},
      {"zoom out while larger both ways",
       {2000, 2000},
       {500, 500},
       false,
       [](PageZoom& z) { EXPECT_TRUE(z.ZoomOut()); },
       {1600, 1600},
       {0, 0}},
      {"zoom out refused once one direction fits",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { EXPECT_FALSE(z.ZoomOut()); },
       {500, 1000},
       {0, 0}},
      {"zoom in refused beyond the largest side",
       {11000, 100},
       {500, 500},
       true,
       [](PageZoom& z) { EXPECT_FALSE(z.ZoomIn()); },
       {11000, 100},
       {0, 200}},
      {"scrolled to the end, then fitted: the scroll stays inside",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.PageDown(), z.FitWhole(); },
       {250, 500},
       {125, 0}},
      {"double-click on a fitted picture: 100 %",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.ToggleFitted(); },
       {1000, 2000},
       {0, 0}},
      {"double-click twice: fitted again",
       {1000, 2000},
       {500, 500},
       true,
       [](PageZoom& z) { z.ToggleFitted(), z.ToggleFitted(); },
       {500, 1000},
       {0, 0}},
      {"double-click on a picture placed at 100 %: whole picture",
       {800, 300},
       {400, 400},
       true,
       [](PageZoom& z) { z.ToggleFitted(); },
       {400, 150},
       {0, 125}},
      {"empty picture: nothing to zoom",
       {0, 0},
       {500, 500},
       true,
       [](PageZoom& z) { z.FitWidth(), z.ZoomIn(); },
       {0, 0},
       {250, 250}},
  };
  // A fresh PageZoom per case keeps one case's scroll and zoom from reaching the next.
  for (const ZoomCase& c : cases) {
    SCOPED_TRACE(c.name);
    PageZoom zoom;
    zoom.Place(c.picture, c.view, c.scaling);
    c.act(zoom);
    // Width, height and x, y are streamed on failure so the values actually shown appear.
    EXPECT_EQ(zoom.shown(), c.shown) << zoom.shown().width << "x" << zoom.shown().height;
    EXPECT_EQ(zoom.Origin(), c.origin) << zoom.Origin().x << "," << zoom.Origin().y;
  }
}

TEST(PageZoomTest, APageScrollsOneViewHeightAtATimeBetweenTopAndEnd) {
  PageZoom zoom;
  // Traced: 500x1300 in a 600-high view can scroll 1300 − 600 = 700, so the first page moves 600
  // and the second only the remaining 100.
  zoom.Place({1000, 2600}, {500, 600}, true);  // fitted to the width: 500 x 1300
  ASSERT_TRUE(zoom.at_top());
  EXPECT_TRUE(zoom.PageDown());
  EXPECT_EQ(zoom.Origin(), (PixelPoint{0, -600}));
  EXPECT_FALSE(zoom.at_end());
  EXPECT_TRUE(zoom.PageDown());  // the last part: only what is left
  EXPECT_EQ(zoom.Origin(), (PixelPoint{0, -700}));
  EXPECT_TRUE(zoom.at_end());
  EXPECT_FALSE(zoom.PageDown());
  EXPECT_TRUE(zoom.PageUp());
  EXPECT_TRUE(zoom.PageUp());
  EXPECT_TRUE(zoom.at_top());
  EXPECT_FALSE(zoom.PageUp());

  // A picture that fits does not scroll at all.
  zoom.Place({300, 300}, {500, 600}, true);
  // 300x300 in 500x600 stays at 100 % and fits, so it is at its end from the start and neither
  // paging nor scrolling moves it.
  EXPECT_TRUE(zoom.at_end());
  EXPECT_FALSE(zoom.PageDown());
  EXPECT_FALSE(zoom.ScrollBy(10, 10));
}

}  // namespace
}  // namespace mz
