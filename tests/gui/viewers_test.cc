// The document pane's viewers as real windows (Xvfb in the test run): the PDF pane lays
// its pages out once for each size and keeps the event loop free, its bar walks the
// pages and zooms; the picture view shows a picture whole and names its zoom; the
// rich-text page's font box names the face the text is drawn in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPainter>
#include <QPdfPageNavigator>
#include <QPdfWriter>
#include <QRawFont>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "pdf_pane.h"
#include "picture_view.h"
#include "rich_text_page.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

using testing::HasColour;
using testing::TimerDelay;
using testing::WaitFor;

struct PdfPage {
  QSizeF points;
  QColor colour;
};

const QColor kBlue(51, 128, 204);
const QColor kGreen(60, 170, 80);
const QColor kRed(210, 60, 50);

// Writes a PDF whose pages have the given sizes, each filled with its own colour.
QString WritePdf(const QString& path, const std::vector<PdfPage>& pages) {
  QPdfWriter writer(path);
  writer.setPageMargins(QMarginsF(0, 0, 0, 0));
  writer.setPageSize(QPageSize(pages.front().points, QPageSize::Point, {}, QPageSize::ExactMatch));
  QPainter painter(&writer);
  for (size_t i = 0; i < pages.size(); ++i) {
    if (i > 0) {
      writer.setPageSize(QPageSize(pages[i].points, QPageSize::Point, {}, QPageSize::ExactMatch));
      writer.newPage();
    }
    painter.fillRect(QRect(0, 0, writer.width(), writer.height()), pages[i].colour);
  }
  return path;
}

QImage ViewImage(QPdfView* view) {
  return view->viewport()->grab().toImage();
}

// How often the view's scroll bars change their range while the event loop runs for
// `milliseconds`: a settled view changes nothing.
int ScrollBarChanges(QPdfView* view, int milliseconds) {
  int changes = 0;
  const auto count = [&changes] { ++changes; };
  const QMetaObject::Connection vertical =
      QObject::connect(view->verticalScrollBar(), &QScrollBar::rangeChanged, count);
  const QMetaObject::Connection horizontal =
      QObject::connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, count);
  WaitFor([] { return false; }, milliseconds);
  QObject::disconnect(vertical);
  QObject::disconnect(horizontal);
  return changes;
}

class PdfPaneTest : public ::testing::Test {
 protected:
  QString Pdf(const char* name, const std::vector<PdfPage>& pages) {
    return WritePdf(QString::fromStdString((folder_.path() / name).string()), pages);
  }

  // Shows the pane with its view `view_height` high.
  void ShowWithViewHeight(int width, int view_height) {
    const int bar = pane_.height() - pane_.view()->height();
    pane_.resize(width, view_height + bar);
    pane_.show();
    QApplication::processEvents();
    if (pane_.view()->height() != view_height) {
      pane_.resize(width, view_height + pane_.height() - pane_.view()->height());
      QApplication::processEvents();
    }
  }

  // Clicks the bar's button captioned `text`.
  void Bar(const char* text) {
    for (QToolButton* button : pane_.findChildren<QToolButton*>()) {
      if (button->text() == QString::fromUtf8(text)) {
        button->click();
        return;
      }
    }
    ADD_FAILURE() << "no button " << text;
  }
  QString PageCountText() { return pane_.findChild<QLabel*>(QStringLiteral("pageCount"))->text(); }
  QString ZoomText() { return pane_.findChild<QLabel*>(QStringLiteral("zoom"))->text(); }

  testing::TempDir folder_;
  PdfPane pane_;
};

// A page fitted to the width is as high as the view for one height or another; there a
// zoom taken from the viewport would show and hide the vertical scroll bar without end. The sweep crosses
// that height in steps smaller than the scroll bar is wide.
TEST_F(PdfPaneTest, FittedPagesSettleAtEverySize) {
  const struct {
    const char* name;
    QSizeF page;
    PdfSettings settings;
  } cases[] = {
      {"landscape.pdf", {420, 300}, PdfSettings{}},
      {"portrait.pdf", {300, 420}, PdfSettings{.layout = PdfPageLayout::kSinglePage}},
  };
  pane_.resize(800, 600);
  pane_.show();
  for (const auto& c : cases) {
    ASSERT_TRUE(pane_.Load(Pdf(c.name, {{c.page, kBlue}}), c.settings)) << c.name;
    for (int width : {640, 834, 1000}) {
      // Where the page fitted to a viewport without the scroll bar is exactly as high.
      const int margins = 12;
      const int room = width - 2 * pane_.view()->frameWidth() - margins;
      const int page_height = static_cast<int>(room * c.page.height() / c.page.width());
      for (int height = page_height - 24; height <= page_height + 24; height += 4) {
        const std::string where =
            std::string(c.name) + " at " + std::to_string(width) + "x" + std::to_string(height);
        const testing::EventLoopWatchdog watchdog(where, 20);
        ShowWithViewHeight(width, height + margins + 2 * pane_.view()->frameWidth());
        EXPECT_LE(ScrollBarChanges(pane_.view(), 120), 2) << where;
        EXPECT_LT(TimerDelay(), 200) << where;
        EXPECT_EQ(pane_.view()->horizontalScrollBar()->maximum(), 0)
            << "a page fitted to the width needs no horizontal bar";
      }
    }
    EXPECT_TRUE(WaitFor([&] { return HasColour(ViewImage(pane_.view()), kBlue); }, 5000))
        << c.name << ": the page is drawn";
  }
}

TEST_F(PdfPaneTest, BarWalksThePages) {
  const QString file =
      Pdf("three.pdf", {{{300, 420}, kRed}, {{300, 420}, kGreen}, {{420, 300}, kBlue}});
  pane_.resize(700, 500);
  pane_.show();
  ASSERT_TRUE(pane_.Load(file, PdfSettings{.layout = PdfPageLayout::kSinglePage}));
  EXPECT_EQ(pane_.document()->pageCount(), 3);
  EXPECT_EQ(PageCountText(), QStringLiteral("/ 3"));
  auto* page_box = pane_.findChild<QSpinBox*>();
  ASSERT_NE(page_box, nullptr);
  EXPECT_EQ(page_box->value(), 1);
  EXPECT_TRUE(WaitFor([&] { return HasColour(ViewImage(pane_.view()), kRed); }, 5000));

  const struct {
    const char* button;  // or none: the page box is set to `typed`
    int typed;
    int page;
    QColor drawn;
  } steps[] = {
      {"下一页", 0, 1, kGreen}, {"下一页", 0, 2, kBlue}, {"下一页", 0, 2, kBlue},
      {"上一页", 0, 1, kGreen}, {nullptr, 1, 0, kRed},   {nullptr, 3, 2, kBlue},
  };
  for (const auto& step : steps) {
    if (step.button) {
      Bar(step.button);
    } else {
      page_box->setValue(step.typed);
    }
    EXPECT_EQ(pane_.page(), step.page) << (step.button ? step.button : "typed");
    EXPECT_EQ(page_box->value(), step.page + 1);
    EXPECT_TRUE(WaitFor([&] { return HasColour(ViewImage(pane_.view()), step.drawn); }, 5000))
        << "page " << step.page << " is drawn";
  }
  pane_.ShowPage(99);
  EXPECT_EQ(pane_.page(), 2) << "clamped to the last page";

  // A newly loaded file starts at its first page.
  ASSERT_TRUE(pane_.Load(file, PdfSettings{}));
  EXPECT_EQ(pane_.page(), 0);
  EXPECT_EQ(page_box->value(), 1);
  EXPECT_FALSE(pane_.Load(Pdf("none.pdf", {{{300, 420}, kRed}}) + QStringLiteral(".missing"),
                          PdfSettings{}));
}

TEST_F(PdfPaneTest, ZoomFollowsTheWidthUntilZoomedByHand) {
  const QString file = Pdf("page.pdf", {{{420, 300}, kBlue}});
  pane_.resize(700, 500);
  pane_.show();
  ASSERT_TRUE(pane_.Load(file, PdfSettings{}));
  QApplication::processEvents();
  EXPECT_TRUE(pane_.fits_width());
  const double fitted = pane_.zoom();
  EXPECT_EQ(ZoomText(), QStringLiteral("%1%").arg(std::lround(fitted * 100)));

  Bar("放大");
  EXPECT_FALSE(pane_.fits_width());
  EXPECT_DOUBLE_EQ(pane_.zoom(), fitted * 1.25);
  EXPECT_EQ(ZoomText(), QStringLiteral("%1%").arg(std::lround(fitted * 125)));
  pane_.resize(900, 500);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(pane_.zoom(), fitted * 1.25) << "a zoom chosen by hand stays";

  Bar("缩小");
  Bar("缩小");
  EXPECT_DOUBLE_EQ(pane_.zoom(), fitted / 1.25);

  Bar("适合宽度");
  EXPECT_TRUE(pane_.fits_width());
  EXPECT_GT(pane_.zoom(), fitted) << "fitted to the wider pane";
  pane_.resize(600, 500);
  QApplication::processEvents();
  EXPECT_LT(pane_.zoom(), fitted) << "and it follows the width";

  ASSERT_TRUE(pane_.Load(file, PdfSettings{.actual_size = true}));
  EXPECT_FALSE(pane_.fits_width());
  EXPECT_DOUBLE_EQ(pane_.zoom(), 1.0);
  EXPECT_EQ(ZoomText(), QStringLiteral("100%"));
  EXPECT_EQ(pane_.view()->pageMode(), QPdfView::PageMode::MultiPage);
}

// --- The picture view ---

class PictureViewTest : public ::testing::Test {
 protected:
  QString Picture(const char* name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(kGreen);
    const QString path = QString::fromStdString((folder_.path() / name).string());
    EXPECT_TRUE(image.save(path));
    return path;
  }

  QSize Viewport() { return view_.findChild<QScrollArea*>()->viewport()->size(); }

  testing::TempDir folder_;
  PictureView view_;
};

TEST_F(PictureViewTest, FitsAreMadeOnceForTheShownSize) {
  using Fit = PictureView::Fit;
  const struct {
    const char* name;
    QSize picture;
    Fit fit;
  } cases[] = {
      {"small.png", {100, 80}, Fit::kWhole},   {"wide.png", {1600, 400}, Fit::kWhole},
      {"tall.png", {400, 1600}, Fit::kWhole},  {"wide.png", {1600, 400}, Fit::kHeight},
      {"tall.png", {400, 1600}, Fit::kHeight}, {"wide.png", {1600, 400}, Fit::kWidth},
      {"tall.png", {400, 1600}, Fit::kWidth},  {"square.png", {580, 580}, Fit::kWidth},
  };
  view_.resize(640, 520);
  view_.show();
  for (const auto& c : cases) {
    ASSERT_TRUE(view_.Load(Picture(c.name, c.picture)));
    view_.ApplyFit(c.fit);
    QApplication::processEvents();
    const double zoom = view_.zoom();
    WaitFor([] { return false; }, 60);
    EXPECT_EQ(view_.zoom(), zoom) << c.name << ": the fit holds once the bars settle";

    const QSize shown = view_.shown_size();
    const QSize room = Viewport();
    EXPECT_EQ(view_.zoom_box()->currentText(), QStringLiteral("%1%").arg(std::lround(zoom * 100)));
    switch (c.fit) {
      case Fit::kWhole:
        EXPECT_LE(shown.width(), room.width()) << c.name;
        EXPECT_LE(shown.height(), room.height()) << c.name;
        if (zoom < 1) {
          EXPECT_TRUE(shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1)
              << c.name << " is made as large as the pane";
        } else {
          EXPECT_EQ(shown, c.picture) << c.name << " fits, so it is shown at its own size";
        }
        break;
      case Fit::kHeight:
        EXPECT_NEAR(shown.height(), room.height(), 1) << c.name;
        break;
      case Fit::kWidth:
        EXPECT_NEAR(shown.width(), room.width(), 1) << c.name;
        break;
    }
  }
}

TEST_F(PictureViewTest, ZoomBoxNamesAndSetsTheZoom) {
  view_.resize(640, 520);
  view_.show();
  ASSERT_TRUE(view_.Load(Picture("big.png", {2400, 1800})));
  QApplication::processEvents();
  EXPECT_LT(view_.zoom(), 0.3);
  const QString fitted = view_.zoom_box()->currentText();
  EXPECT_EQ(fitted, QStringLiteral("%1%").arg(std::lround(view_.zoom() * 100)));

  // The window grows: the picture follows while the fit holds.
  view_.resize(900, 700);
  QApplication::processEvents();
  EXPECT_GT(view_.zoom_box()->currentText().remove(QLatin1Char('%')).toInt(),
            fitted.chopped(1).toInt());

  // A zoom typed into the box, then one chosen from its list.
  view_.zoom_box()->lineEdit()->setText(QStringLiteral("150"));
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(view_.zoom_box()->lineEdit(), &enter);
  EXPECT_DOUBLE_EQ(view_.zoom(), 1.5);
  EXPECT_EQ(view_.zoom_box()->currentText(), QStringLiteral("150%"));
  view_.resize(640, 520);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(view_.zoom(), 1.5) << "a zoom chosen by hand stays";
  view_.zoom_box()->textActivated(QStringLiteral("50%"));
  EXPECT_DOUBLE_EQ(view_.zoom(), 0.5);
  EXPECT_EQ(view_.shown_size(), QSize(1200, 900));

  // The next picture comes with the last fit again.
  ASSERT_TRUE(view_.Load(Picture("small.png", {100, 80})));
  EXPECT_DOUBLE_EQ(view_.zoom(), 1.0);
  EXPECT_EQ(view_.zoom_box()->currentText(), QStringLiteral("100%"));
}

// --- The rich-text page's font box ---

rich::RichText OneParagraph(const std::string& text, const std::string& font,
                            const std::string& default_font = {}) {
  rich::RichText document;
  document.default_font = default_font;
  rich::Run run;
  run.text = text;
  run.format.font = font;
  document.paragraphs.push_back(rich::Paragraph{{}, {run}});
  return document;
}

// The families of the faces that draw the first paragraph's glyphs.
QStringList DrawnFaces(QTextEdit* editor) {
  const QTextBlock block = editor->document()->begin();
  WaitFor([&] { return block.layout()->lineCount() > 0; }, 2000);
  QStringList faces;
  for (int i = 0; i < block.layout()->lineCount(); ++i) {
    for (const QGlyphRun& run : block.layout()->lineAt(i).glyphRuns()) {
      faces.append(run.rawFont().familyName());
    }
  }
  faces.removeDuplicates();
  return faces;
}

TEST(RichTextPageFontTest, FontBoxNamesTheFaceOfTheText) {
  RichTextPage page;
  page.resize(700, 400);
  page.show();
  const QString default_face = page.default_font().family();
  EXPECT_TRUE(
      QFontDatabase::writingSystems(default_face).contains(QFontDatabase::SimplifiedChinese))
      << default_face.toStdString() << " draws Chinese itself";

  const struct {
    rich::RichText text;
    QString face;
  } cases[] = {
      {OneParagraph("楷体的字", "KaiTi"), QStringLiteral("KaiTi")},
      {OneParagraph("默认字体", "", "SimSun"), QStringLiteral("SimSun")},
      // After a document with a default face of its own, one without: the editor's.
      {OneParagraph("没有字体的文字", ""), default_face},
      {OneParagraph("DejaVu", "DejaVu Sans"), QStringLiteral("DejaVu Sans")},
  };
  for (const auto& c : cases) {
    page.Load(c.text, false, true);
    QApplication::processEvents();
    EXPECT_EQ(page.font_box()->currentText(), c.face);
  }
  // Text whose document names no face is drawn in the face the box names, Chinese
  // characters included.
  page.Load(OneParagraph("没有字体的文字 and Latin", ""), false, true);
  QApplication::processEvents();
  EXPECT_EQ(DrawnFaces(page.editor()).join(QLatin1Char(',')).toStdString(),
            default_face.toStdString());

  // The cursor moves into a run of another face: the box follows.
  rich::RichText two = OneParagraph("甲乙", "KaiTi");
  rich::Run other;
  other.text = "丙丁";
  other.format.font = "FangSong";
  two.paragraphs.front().runs.push_back(other);
  page.Load(two, false, true);
  QTextCursor cursor = page.editor()->textCursor();
  cursor.setPosition(3);
  page.editor()->setTextCursor(cursor);
  EXPECT_EQ(page.font_box()->currentText(), QStringLiteral("FangSong"));
}

}  // namespace
}  // namespace mz::gui
