// Page pictures and the page-flip view in real windows under Xvfb: the hidden browser
// renders a page three screens long completely; the preview of a book of pictures, a
// web page and a long text shows two pages, a turn changes them (pictured before, in
// the middle and after), and Escape returns to the main window. Screenshots go to
// MZ_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QAction>
#include <QDesktopServices>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/appearance_files.h"
#include "app/book_settings_configuration.h"
#include "app/page_flip_pages.h"
#include "app/settings_folder.h"
#include "app/settings_record.h"
#include "base/ini_file.h"
#include "main_window.h"
#include "page_flip_spread.h"
#include "page_flip_view.h"
#include "page_picture_renderer.h"
#include "qt_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// A page of three coloured screens of 900 pixels each.
void WriteLongPage(const fs::path& file) {
  std::ofstream page(file);
  page << "<html><head><meta charset=\"utf-8\"><title>长页</title></head><body style=\"margin:0\">";
  for (const char* colour : {"#ff0000", "#00ff00", "#0000ff"}) {
    page << "<div style=\"height:900px;background:" << colour << "\"></div>";
  }
  page << "</body></html>";
}

TEST(PagePictureRendererTest, APageThreeScreensLongIsRenderedToItsEnd) {
  testing::TempDir folder;
  WriteLongPage(folder.path() / "long.htm");
  BrowserPageRenderer renderer;
  Result<std::string> jpeg = renderer.RenderPage(folder.path() / "long.htm", {800, 90});
  ASSERT_TRUE(jpeg.ok()) << jpeg.status().message();
  QImage picture;
  ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(jpeg->data()),
                                   static_cast<int>(jpeg->size())));
  EXPECT_EQ(picture.width(), 800);
  EXPECT_EQ(picture.height(), 2700);
  // The first, the middle and the last screen, each in its own colour.
  const auto near = [](QColor pixel, QColor expected) {
    return std::abs(pixel.red() - expected.red()) + std::abs(pixel.green() - expected.green()) +
               std::abs(pixel.blue() - expected.blue()) <
           60;
  };
  EXPECT_TRUE(near(picture.pixelColor(400, 450), QColor(255, 0, 0)));
  EXPECT_TRUE(near(picture.pixelColor(400, 1350), QColor(0, 255, 0)));
  EXPECT_TRUE(near(picture.pixelColor(400, 2650), QColor(0, 0, 255)));
}

class PageFlipWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = books_.path();
    // Four pictures of distinct colours, smaller than a page so that they show at 100 %,
    // a long page with its page picture, a long text.
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200),
                              QColor(200, 160, 40)};
    std::string names;
    for (int i = 0; i < 4; ++i) {
      QImage picture(400, 500, QImage::Format_RGB32);
      picture.fill(colours[i]);
      const std::string name = "pic" + std::to_string(i) + ".jpg";
      ASSERT_TRUE(picture.save(QString::fromStdString((folder / name).string()), "JPEG", 90));
      names += " " + name;
    }
    WriteLongPage(folder / "long.htm");
    {
      std::ofstream text(folder / "text.txt");
      for (int line = 0; line < 200; ++line) {
        text << "line " << line << " of a long text entry that fills several pages\r\n";
      }
    }
    const std::string mzs = MZ_MZS_BINARY;
    const std::string script = "cd '" + folder.string() + "' && '" + mzs + "' new book.mzs && '" +
                               mzs + "' add book.mzs" + names + " long.htm text.txt && '" + mzs +
                               "' pictures book.mzs 4 > /dev/null 2>&1";
    ASSERT_EQ(std::system(script.c_str()), 0) << script;
    prompts_.SetFallback(MessageAnswer::kOk);
    window_ = testing::ShowMainWindow(
        root_.path(), testing::ScriptedWindowSetup(settings_.path(), "flip", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(folder / "book.mzs"));
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

// The toolbar button of the page-flip window with `caption`, or null.
QAction* Button(PageFlipView& view, const char* caption) {
  for (QAction* action : view.toolbar()->actions()) {
    if (action->text() == QString::fromUtf8(caption)) {
      return action;
    }
  }
  return nullptr;
}

PageFlipView* OpenPreview(MainWindow& window) {
  PageFlipView* view = window.PageFlipPreviewCommand();
  if (view != nullptr) {
    view->resize(1100, 760);
    EXPECT_TRUE(WaitFor([&] { return view->isVisible(); }));
    QApplication::processEvents();
  }
  return view;
}

TEST_F(PageFlipWindowTest, APageTurnChangesTheTwoPagesAndEscapeReturns) {
  PageFlipView* view = window_->PageFlipPreviewCommand();
  ASSERT_NE(view, nullptr);
  view->resize(1100, 760);
  ASSERT_TRUE(WaitFor([&] { return view->isVisible(); }));
  const std::vector<FlipPage>& pages = view->book()->pages();
  ASSERT_EQ(pages.size(), 6u) << "four pictures, the page picture, the text";
  EXPECT_EQ(pages[4].kind, FlipPageKind::kPagePicture);
  EXPECT_EQ(pages[5].kind, FlipPageKind::kText);
  EXPECT_GT(view->book()->leaves().size(), 6u) << "the text fills more than one page";
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("1-2"));

  PageFlipSpread* area = view->spread_area();
  const QImage before = testing::Screenshot(*view, "pageflip_before_turn");
  EXPECT_TRUE(testing::HasColour(before, QColor(200, 40, 40)));  // left: the first picture
  EXPECT_TRUE(testing::HasColour(before, QColor(40, 160, 40)));  // right: the second

  QTest::keyClick(view, Qt::Key_PageDown);
  ASSERT_TRUE(area->turning());
  // Held at 30 %: the right page folds away and the next right page shows beneath it.
  area->animation().pause();
  area->animation().setCurrentTime(PageFlipSpread::kTurnMs * 3 / 10);
  const QImage middle = testing::Screenshot(*view, "pageflip_middle_of_turn");
  EXPECT_TRUE(testing::HasColour(middle, QColor(200, 40, 40)));   // still the first picture
  EXPECT_TRUE(testing::HasColour(middle, QColor(40, 160, 40)));   // the folding page
  EXPECT_TRUE(testing::HasColour(middle, QColor(200, 160, 40)));  // the next right page
  area->animation().resume();
  ASSERT_TRUE(WaitFor([&] { return !area->turning(); }));

  const QImage after = testing::Screenshot(*view, "pageflip_after_turn");
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("3-4"));
  EXPECT_FALSE(testing::HasColour(after, QColor(200, 40, 40)));
  EXPECT_TRUE(testing::HasColour(after, QColor(40, 40, 200)));
  EXPECT_TRUE(testing::HasColour(after, QColor(200, 160, 40)));

  // Onwards to the page picture of the web page: its first screen is red.
  QTest::keyClick(view, Qt::Key_Space);
  ASSERT_TRUE(WaitFor([&] { return !area->turning(); }));
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("5-6"));
  const QImage web = testing::Screenshot(*view, "pageflip_page_picture_and_text");
  EXPECT_TRUE(testing::HasColour(web, QColor(255, 0, 0)));

  // A typed page: numbers beyond the book go to its last spread; text is refused.
  view->page_box()->setText(QStringLiteral("9999"));
  view->GoToPage(9999);
  ASSERT_TRUE(WaitFor([&] { return !area->turning(); }));
  EXPECT_EQ(view->spread(), view->spread_count() - 1);
  view->page_box()->setFocus();
  view->page_box()->setText(QStringLiteral("abc"));
  QTest::keyClick(view->page_box(), Qt::Key_Return);
  EXPECT_EQ(view->page_box()->text(), QStringLiteral("输入数字"));

  QPointer<PageFlipView> watched(view);
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return watched.isNull(); }));
  EXPECT_EQ(window_->page_flip_view(), nullptr);
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(PageFlipWindowTest, ZoomToolsActOnBothPagesAndAZoomedPageScrollsBeforeItTurns) {
  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  PageFlipSpread* area = view->spread_area();
  const QSize page = area->LeftPage().size();
  ASSERT_GT(page.height(), 500);
  ASSERT_GT(page.width(), 400);
  EXPECT_EQ(area->ZoomOf(false).shown(), (PixelSize{400, 500})) << "smaller: 100 %";

  const auto press = [&](const char* caption) {
    QAction* button = Button(*view, caption);
    ASSERT_NE(button, nullptr) << caption;
    button->trigger();
  };
  press("适合宽度");
  EXPECT_EQ(area->ZoomOf(false).shown().width, page.width());
  EXPECT_EQ(area->ZoomOf(true).shown().width, page.width());
  press("适合高度");
  EXPECT_EQ(area->ZoomOf(false).shown().height, page.height());
  EXPECT_EQ(area->ZoomOf(true).shown().height, page.height());
  press("图片全部可视");
  const PixelSize whole = area->ZoomOf(true).shown();
  EXPECT_TRUE(whole.width <= page.width() && whole.height <= page.height());
  EXPECT_TRUE(whole.width == page.width() || whole.height == page.height());
  press("缩小图片");  // not larger than the page both ways: refused
  EXPECT_EQ(area->ZoomOf(true).shown(), whole);
  const double fitted = area->ZoomOf(true).zoom();
  for (int i = 0; i < 5; ++i) {
    press("放大图片");
  }
  EXPECT_NEAR(area->ZoomOf(true).zoom(), fitted * 2.48832, 1e-6);
  press("缩小图片");
  EXPECT_NEAR(area->ZoomOf(true).zoom(), fitted * 2.48832 * 0.8, 1e-6);
  for (int i = 0; i < 10 && area->ZoomOf(true).shown().height < page.height() * 5 / 2; ++i) {
    press("放大图片");
  }
  ASSERT_GE(area->ZoomOf(true).shown().height, page.height() * 5 / 2);

  // Page Down scrolls the zoomed right page by one view height; a right click too.
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_FALSE(area->turning());
  EXPECT_EQ(area->ZoomOf(true).scroll().y, page.height());
  testing::Screenshot(*view, "pageflip_zoomed_pages");
  for (int i = 0; i < 20 && !area->ZoomOf(true).at_end(); ++i) {
    QTest::mouseClick(area, Qt::RightButton, {}, area->RightPage().center());
    EXPECT_FALSE(area->turning());
  }
  ASSERT_TRUE(area->ZoomOf(true).at_end());
  EXPECT_EQ(view->spread(), 0u);
  // At its end the page turns; the next spread is placed afresh at 100 %.
  QTest::keyClick(view, Qt::Key_PageDown);
  EXPECT_TRUE(area->turning());
  ASSERT_TRUE(WaitFor([&] { return !area->turning(); }));
  EXPECT_EQ(view->spread(), 1u);
  EXPECT_EQ(area->ZoomOf(true).shown(), (PixelSize{400, 500}));
}

TEST_F(PageFlipWindowTest, ADoubleClickWidensAPictureWiderThanItsPageAndBringsItBack) {
  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  PageFlipSpread* area = view->spread_area();
  const QRect spread = area->LeftPage().united(area->RightPage());
  // A picture narrower than its page: nothing widens, and no click turn follows.
  QTest::mouseDClick(area, Qt::LeftButton, {}, area->RightPage().center());
  EXPECT_FALSE(area->widened());
  EXPECT_FALSE(view->click_turn_pending()) << "the double-click drops the click's turn";
  // A single left click waits for a double-click before it turns.
  QTest::mouseClick(area, Qt::LeftButton, {}, area->RightPage().center());
  EXPECT_TRUE(view->click_turn_pending());
  ASSERT_TRUE(WaitFor([&] { return view->spread() == 1u && !area->turning(); }));
  view->ShowSpread(0);

  // The page picture (800 pixels wide) on the left of the third spread.
  view->ShowSpread(2);
  ASSERT_GT(area->ZoomOf(false).picture().width, area->LeftPage().width());
  const QRect text_page = area->RightPage().translated(area->mapTo(view, QPoint(0, 0)));
  EXPECT_FALSE(testing::HasColour(
      testing::Screenshot(*view, "pageflip_before_widening").copy(text_page), QColor(255, 0, 0)));
  QTest::mouseDClick(area, Qt::LeftButton, {}, area->LeftPage().center());
  EXPECT_TRUE(area->widened());
  EXPECT_EQ(area->ZoomOf(false).view(), (PixelSize{spread.width(), spread.height()}));
  const QRect right_page = area->RightPage().translated(area->mapTo(view, QPoint(0, 0)));
  const QImage widened = testing::Screenshot(*view, "pageflip_widened_page");
  EXPECT_TRUE(testing::HasColour(widened.copy(right_page), QColor(255, 0, 0)))
      << "the widened page picture covers the right page";
  QTest::mouseDClick(area, Qt::LeftButton, {}, area->LeftPage().center());
  EXPECT_FALSE(area->widened());
  EXPECT_EQ(area->ZoomOf(false).view().width, area->LeftPage().width());
  EXPECT_EQ(view->spread(), 2u);
}

TEST_F(PageFlipWindowTest, TheSettingsShapeTheWindowAndItsTextPages) {
  SettingsRecord& settings = window_->settings_record();
  settings.SetSwitch(settings::kHidePageJump, false);
  settings.SetSwitch(settings::kNoWindowBorder, true);
  window_->workbench().blocks().settings.set_picture_icons_hidden(true);
  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_EQ(Button(*view, "放大图片"), nullptr) << "the book hides the zoom tools";
  EXPECT_NE(Button(*view, "GO"), nullptr);
  EXPECT_TRUE(view->page_box()->isVisible());
  // With the page box shown the long text is one tall page: six pages in all.
  ASSERT_EQ(view->book()->leaves().size(), 6u);
  const SpreadPictures third = view->book()->Pictures(2);
  EXPECT_GT(third.right.height(), view->spread_area()->RightPage().height() * 2);
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return window_->page_flip_view() == nullptr; }));

  // The defaults: the page box hidden, the text cut into pages, the zoom tools back.
  settings.SetSwitch(settings::kHidePageJump, true);
  settings.SetSwitch(settings::kNoWindowBorder, false);
  window_->workbench().blocks().settings.set_picture_icons_hidden(false);
  view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_NE(Button(*view, "放大图片"), nullptr);
  EXPECT_EQ(Button(*view, "GO"), nullptr);
  EXPECT_FALSE(view->page_box()->isVisible());
  EXPECT_GT(view->book()->leaves().size(), 6u);
}

TEST_F(PageFlipWindowTest, TextPagesLieOverTheirBackgroundPictures) {
  // Backgrounds of two colours each, the upper half one, the lower half the other.
  const QColor left_top(250, 230, 180), left_bottom(180, 220, 250);
  const QColor right_top(200, 250, 200), right_bottom(250, 200, 230);
  const auto two_colours = [](QColor top, QColor bottom) {
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(top);
    for (int y = 20; y < 40; ++y) {
      for (int x = 0; x < 40; ++x) {
        picture.setPixelColor(x, y, bottom);
      }
    }
    return picture;
  };
  const QSize page(500, 700);
  Catalogue& catalogue = window_->workbench().catalogue();
  catalogue.mutable_record(catalogue.NodeAtIndex(0)).set_name_on_flip_picture(true);
  struct Case {
    const char* name;
    bool stretch;
    bool whole_only;
    QColor at_top, below_tile;  // pixels (5, 5) and (5, 30) of the right text page
    QColor bottom;              // pixel (5, 695)
  };
  const Case cases[] = {
      {"stretched once over the page", true, false, right_top, right_top, right_bottom},
      {"tiled at its own size", false, false, right_top, right_bottom, right_top},
      {"the whole spread's picture, its right half", true, true, left_top, left_top, left_bottom},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TextLook look;
    look.stretch_backgrounds = c.stretch;
    (c.whole_only ? look.whole_background : look.right_background) =
        two_colours(c.whole_only ? left_top : right_top, c.whole_only ? left_bottom : right_bottom);
    if (!c.whole_only) {
      look.left_background = two_colours(left_top, left_bottom);
    }
    PageFlipBook book(window_->workbench(), page, look);
    // Spread 2: the page picture on the left, the text's first page on the right.
    const QImage text = book.Pictures(2).right;
    ASSERT_EQ(text.size(), page);
    EXPECT_EQ(text.pixelColor(5, 5), c.at_top);
    EXPECT_EQ(text.pixelColor(5, 30), c.below_tile);
    EXPECT_EQ(text.pixelColor(5, page.height() - 5), c.bottom);
    EXPECT_TRUE(testing::HasColour(text.copy(0, 0, page.width(), 100), Qt::black))
        << "the text is drawn over the picture";
    EXPECT_EQ(book.Pictures(0).left_caption, FromGbk(catalogue.name(catalogue.NodeAtIndex(0))));
    EXPECT_TRUE(book.Pictures(0).right_caption.isEmpty());
  }
}

TEST_F(PageFlipWindowTest, ATextPageOverItsBackgroundInTheWindow) {
  const fs::path pictures = settings_.path() / "mzsinid.files";
  fs::create_directories(pictures);
  QImage background(60, 60, QImage::Format_RGB32);
  background.fill(QColor(240, 225, 190));
  ASSERT_TRUE(background.save(QString::fromStdString((pictures / "rightbkimg.bmp").string())));
  ASSERT_TRUE(background.save(QString::fromStdString((pictures / "leftbkimg.bmp").string())));
  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  view->ShowSpread(3);  // two pages of the text
  const QImage shot = testing::Screenshot(*view, "pageflip_text_over_background");
  EXPECT_TRUE(testing::HasColour(shot, QColor(240, 225, 190)));
}

TEST_F(PageFlipWindowTest, TheUsersSkinDrawsTheFrameWithItsTitleBarAndButtons) {
  const fs::path skin = books_.path() / "my skin";
  fs::create_directories(skin);
  const QColor corner(120, 30, 30), edge(150, 60, 40), button(230, 230, 230);
  const auto piece = [&skin](const char* name, QSize size, QColor colour) {
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    ASSERT_TRUE(picture.save(QString::fromStdString((skin / (std::string(name) + ".bmp")).string()),
                             "BMP"));
  };
  piece("1", {40, 30}, corner);
  piece("6", {60, 30}, corner);
  for (const char* name : {"2", "3", "4", "5", "a", "b"}) {
    piece(name, {8, 8}, edge);
  }
  for (const char* name : {"7", "8", "9"}) {
    piece(name, {11, 11}, button);
  }
  std::ofstream(skin / "skin.ini") << "[5]\nheight=30\n[bt]\ncolor=16777215\n";
  ASSERT_TRUE(IniWriteString(SettingsFolder(settings_.path()).PathsIni(), "pf", "pffile",
                             (skin / "skin.ini").string())
                  .ok());
  window_->settings_record().SetByte(settings::kStartSkin, 20);

  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->frame().has_value());
  EXPECT_EQ(view->frame()->margins(), QMargins(8, 30, 8, 8));
  EXPECT_TRUE(view->windowFlags().testFlag(Qt::FramelessWindowHint));
  const QImage shot = testing::Screenshot(*view, "pageflip_custom_skin");
  const int width = shot.width();
  EXPECT_EQ(shot.pixelColor(2, 2), corner);
  EXPECT_EQ(shot.pixelColor(width - 3, 2), corner);
  EXPECT_EQ(shot.pixelColor(width / 3, 20), edge) << "the top edge";
  EXPECT_EQ(shot.pixelColor(3, shot.height() / 2), edge) << "the left edge";
  // The close button over the top-right corner, 32 to 42 from its left, 4 to 14 down.
  const QPoint close_button(width - 60 + 37, 9);
  EXPECT_EQ(shot.pixelColor(close_button), button);

  // A double-click on the title bar maximises the window and a second one restores it.
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(width / 2, 12));
  EXPECT_TRUE(view->isMaximized());
  QTest::mouseDClick(view, Qt::LeftButton, {}, QPoint(width / 2, 12));
  EXPECT_FALSE(view->isMaximized());
  QPointer<PageFlipView> watched(view);
  ASSERT_EQ(view->width(), width);
  QTest::mouseClick(view, Qt::LeftButton, {}, close_button);
  // The window closes (its deletion waits for the event loop the click came from).
  ASSERT_TRUE(WaitFor([&] { return watched.isNull() || !watched->isVisible(); }));
}

TEST_F(PageFlipWindowTest, ASkinThatCannotBeReadKeepsTheSystemFrame) {
  // The user's skin names an ini whose pictures are missing; skin 3 has no package in
  // this program file.
  ASSERT_TRUE(IniWriteString(SettingsFolder(settings_.path()).PathsIni(), "pf", "pffile",
                             (books_.path() / "nowhere" / "skin.ini").string())
                  .ok());
  for (int skin : {20, 3}) {
    window_->settings_record().SetByte(settings::kStartSkin, static_cast<uint8_t>(skin));
    PageFlipView* view = OpenPreview(*window_);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->frame().has_value()) << skin;
    EXPECT_FALSE(view->windowFlags().testFlag(Qt::FramelessWindowHint)) << skin;
    QTest::keyClick(view, Qt::Key_Escape);
    ASSERT_TRUE(WaitFor([&] { return window_->page_flip_view() == nullptr; }));
  }
}

// "评论": shown when the book names an http or https comment page, which it opens in the
// desktop's browser; an address of another scheme is never opened: the user is told.
TEST_F(PageFlipWindowTest, TheCommentButtonOpensTheBooksCommentPage) {
  PageFlipView* view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Button(*view, "评论"), nullptr) << "the book names no comment page";
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return window_->page_flip_view() == nullptr; }));

  const BookConfiguration configuration(window_->workbench().ConfigurationFile());
  ASSERT_TRUE(configuration.set_comment_address("https://example.org/评论?书=1").ok());
  view = OpenPreview(*window_);
  ASSERT_NE(view, nullptr);
  QAction* comments = Button(*view, "评论");
  ASSERT_NE(comments, nullptr);
  // The desktop's browser is played by a text browser that takes the address.
  QTextBrowser opened;
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &opened, "setSource");
  comments->trigger();
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  EXPECT_EQ(opened.source().host(), QStringLiteral("example.org"));
  EXPECT_EQ(opened.source().path(), QStringLiteral("/评论"));
  QTest::keyClick(view, Qt::Key_Escape);
  ASSERT_TRUE(WaitFor([&] { return window_->page_flip_view() == nullptr; }));

  ASSERT_TRUE(configuration.set_comment_address("file:///etc/passwd").ok());
  EXPECT_TRUE(window_->CommentPageAddress().isEmpty());
  window_->ShowCommentPage();
  ASSERT_FALSE(prompts_.texts().empty());
  EXPECT_NE(prompts_.texts().back().find("评论网址"), std::string::npos);
}

TEST_F(PageFlipWindowTest, ABookWithTooFewPagesIsRefused) {
  // Only the page picture and one picture remain.
  Catalogue& catalogue = window_->workbench().catalogue();
  for (size_t index : {5, 3, 2, 1}) {
    catalogue.mutable_record(catalogue.NodeAtIndex(index)).set_content_length(0);
  }
  // The import panel that opens next is closed as soon as it shows.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->reject();
    }
  });
  closer.start(50);
  EXPECT_EQ(window_->PageFlipPreviewCommand(), nullptr);
  ASSERT_FALSE(prompts_.texts().empty());
  EXPECT_EQ(prompts_.texts().front(), kTooFewFlipPagesMessage);
}

}  // namespace
}  // namespace mz::gui
