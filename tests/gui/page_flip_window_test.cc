// Page pictures and the page-flip view in real windows under Xvfb: the hidden browser
// renders a page three screens long completely; the preview of a book of pictures, a
// web page and a long text shows two pages, a turn changes them (pictured before, in
// the middle and after), and Escape returns to the main window. Screenshots go to
// MZ_SCREENSHOTS.
#include <gtest/gtest.h>

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/page_flip_pages.h"
#include "main_window.h"
#include "page_flip_spread.h"
#include "page_flip_view.h"
#include "page_picture_renderer.h"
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
    // Four pictures of distinct colours, a long page with its page picture, a long text.
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200),
                              QColor(200, 160, 40)};
    std::string names;
    for (int i = 0; i < 4; ++i) {
      QImage picture(600, 800, QImage::Format_RGB32);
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
