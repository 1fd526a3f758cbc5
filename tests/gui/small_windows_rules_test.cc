// The rules of the small windows, without a screen: where the start and end windows
// stand and how large they are, which pictures they decode, and when the magnifier
// captures, what it reads and which settings it takes.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <optional>
#include <string>

#include "magnifier_rules.h"
#include "screen_window.h"
#include "support/temp_dir.h"

namespace mz::gui {
namespace {

TEST(ScreenWindowTest, SizeComesFromTheBookThenThePictureAndStaysOnTheScreen) {
  const QSize screen(1280, 900);
  struct Case {
    int width, height;
    QSize picture;
    QSize expected;
  } cases[] = {
      {0, 0, QSize(300, 200), QSize(300, 200)},      // the picture's own size
      {640, 400, QSize(300, 200), QSize(640, 400)},  // the book's size, stretched
      {640, 0, QSize(300, 200), QSize(300, 200)},    // one side only: not configured
      {0, 0, QSize(), kDefaultScreenSize},           // text or page: the default
      {0, 0, QSize(2560, 900), QSize(1280, 450)},    // too wide: shrunk, shape kept
      {3000, 3000, QSize(), QSize(900, 900)},        // configured beyond the screen
  };
  for (const Case& each : cases) {
    ScreenTiming timing;
    timing.width = each.width;
    timing.height = each.height;
    EXPECT_EQ(ScreenWindowSize(timing, each.picture, screen), each.expected)
        << each.width << "x" << each.height;
  }
}

TEST(ScreenWindowTest, StandsCentredTenPixelsAboveTheMiddle) {
  EXPECT_EQ(ScreenWindowPlace(QSize(400, 300), QRect(0, 0, 1280, 900)), QPoint(440, 290));
  EXPECT_EQ(ScreenWindowPlace(QSize(400, 300), QRect(100, 50, 1280, 900)), QPoint(540, 340));
}

TEST(ScreenWindowTest, PicturesBeyondTheSizeLimitAreNotDecoded) {
  testing::TempDir folder;
  const QString small = QString::fromStdString((folder.path() / "small.png").string());
  const QString wide = QString::fromStdString((folder.path() / "wide.png").string());
  const QString junk = QString::fromStdString((folder.path() / "junk.jpg").string());
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(small, "PNG"));
  QImage too_wide(kMaxScreenPictureSide + 1, 2, QImage::Format_Mono);
  too_wide.fill(0);
  ASSERT_TRUE(too_wide.save(wide, "PNG"));
  {
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
  }
  EXPECT_EQ(ReadScreenPicture(small).size(), QSize(64, 32));
  EXPECT_TRUE(ReadScreenPicture(wide).isNull());
  EXPECT_TRUE(ReadScreenPicture(junk).isNull());
}

TEST(ScreenWindowTest, TimingsOfTheBookAreKeptInRange) {
  BookSettingsRecord settings;
  settings.set_start_click_delay(0);
  settings.set_start_auto_close(0);
  settings.set_end_close_delay(60);
  ScreenTiming start = StartScreenTiming(settings);
  EXPECT_EQ(start.click_delay_seconds, 1);  // 0 waits a second
  EXPECT_EQ(start.close_seconds, 1);
  EXPECT_TRUE(start.start);
  EXPECT_EQ(EndScreenTiming(settings).close_seconds, 3);  // beyond 59: the default
  settings.set_start_click_delay(5);
  settings.set_start_auto_close(90);
  settings.set_end_close_delay(59);
  start = StartScreenTiming(settings);
  EXPECT_EQ(start.click_delay_seconds, 5);
  EXPECT_EQ(start.close_seconds, 60);
  EXPECT_EQ(EndScreenTiming(settings).close_seconds, 59);
}

TEST(MagnifierRulesTest, CapturesOnlyAfterAMoveOfMoreThanSixPixelsOutsideTheWindow) {
  const QRect window(0, 0, 1280, 260);
  const QPoint last(600, 600);
  struct Case {
    QPoint cursor;
    bool due;
  } cases[] = {
      {{605, 600}, false},  // 5 pixels: not yet
      {{607, 600}, true},   // 7 pixels in x
      {{600, 593}, true},   // 7 pixels in y
      {{606, 606}, false},  // 6 in both: not more than 6
      {{600, 262}, false},  // within the window's bottom margin of 5 pixels
      {{600, 266}, true},   // below it
      {{600, 100}, false},  // on the window itself
  };
  for (const Case& each : cases) {
    EXPECT_EQ(CaptureDue(last, each.cursor, window), each.due)
        << each.cursor.x() << "," << each.cursor.y();
  }
}

TEST(MagnifierRulesTest, ReadsTheAreaAroundTheCursorInsideTheScreen) {
  const QRect screen(0, 0, 1280, 900);
  const QSize picture(1280, 200);
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(640, 450), screen), QRect(320, 400, 640, 100));
  EXPECT_EQ(CaptureArea(picture, 4, QPoint(640, 450), screen), QRect(480, 425, 320, 50));
  // Near the corners the area moves inside the screen.
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(5, 5), screen), QRect(0, 0, 640, 100));
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(1279, 899), screen), QRect(640, 800, 640, 100));
  // Zoom 1 on a picture as large as the screen reads the whole screen.
  EXPECT_EQ(CaptureArea(QSize(1280, 900), 1, QPoint(10, 10), screen), screen);
}

TEST(MagnifierRulesTest, SettingsFieldsAreChecked) {
  using Field = MagnifierFieldProblem::Field;
  struct Case {
    const char* zoom;
    const char* refresh;
    std::optional<Field> field;
    std::string_view message;
  } cases[] = {
      {"3", "2000", std::nullopt, {}},
      {"1", "1000", std::nullopt, {}},
      {"10", "10000", std::nullopt, {}},
      {"2.5", "10999", std::nullopt, {}},  // whole seconds: 10
      {"0", "2000", Field::kZoom, kZoomRangeMessage},
      {"12", "2000", Field::kZoom, kZoomRangeMessage},
      {"abc", "2000", Field::kZoom, kNotANumberMessage},
      {"2", "11000", Field::kRefresh, kRefreshRangeMessage},  // 11 seconds
      {"2", "999", Field::kRefresh, kRefreshRangeMessage},    // under a second
      {"2", "soon", Field::kRefresh, kNotANumberMessage},
  };
  for (const Case& each : cases) {
    const auto checked =
        CheckMagnifierSettings(QString::fromUtf8(each.zoom), QString::fromUtf8(each.refresh));
    const auto* problem = std::get_if<MagnifierFieldProblem>(&checked);
    if (!each.field) {
      ASSERT_EQ(problem, nullptr) << each.zoom << " " << each.refresh;
      EXPECT_DOUBLE_EQ(std::get<MagnifierSettings>(checked).zoom, QString(each.zoom).toDouble());
      continue;
    }
    ASSERT_NE(problem, nullptr) << each.zoom << " " << each.refresh;
    EXPECT_EQ(problem->field, *each.field) << each.zoom << " " << each.refresh;
    EXPECT_EQ(problem->message, each.message) << each.zoom << " " << each.refresh;
  }
}

}  // namespace
}  // namespace mz::gui
