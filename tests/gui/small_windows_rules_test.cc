// The rules of the small windows, without a screen: where the start and end windows
// stand and how large they are, which pictures they decode, which end screen file goes
// once loaded, and when the magnifier captures, what it reads and which settings it
// takes; the floating tile's menu, colour text and close, when a book shows the tile,
// and the reading keys of a read-only book.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <filesystem>
#include <optional>
#include <string>

#include "floating_window.h"
#include "magnifier_rules.h"
#include "reading_keys.h"
#include "screen_window.h"
#include "support/temp_dir.h"

namespace mz::gui {
namespace {

// The screen is 1280x900, so the last two cases show the shrink with the shape kept: a 2560x900
// picture halves to 1280x450, and a configured 3000x3000 square is limited by the 900-pixel
// height, giving 900x900.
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
    // Only a timing with both sides non-zero counts as configured; otherwise the picture's size is
    // used, and with no picture the default is used, each then kept within the screen.
    EXPECT_EQ(ScreenWindowSize(timing, each.picture, screen), each.expected)
        << each.width << "x" << each.height;
  }
}

TEST(ScreenWindowTest, StandsCentredTenPixelsAboveTheMiddle) {
  // The place is centred, then raised ten pixels: x = (1280 - 400) / 2 = 440 and y = (900 - 300) /
  // 2 - 10 = 290. The second call adds the screen's origin of 100,50, giving 540,340.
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
  // One side past kMaxScreenPictureSide is enough for the refusal; the one-bit format keeps the
  // saved file small.
  QImage too_wide(kMaxScreenPictureSide + 1, 2, QImage::Format_Mono);
  too_wide.fill(0);
  ASSERT_TRUE(too_wide.save(wide, "PNG"));
  {
    // The file lives in its own block so it is closed and its bytes written before
    // ReadScreenPicture opens it.
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
  }
  EXPECT_EQ(ReadScreenPicture(small).size(), QSize(64, 32));
  // An oversized picture and bytes that decode as nothing both give a null image, so callers have
  // one check for both.
  EXPECT_TRUE(ReadScreenPicture(wide).isNull());
  EXPECT_TRUE(ReadScreenPicture(junk).isNull());
}

TEST(ScreenWindowTest, TimingsOfTheBookAreKeptInRange) {
  BookSettingsRecord settings;
  settings.set_start_click_delay(0);
  settings.set_start_auto_close(0);
  settings.set_end_close_delay(60);
  // A zero click delay and a zero auto close both come back as one second, never zero.
  ScreenTiming start = StartScreenTiming(settings);
  EXPECT_EQ(start.click_delay_seconds, 1);  // 0 waits a second
  EXPECT_EQ(start.close_seconds, 1);
  EXPECT_TRUE(start.start);
  // An end close delay of 60 is out of range and falls back to 3; the second round shows 59 kept
  // as is.
  EXPECT_EQ(EndScreenTiming(settings).close_seconds, 3);  // beyond 59: the default
  settings.set_start_click_delay(5);
  settings.set_start_auto_close(90);
  settings.set_end_close_delay(59);
  start = StartScreenTiming(settings);
  EXPECT_EQ(start.click_delay_seconds, 5);
  // An auto close of 90 is capped at 60, while the click delay of 5 passes through unchanged.
  EXPECT_EQ(start.close_seconds, 60);
  EXPECT_EQ(EndScreenTiming(settings).close_seconds, 59);
}

TEST(MagnifierRulesTest, CapturesOnlyAfterAMoveOfMoreThanSixPixelsOutsideTheWindow) {
  // The window covers y 0 to 259, so its margin reaches 264; 262 falls inside the margin and 266
  // falls outside it.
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
    // The move is measured per axis, not as a distance: 6,6 is not due although its diagonal is
    // past 8. A point on the window is never due, even 500 pixels from the last capture.
    EXPECT_EQ(CaptureDue(last, each.cursor, window), each.due)
        << each.cursor.x() << "," << each.cursor.y();
  }
}

TEST(MagnifierRulesTest, ReadsTheAreaAroundTheCursorInsideTheScreen) {
  const QRect screen(0, 0, 1280, 900);
  const QSize picture(1280, 200);
  // The area is the picture's size divided by the zoom, centred on the cursor: 1280/2 by 200/2 =
  // 640x100, with its corner at 640 - 320, 450 - 50 = 320,400. Zoom 4 gives 320x50 at 480,425.
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(640, 450), screen), QRect(320, 400, 640, 100));
  EXPECT_EQ(CaptureArea(picture, 4, QPoint(640, 450), screen), QRect(480, 425, 320, 50));
  // Near the corners the area moves inside the screen.
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(5, 5), screen), QRect(0, 0, 640, 100));
  // Centred on 1279,899, the area would reach past 1280x900, so it slides back until its far edges
  // meet the screen's: 1280 - 640, 900 - 100 = 640,800.
  EXPECT_EQ(CaptureArea(picture, 2, QPoint(1279, 899), screen), QRect(640, 800, 640, 100));
  // Zoom 1 on a picture as large as the screen reads the whole screen.
  EXPECT_EQ(CaptureArea(QSize(1280, 900), 1, QPoint(10, 10), screen), screen);
}

TEST(MagnifierRulesTest, SettingsFieldsAreChecked) {
  using Field = MagnifierFieldProblem::Field;
  // CheckMagnifierSettings returns either MagnifierSettings or a MagnifierFieldProblem that names
  // the failing field and its message, so each case states one or the other.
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
      // The zoom is compared with the text read as a double, so 2.5 must come back as 2.5, not
      // rounded.
      EXPECT_DOUBLE_EQ(std::get<MagnifierSettings>(checked).zoom, QString(each.zoom).toDouble());
      continue;
    }
    ASSERT_NE(problem, nullptr) << each.zoom << " " << each.refresh;
    EXPECT_EQ(problem->field, *each.field) << each.zoom << " " << each.refresh;
    EXPECT_EQ(problem->message, each.message) << each.zoom << " " << each.refresh;
  }
}

TEST(ScreenWindowTest, OnlyAStartScreenPageShowsEnter) {
  testing::TempDir folder;
  const std::filesystem::path page = folder / "qdfile.htm";
  testing::WriteFileBytes(page, "<html><body><p>cover</p></body></html>");
  const ScreenContent content{page, {}};
  for (Screen screen : {Screen::kStart, Screen::kEnd}) {
    // The book's screens and the settings dialog's previews take their timing here.
    ScreenWindow window(content, TimingOf(screen, 0, 60, 200, 100), nullptr);
    // The Enter label is found by its object name, so renaming it in ScreenWindow breaks this
    // check.
    const bool enter = window.findChild<QLabel*>(QStringLiteral("screen-window:enter")) != nullptr;
    EXPECT_EQ(enter, screen == Screen::kStart);
  }
}

TEST(ScreenWindowTest, TheEndScreenFileGoesOnceLoadedUnlessItIsAPageOrMovie) {
  namespace fs = std::filesystem;
  testing::TempDir root;
  testing::TempDir elsewhere;
  const fs::path resources = root / "browse" / "mzsinid.files";
  fs::create_directories(resources);
  struct Case {
    const char* name;
    ScreenFileForm form;
    bool in_content;  // the file is the content's (else the text file)
    bool removed;
  };
  const Case cases[] = {
      {"qdfile2.jpg", ScreenFileForm::kJpeg, true, true},
      {"qdfile2.gif", ScreenFileForm::kGif, true, true},
      {"qdfile2.txt", ScreenFileForm::kText, false, true},
      {"qdfile2.htm", ScreenFileForm::kWebPage, true, false},
      {"qdfile2.swf", ScreenFileForm::kFlash, true, false},
  };
  for (const Case& c : cases) {
    const fs::path file = resources / c.name;
    testing::WriteFileBytes(file, "screen");
    // The text form carries only text and no path, yet its file in the resource folder is still
    // expected to go. That form is found through the resource folder rather than through the
    // content's path.
    const ScreenContent shown{c.in_content ? file : fs::path(), c.in_content ? "" : "screen"};
    // The return value reports whether a file was removed, and the file check below confirms it; a
    // page or a movie is kept and gives false.
    EXPECT_EQ(DiscardLoadedEndScreen(shown, c.form, resources, root.path()), c.removed) << c.name;
    EXPECT_EQ(fs::exists(file), !c.removed) << c.name;
  }
  // Nothing outside the working root goes, not through a link either.
  const fs::path outside = elsewhere / "qdfile2.jpg";
  testing::WriteFileBytes(outside, "keep");
  EXPECT_FALSE(
      DiscardLoadedEndScreen({outside, {}}, ScreenFileForm::kJpeg, resources, root.path()));
  const fs::path link = resources / "linked.jpg";
  // A link inside the resource folder that points outside the root is refused, as is a path that
  // leaves the root through a linked folder. In all three cases the outside file must survive.
  fs::create_symlink(outside, link);
  EXPECT_FALSE(DiscardLoadedEndScreen({link, {}}, ScreenFileForm::kJpeg, resources, root.path()));
  fs::create_directory_symlink(elsewhere.path(), root / "away");
  EXPECT_FALSE(DiscardLoadedEndScreen({root / "away" / "qdfile2.jpg", {}}, ScreenFileForm::kJpeg,
                                      resources, root.path()));
  EXPECT_TRUE(fs::exists(outside));
}

TEST(FloatingWindowRulesTest, TheColourValueReadsAsRgbAndHex) {
  // The RGB parts are written in decimal, then a $ and two upper-case hex digits for each part: 1,
  // 171, 255 become 01, AB, FF.
  EXPECT_EQ(ColourValueText(QColor(1, 171, 255)), QStringLiteral("R=1\nG=171\nB=255\n$01ABFF"));
  EXPECT_EQ(ColourValueText(QColor(0, 0, 0)), QStringLiteral("R=0\nG=0\nB=0\n$000000"));
}

TEST(FloatingWindowRulesTest, AReadOnlyBookOfALaterVersionShowsTheTileWhenItAsks) {
  struct Case {
    OpeningMode mode;
    uint8_t asks;
    const char* version;
    TileAtStart expected;
  };
  const Case cases[] = {
      {OpeningMode::kBrowse, 1, "8.9.6", TileAtStart::kShownWithoutEditing},
      {OpeningMode::kReadOnly, 1, "4.9.3", TileAtStart::kShownWithoutEditing},
      {OpeningMode::kReadOnly, 1, "4.9.2", TileAtStart::kNotShown},  // not after 4.9.2
      {OpeningMode::kBrowse, 0, "8.9.6", TileAtStart::kNotShown},
      {OpeningMode::kNormal, 1, "8.9.6", TileAtStart::kNotShown},  // made on demand
  };
  for (const Case& c : cases) {
    BookHeader header;
    // The header field is a byte flag; 1 asks for the tile and 0 does not.
    header.set_browse_floating_window(c.asks);
    header.set_writer_version(c.version);
    EXPECT_EQ(FloatingWindowAtStart(c.mode, header), c.expected) << c.version;
  }
}

// A tile with hooks that record what it asked for.
struct TileCalls {
  bool read_only = false;
  bool browse = false;
  bool end_allowed = true;
  int ends = 0;
  int imports = 0;
  // The hooks capture this, so a TileCalls must outlive any tile built from it. The fields are
  // read on each call, which lets a test change read_only or browse after the tile exists.
  FloatingWindow::Hooks Hooks() {
    FloatingWindow::Hooks hooks;
    hooks.book_read_only = [this] { return read_only; };
    hooks.browse_mode = [this] { return browse; };
    hooks.import_documents = [this] { ++imports; };
    // Every request to end counts, refused or not, and end_allowed decides whether the close goes
    // ahead.
    hooks.end_program = [this] {
      ++ends;
      return end_allowed;
    };
    return hooks;
  }
};

// The popup menu's items as "caption" or "caption (off)" for a disabled one.
QStringList MenuItems(FloatingWindow& tile) {
  // PopupMenu can return no menu at all, and the helper then gives an empty list.
  std::unique_ptr<QMenu> menu = tile.PopupMenu();
  QStringList items;
  if (menu == nullptr) {
    return items;
  }
  for (QAction* action : menu->actions()) {
    // Separators are skipped, so the expected lists hold captions only, in menu order.
    if (!action->isSeparator()) {
      items << action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
    }
  }
  return items;
}

TEST(FloatingWindowRulesTest, TheMenuOffersWhatTheBookAllows) {
  const QStringList reading = {QStringLiteral("打开获取RGB值(&R)"),
                               QStringLiteral("显示主窗口(&S)"), QStringLiteral("关闭悬浮窗(&C)"),
                               QStringLiteral("帮助(&H)")};
  TileCalls calls;
  FloatingWindow tile(calls.Hooks());
  EXPECT_EQ(MenuItems(tile),
            QStringList({QStringLiteral("新建目录粘贴(&N)"), QStringLiteral("启用剪贴板监视(&p)"),
                         QStringLiteral("批量导入文档(&D)"), QStringLiteral("启用文件拖放"),
                         QStringLiteral("启用文本拖放")}) +
                reading);
  // With editing disabled, only the new-catalogue paste and the batch import grey out. The
  // clipboard watch and both drag options stay enabled.
  tile.set_editing_disabled(true);
  EXPECT_EQ(
      MenuItems(tile),
      QStringList({QStringLiteral("新建目录粘贴(&N) (off)"), QStringLiteral("启用剪贴板监视(&p)"),
                   QStringLiteral("批量导入文档(&D) (off)"), QStringLiteral("启用文件拖放"),
                   QStringLiteral("启用文本拖放")}) +
          reading);
  // The read-only hook drops the editing items entirely and leaves only the reading ones, whatever
  // the tile's own editing flag says.
  calls.read_only = true;  // a read-only book or a busy main window
  EXPECT_EQ(MenuItems(tile), reading);
  calls.browse = true;
  // Browse mode wins over everything else: no menu is built at all.
  EXPECT_EQ(tile.PopupMenu(), nullptr) << "no menu at all in browse mode";
}

TEST(FloatingWindowRulesTest, TheColourValueSwitchesOnAndOff) {
  TileCalls calls;
  FloatingWindow tile(calls.Hooks());
  // While the colour value shows, the menu's first item offers to switch it off instead of on.
  tile.SetColourValue(true);
  EXPECT_TRUE(tile.showing_colour_value());
  EXPECT_TRUE(MenuItems(tile).contains(QStringLiteral("关闭获取RGB值")));
  tile.SetColourValue(false);
  EXPECT_FALSE(tile.showing_colour_value());
  // Switching off also clears the text, so no stale colour stays behind.
  EXPECT_TRUE(tile.colour_value_text().isEmpty());
}

TEST(FloatingWindowRulesTest, ClosingTheTileEndsTheProgramUnlessTheEndIsRefused) {
  TileCalls calls;
  FloatingWindow tile(calls.Hooks());
  tile.show();
  calls.end_allowed = false;
  // A refused end makes close return false and leaves the tile shown. The count of two shows that
  // the hook is asked on both attempts.
  EXPECT_FALSE(tile.close());
  EXPECT_TRUE(tile.isVisible());
  calls.end_allowed = true;
  EXPECT_TRUE(tile.close());
  EXPECT_EQ(calls.ends, 2);
}

TEST(ReadingKeysTest, ReadOnlyBooksPageWithSpaceAndEnterAndKeepCtrlNFromStartingABook) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    ReadingKeyState state;
    ReadingKey expected;
  };
  // The states differ from reading in one field each: paging_off in the second, in_a_field in the
  // third, in_catalogue in the fourth and normal_mode in the first.
  const ReadingKeyState reading{true, false, true, false};
  const ReadingKeyState paging_off{true, true, true, false};
  const ReadingKeyState in_a_field{true, false, false, false};
  const ReadingKeyState in_catalogue{true, false, true, true};
  const ReadingKeyState normal_mode{false, false, true, false};
  const Case cases[] = {
      {Qt::Key_Space, Qt::NoModifier, reading, ReadingKey::kNext},
      {Qt::Key_Return, Qt::NoModifier, reading, ReadingKey::kPrevious},
      {Qt::Key_Enter, Qt::KeypadModifier, reading, ReadingKey::kPrevious},
      {Qt::Key_Space, Qt::ShiftModifier, reading, ReadingKey::kPass},
      {Qt::Key_Space, Qt::NoModifier, paging_off, ReadingKey::kPass},
      {Qt::Key_Space, Qt::NoModifier, in_a_field, ReadingKey::kPass},
      {Qt::Key_Space, Qt::NoModifier, in_catalogue, ReadingKey::kNext},
      {Qt::Key_Space, Qt::NoModifier, normal_mode, ReadingKey::kPass},
      {Qt::Key_N, Qt::ControlModifier, reading, ReadingKey::kSwallow},
      {Qt::Key_N, Qt::ControlModifier, paging_off, ReadingKey::kSwallow},
      {Qt::Key_N, Qt::ControlModifier, in_catalogue, ReadingKey::kPass},
      {Qt::Key_N, Qt::ControlModifier, normal_mode, ReadingKey::kPass},
      {Qt::Key_N, Qt::NoModifier, reading, ReadingKey::kPass},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecideReadingKey(c.key, c.modifiers, c.state), c.expected)
        << "key " << c.key << " modifiers " << c.modifiers.toInt();
  }
}

}  // namespace
}  // namespace mz::gui
