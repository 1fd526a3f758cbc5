// The real main window under a display (Xvfb in the test run): the sample book opens,
// each kind of entry shows in its view, a rich-text edit survives saving and reopening,
// and a browse-mode book offers no editing commands. With MZ_SCREENSHOTS naming a
// folder, a picture of the window is written there for each step.
#include "main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontComboBox>
#include <cmath>
#include <QMimeData>
#include <QPdfView>
#include <QScrollArea>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QStatusBar>
#include <QStyleHints>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/document_kind.h"
#include "storage/book_format.h"
#include "storage/book_header.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "sample_book.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::HasColour;
using testing::WaitFor;

// How many different colours a picture of a widget holds: a view that shows something
// has many, an empty or failed one a few.
int ColourCount(const QImage& image) {
  // Every third pixel is sampled in both directions, so a 300 by 300 grab tests about 10,000
  // pixels; the set keeps each distinct QRgb once, so a flat background counts as a single colour
  // however large it is.
  QSet<QRgb> colours;
  for (int y = 0; y < image.height(); y += 3) {
    for (int x = 0; x < image.width(); x += 3) {
      colours.insert(image.pixel(x, y));
    }
  }
  // QSet::size returns qsizetype; the count is small enough to compare with thresholds such as the
  // 8 used for drawn text.
  return static_cast<int>(colours.size());
}

// Each test gets fresh temporary folders for the working root, the settings and the books, plus
// scripted prompts and file dialogs, so the window's message boxes and file choices are answered
// from a queue instead of by a person.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sample book is only written here, not opened: StartsWithTheEmptyBook sees the window
    // before any book, and every other test calls OpenBookFile itself.
    book_ = books_ / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
    window_ = MakeWindow();
  }

  // Tests that reopen a book assign this result to window_; the new window is built before the
  // assignment releases the old one, and both use the same settings folder, prompts and dialogs.
  std::unique_ptr<MainWindow> MakeWindow() {
    return testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
  }

  // Writes a picture of the window for people to look at, when asked to; the window
  // keeps its test size.
  void Screenshot(const char* name) { EXPECT_GE(testing::Screenshot(*window_, name).width(), 800); }

  // The same grab serves the rich text, picture and PDF checks, so it takes the rich-text page's
  // parent rather than one view, and the colour checks follow whichever view is shown.
  QImage PaneImage() { return window_->rich_text_page()->parentWidget()->grab().toImage(); }

  // Root folder handed to ShowMainWindow for the window's working files.
  testing::TempDir root_;
  // Shared by every window made in one test, which is what lets
  // SizeAndPlaceAreRememberedBetweenStarts see what the first window kept.
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  // One queue serves all windows made through MakeWindow; Script adds an answer for the next
  // prompt.
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  // Declared last, so it is destroyed first, before the folders and scripted prompts and dialogs
  // it refers to.
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, StartsWithTheEmptyBook) {
  // "[*]" is Qt's placeholder for the modified mark: it stays in the title text, and
  // isWindowModified decides whether the mark is drawn.
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("mzbook-无标题[*]"));
  EXPECT_FALSE(window_->isWindowModified());
  EXPECT_EQ(window_->pane(), Pane::kRichText);
  EXPECT_TRUE(window_->rich_text_page()->editor()->toPlainText().startsWith(
      QStringLiteral("欢迎使用mzbook软件")));
  Screenshot("01-empty-book");
}

TEST_F(MainWindowTest, EachEntryShowsInItsView) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(window_->windowTitle(), QStringLiteral("mzbook-sample[*]"));
  // The four entries sit in two top-level items: 前言 (entry 0) holds the web page (1) and the
  // picture (2), and the PDF (3) is the second top-level item.
  EXPECT_EQ(window_->catalogue_tree()->topLevelItemCount(), 2);

  // 0: rich text, in the editor, with its Chinese text.
  EXPECT_EQ(window_->current_index(), 0u);
  EXPECT_EQ(window_->pane(), Pane::kRichText);
  EXPECT_TRUE(window_->rich_text_page()->editor()->toPlainText().contains(
      QStringLiteral("这是一本示例电子书")));
  // Anti-aliased Chinese glyphs give many shades of grey, while an empty white pane yields only
  // one or two colours, so more than 8 means text was drawn.
  EXPECT_GT(ColourCount(PaneImage()), 8) << "Chinese text is drawn";
  Screenshot("02-rich-text");
  // The web engine and the PDF view wait for the first entry that needs them.
  EXPECT_FALSE(window_->document_pane()->has_web_view());
  EXPECT_FALSE(window_->document_pane()->has_pdf_pane());

  // 1: the web page with its picture.
  window_->SelectEntry(1);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  ASSERT_TRUE(WaitFor([&] { return window_->web_view()->title() == QStringLiteral("春晓"); }))
      << window_->web_view()->title().toStdString();
  // One question to the page at a time; its answer may arrive after this test has
  // ended, so it writes into state it shares, never into this function's stack.
  struct Probe {
    bool asking = false;
    bool picture_loaded = false;
  };
  // The JavaScript callback holds its own copy of the shared pointer, so an answer arriving after
  // the test keeps the Probe alive rather than writing into freed memory.
  auto probe = std::make_shared<Probe>();
  ASSERT_TRUE(WaitFor([&] {
    // WaitFor polls this lambda repeatedly; a new question is sent only after the previous answer
    // has cleared asking, so at most one script is pending.
    if (!probe->asking) {
      probe->asking = true;
      // The expression yields false when the page has no image and otherwise the first image's
      // naturalWidth, which stays 0 until the picture has loaded.
      window_->web_view()->page()->runJavaScript(
          QStringLiteral("document.images.length > 0 && document.images[0].naturalWidth"),
          [probe](const QVariant& width) {
            // Only a width of exactly 80 ends the wait; false and 0 both give toInt() == 0, so the
            // loop asks again.
            probe->picture_loaded = width.toInt() == 80;
            probe->asking = false;
          });
    }
    return probe->picture_loaded;
  })) << "the page's picture comes from its files folder";
  // Pending events are delivered before the location bar's text is read.
  QApplication::processEvents();
  EXPECT_TRUE(window_->location_bar()->text().contains(QStringLiteral("前言")));
  Screenshot("03-web-page");

  EXPECT_TRUE(window_->document_pane()->has_web_view());
  EXPECT_FALSE(window_->document_pane()->has_pdf_pane());

  // 2: the picture.
  window_->SelectEntry(2);
  EXPECT_EQ(window_->pane(), Pane::kPicture);
  // The picture view holds the image at its own size, 240 by 180, whatever the pane's size.
  EXPECT_EQ(window_->picture_view()->image().size(), QSize(240, 180));
  EXPECT_TRUE(HasColour(PaneImage(), QColor(135, 206, 235))) << "the sky is drawn";
  Screenshot("04-picture");

  // 3: the PDF.
  window_->SelectEntry(3);
  EXPECT_EQ(window_->pane(), Pane::kPdf);
  // The PDF loads asynchronously; the page count is read only once the document reports Ready.
  ASSERT_TRUE(WaitFor([&] { return window_->pdf_document()->status() == QPdfDocument::Status::Ready; }));
  EXPECT_EQ(window_->pdf_document()->pageCount(), 1);
  // Drawing comes after loading, so the colour check is polled as well.
  EXPECT_TRUE(WaitFor([&] { return HasColour(PaneImage(), QColor(51, 128, 204)); }))
      << "the page's blue box is drawn";
  Screenshot("05-pdf");
}

TEST_F(MainWindowTest, AnEditSurvivesSavingAndReopening) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QTextEdit* editor = window_->rich_text_page()->editor();
  // A cursor made on the document starts at position 0, so the sentence goes in front of the
  // existing text; that is why the reopened text must start with 新加的一句。前言.
  QTextCursor cursor(editor->document());
  cursor.insertText(QStringLiteral("新加的一句。"));
  EXPECT_TRUE(window_->rich_text_page()->text_changed());

  // Leaving the entry asks; Cancel stays on it.
  prompts_.Script(MessageAnswer::kCancel);
  // With Cancel scripted for the leave-entry prompt, the selection is refused and entry 0 stays
  // shown in the editor.
  window_->SelectEntry(2);
  EXPECT_EQ(window_->current_index(), 0u);
  EXPECT_EQ(window_->pane(), Pane::kRichText);

  // Yes answers the question whether to store the edited text before the book is written.
  prompts_.Script(MessageAnswer::kYes);
  ASSERT_TRUE(window_->SaveCommand());
  EXPECT_EQ(window_->workbench().change_state(), ChangeState::kSaved);
  Screenshot("06-edited");

  // A fresh window reads the book from disk, so the check below sees only what was saved.
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_TRUE(window_->rich_text_page()->editor()->toPlainText().startsWith(
      QStringLiteral("新加的一句。前言")));
}

TEST_F(MainWindowTest, TidyingTheShownDocumentJoinsItsLines) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QTextEdit* editor = window_->rich_text_page()->editor();
  // The expected result keeps the break after the heading 第一章 and removes the one after the comma,
  // joining the sentence's two lines.
  editor->setPlainText(QStringLiteral("第一章\n天下大势，\n分久必合。"));
  // Yes answers the tidy command's prompt.
  prompts_.Script(MessageAnswer::kYes);
  window_->command(Command::kTidyDocument)->trigger();
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("第一章\n天下大势，分久必合。"));
  EXPECT_TRUE(window_->rich_text_page()->text_changed());
}

TEST_F(MainWindowTest, BrowseModeBookShowsNoEditingCommands) {
  // The whole file is read; the header is its first kBookHeaderSize bytes, parsed, changed and
  // copied back over those same bytes.
  std::string bytes = *ReadFile(book_);
  BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), kBookHeaderSize));
  // A scripted random source with a fixed seed gives EncodeOpeningMode the same input on every
  // run.
  testing::ScriptedRandom random{3};
  EncodeOpeningMode(header, OpeningMode::kBrowse, random);
  // Order matters: the mode is encoded, the header checksum stamped, the header copied into the
  // bytes and the file written, and only then is the file checksum stamped on the file as written.
  StampHeaderChecksum(header);
  std::copy(header.bytes().begin(), header.bytes().end(), bytes.begin());
  ASSERT_TRUE(WriteFileAtomically(book_, bytes).ok());
  ASSERT_TRUE(StampFileChecksum(book_, 0, header).ok());

  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(window_->workbench().opening_mode(), OpeningMode::kBrowse);
  EXPECT_TRUE(window_->rich_text_page()->editor()->isReadOnly());
  EXPECT_FALSE(window_->rich_text_page()->format_bar()->isVisible());
  // The captions carry their accelerator marks because actions are looked up by their exact text;
  // each must exist and be hidden, not just disabled.
  for (const char* caption :
       {"保存(&S)", "另存(&A)", "文件(&F)", "确认修改文档(&W)", "整理全部文档(&Q)"}) {
    QAction* found = window_->action(QString::fromUtf8(caption));
    ASSERT_NE(found, nullptr) << caption;
    EXPECT_FALSE(found->isVisible()) << caption;
  }
  // Toolbar entries are found by object name, "toolbar:" followed by the caption.
  for (const char* caption : {"新建", "打开", "保存", "另存"}) {
    QAction* found =
        window_->findChild<QAction*>(QStringLiteral("toolbar:") + QString::fromUtf8(caption));
    ASSERT_NE(found, nullptr) << caption;
    EXPECT_FALSE(found->isVisible()) << caption;
  }
  Screenshot("07-browse-mode");
}

TEST_F(MainWindowTest, OfficeDocumentIsConvertedForReading) {
  // The document is added with the command-line tool, becoming entry 4 after the sample's four
  // entries.
  const std::string add = std::string(MZ_MZS_BINARY) + " add '" + book_.string() + "' '" +
                          MZ_GUI_TEST_DATA + "/letter.docx' > /dev/null";
  ASSERT_EQ(std::system(add.c_str()), 0);
  ASSERT_TRUE(window_->OpenBookFile(book_));
  window_->SelectEntry(4);
  EXPECT_EQ(window_->pane(), Pane::kNotice) << "a notice while the converter works";
  // Conversion can take long, so the wait is 120,000 ms; until it finishes the pane is the notice.
  ASSERT_TRUE(WaitFor([&] { return window_->pane() == Pane::kPdf; }, 120000))
      << "converted by LibreOffice (scripts/setup installs it)";
  ASSERT_TRUE(WaitFor([&] { return window_->pdf_document()->status() == QPdfDocument::Status::Ready; }));
  // getAllText(0) is the text of page 0 of the converted PDF.
  EXPECT_TRUE(window_->pdf_document()->getAllText(0).text().contains(QStringLiteral("示例电子书")));
  EXPECT_TRUE(WaitFor([&] { return HasColour(PaneImage(), QColor(0, 0, 0)); })) << "text is drawn";
  Screenshot("08-office-document");
}

// The sample's PDF page is landscape (420 x 300 points). Fitted to the width it is as
// high as the view for one window height or another; there a view that takes its zoom
// from the viewport shows and hides its scroll bar without end, and the window freezes. At the window's first width
// and another, the sweep crosses that height in steps smaller than a scroll bar: the
// event loop stays free, the page is drawn, the window keeps its place and size.
TEST_F(MainWindowTest, PdfEntryLeavesTheWindowResponsiveAndInPlace) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QPdfView* view = window_->pdf_pane()->view();
  // Two window widths give two different critical heights, so the sweep is checked at both.
  for (int width : {1100, 960}) {
    window_->resize(width, 720);
    window_->SelectEntry(3);
    // A predicate that never holds makes WaitFor run the event loop for the whole 100 ms, letting
    // the resize and selection settle.
    WaitFor([] { return false; }, 100);
    // The view height at which the fitted page plus its margins fills the view exactly.
    const int frame = 2 * view->frameWidth();
    // Worked example: view width 800 with a frame width of 1 gives frame 2 and (800 - 2 - 12) *
    // 300 / 420 = 561 in integer division, so filled = 561 + 12 + 2 = 575.
    const int filled = (view->width() - frame - 12) * 300 / 420 + 12 + frame;
    // The window changes height by the gap between the view's height and filled, so at step 0 the
    // view is exactly filled.
    const int window_height = 720 + filled - view->height();
    // Nine heights from 12 below to 12 above, 3 pixels apart, so the sweep lands on or next to the
    // exact height.
    for (int step = -12; step <= 12; step += 3) {
      const QSize size(width, window_height + step);
      const std::string where = std::to_string(size.width()) + "x" + std::to_string(size.height());
      // Entry 0 is shown during the resize, so each height shows the PDF entry anew.
      window_->SelectEntry(0);
      window_->resize(size);
      WaitFor([] { return false; }, 60);
      const QRect before = window_->geometry();
      const WId native = window_->winId();
      const testing::EventLoopWatchdog watchdog("PDF entry at " + where, 30);
      window_->SelectEntry(3);
      ASSERT_EQ(window_->pane(), Pane::kPdf);
      // A timer delay under 200 shows the event loop still serves timers promptly after the PDF is
      // selected.
      EXPECT_LT(testing::TimerDelay(), 200) << where;
      EXPECT_TRUE(WaitFor([&] { return HasColour(PaneImage(), QColor(51, 128, 204)); }, 5000))
          << "the page is drawn at " << where;
      EXPECT_EQ(window_->geometry(), before) << "the window keeps its place and size at " << where;
      // An unchanged winId means the native window was not destroyed and created again.
      EXPECT_EQ(window_->winId(), native) << "the window is not made again at " << where;
    }
  }
  // The page bar's count label names the page total: the sample PDF has one page.
  EXPECT_EQ(window_->pdf_pane()->findChild<QLabel*>(QStringLiteral("pageCount"))->text(),
            QStringLiteral("/ 1"));
  window_->resize(1100, 720);
  WaitFor([&] { return HasColour(PaneImage(), QColor(51, 128, 204)); }, 5000);
  Screenshot("11-pdf-with-page-bar");
}

TEST_F(MainWindowTest, PictureIsShownWholeWithItsZoomNamed) {
  // 2400 by 1600 in one flat colour is larger than the pane, so it must be scaled down, and the
  // flat colour makes the HasColour check below unambiguous.
  QImage large(2400, 1600, QImage::Format_RGB32);
  large.fill(QColor(200, 120, 40));
  const fs::path file = books_.path() / "large.png";
  ASSERT_TRUE(large.save(QString::fromStdString(file.string())));
  const std::string add =
      std::string(MZ_MZS_BINARY) + " add '" + book_.string() + "' '" + file.string() + "' > /dev/null";
  ASSERT_EQ(std::system(add.c_str()), 0);
  ASSERT_TRUE(window_->OpenBookFile(book_));

  // The sample picture fits: its own size.
  window_->SelectEntry(2);
  PictureView* view = window_->picture_view();
  WaitFor([] { return false; }, 100);
  // The 240 by 180 sample fits the pane, so it is shown at zoom 1 and its own size.
  EXPECT_DOUBLE_EQ(view->zoom(), 1.0);
  EXPECT_EQ(view->shown_size(), QSize(240, 180));
  EXPECT_EQ(view->zoom_box()->currentText(), QStringLiteral("100%"));
  Screenshot("12-picture-at-full-size");

  // The large one is made as small as the pane.
  window_->SelectEntry(4);
  WaitFor([] { return false; }, 100);
  // The room is the scroll area's viewport, the space the fitted picture has to stay inside.
  const QSize room = view->findChild<QScrollArea*>()->viewport()->size();
  const QSize shown = view->shown_size();
  EXPECT_LT(view->zoom(), 1.0);
  EXPECT_LE(shown.width(), room.width());
  EXPECT_LE(shown.height(), room.height());
  // Fitted means at least one side within a pixel of the room: in an 800 by 500 room the height
  // ratio 500 / 1600 = 0.3125 is the smaller, so the picture shows at 750 by 500 and the height
  // fills.
  EXPECT_TRUE(shown.width() >= room.width() - 1 || shown.height() >= room.height() - 1)
      << shown.width() << "x" << shown.height() << " in " << room.width() << "x" << room.height();
  // The box shows the rounded percentage: a zoom of 0.3125 gives 31.25, lround makes 31, shown as
  // "31%".
  EXPECT_EQ(view->zoom_box()->currentText(),
            QStringLiteral("%1%").arg(std::lround(view->zoom() * 100)));
  EXPECT_TRUE(HasColour(PaneImage(), QColor(200, 120, 40)));
  Screenshot("13-large-picture-fitted");
}

TEST_F(MainWindowTest, FontBoxNamesTheFaceOfTheShownText) {
  // The welcome text names no face: the editor's own, which draws Chinese itself.
  RichTextPage* page = window_->rich_text_page();
  // The face box names the editor's default family, not a fixed face such as DejaVu Sans.
  EXPECT_EQ(page->font_box()->currentText(), page->default_font().family());
  EXPECT_NE(page->font_box()->currentText(), QStringLiteral("DejaVu Sans"));

  // The sample's text is set in the face its document names.
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(page->font_box()->currentText(), QStringLiteral("SimSun"));
}

// Drops what is being dragged at `position` of the tree, as a mouse would: the drag
// enters the tree first, then drops.
void DropAt(CatalogueView* tree, const QPoint& position) {
  // The dragged data describes the tree's current item, so callers select the entry to drag before
  // dropping; the unique_ptr owns the QMimeData because the events only point to it.
  std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
  QDragEnterEvent enter(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &enter);
  QDropEvent drop(position, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(tree->viewport(), &drop);
  // Work queued by the drop runs before the caller inspects the catalogue and tree.
  QApplication::processEvents();
}

// Where the label of `item` lies in the tree's viewport.
QPoint LabelOf(CatalogueView* tree, QTreeWidgetItem* item) {
  const QRect row = tree->visualItemRect(item);
  // Going an icon width plus 20 pixels in from the row's left edge, at its vertical centre, lands
  // on the label text, well away from the row's top and bottom edges.
  return QPoint(row.left() + tree->iconSize().width() + 20, row.center().y());
}

TEST_F(MainWindowTest, DraggingAnEntryOntoAnotherMakesItsLastChild) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  CatalogueView* tree = window_->catalogue_tree();
  const Catalogue& catalogue = window_->workbench().catalogue();
  const NodeHandle pdf = catalogue.NodeAtIndex(3);
  const NodeHandle picture = catalogue.NodeAtIndex(2);
  window_->SelectEntry(3);
  tree->topLevelItem(0)->setExpanded(true);  // as the reader opens it to reach the target
  QTreeWidgetItem* target = tree->topLevelItem(0)->child(1);
  // Entry 2, the picture, is the second child of 前言 and is the drop target.
  ASSERT_EQ(CatalogueView::HandleOf(target), picture);

  DropAt(tree, LabelOf(tree, target));
  EXPECT_EQ(catalogue.Parent(pdf), picture);
  EXPECT_EQ(window_->current_index(), 3u) << "the dragged entry stays shown";
  // The tree is filled anew after the move: the picture is still 前言's second child and the PDF,
  // named 示例, is now its first child.
  ASSERT_NE(tree->topLevelItem(0)->child(1), nullptr);
  ASSERT_NE(tree->topLevelItem(0)->child(1)->child(0), nullptr);
  EXPECT_EQ(tree->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("示例"));
  Screenshot("09-after-drag-and-drop");

  // Dropping an entry onto its own sub-entry is refused.
  window_->SelectEntry(2);
  // The picture, now the PDF's parent, is dragged onto the PDF; the parent link must stay as it
  // was.
  DropAt(tree, LabelOf(tree, tree->topLevelItem(0)->child(1)->child(0)));
  EXPECT_EQ(catalogue.Parent(pdf), picture);

  // Every prompt the save raises that has no scripted answer gets No.
  prompts_.SetFallback(MessageAnswer::kNo);
  ASSERT_TRUE(window_->SaveCommand());
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(book_));
  const Catalogue& reopened = window_->workbench().catalogue();
  // Handles belong to one window's catalogue, so the reopened book is checked by names: entry 3's
  // parent is named like entry 2.
  EXPECT_EQ(reopened.name(reopened.Parent(reopened.NodeAtIndex(3))), reopened.name(reopened.NodeAtIndex(2)));
}

TEST_F(MainWindowTest, EntriesMarkedToExpandOpenExpandedAndEditsKeepWhatIsOpen) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_FALSE(window_->catalogue_tree()->topLevelItem(0)->isExpanded())
      << "no entry of the sample book is marked to expand";

  // The window is replaced before the tool writes the expand mark into entry 0, and the book is
  // opened again so the mark is read from the file.
  window_ = MakeWindow();
  const std::string mark =
      std::string(MZ_MZS_BINARY) + " set '" + book_.string() + "' 0 expand=1 > /dev/null";
  ASSERT_EQ(std::system(mark.c_str()), 0);
  ASSERT_TRUE(window_->OpenBookFile(book_));
  CatalogueView* tree = window_->catalogue_tree();
  QTreeWidgetItem* marked = tree->topLevelItem(0);
  ASSERT_EQ(marked->text(0), QStringLiteral("前言"));
  EXPECT_TRUE(marked->isExpanded());

  // A catalogue command fills the tree anew; what the reader opened or closed stays so.
  marked->setExpanded(false);
  window_->SelectEntry(3);
  // Moving the PDF up puts it before 前言, which becomes top-level item 1; the tree is rebuilt, and
  // 前言 must stay closed as the reader left it.
  window_->command(Command::kMoveUp)->trigger();
  ASSERT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("前言"));
  EXPECT_FALSE(tree->topLevelItem(1)->isExpanded());
  tree->topLevelItem(1)->setExpanded(true);
  // Moving down restores the first order, and the state the reader set after the rebuild, open,
  // must survive this rebuild too.
  window_->command(Command::kMoveDown)->trigger();
  ASSERT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("前言"));
  EXPECT_TRUE(tree->topLevelItem(0)->isExpanded());
}

TEST_F(MainWindowTest, RenamingInPlaceRenamesTheEntry) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  QTreeWidgetItem* item = window_->catalogue_tree()->topLevelItem(1);
  // Editing the item's text directly is the same change the in-place editor makes; the catalogue
  // stores the name in GBK.
  item->setText(0, QStringLiteral("样本PDF"));
  QApplication::processEvents();
  const Catalogue& catalogue = window_->workbench().catalogue();
  EXPECT_EQ(catalogue.name(catalogue.NodeAtIndex(3)), *gbk::FromUtf8("样本PDF"));
  EXPECT_TRUE(window_->workbench().changed());
}

TEST_F(MainWindowTest, OpenPasswordIsAskedInItsDialog) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  // The open password goes from empty to "abc", with "abc" given twice as new and confirmed.
  ASSERT_TRUE(window_->workbench().ChangeBookPassword(BookPassword::kOpen, "", "abc", "abc").ok());

  // A window with real message boxes: the password prompt is answered as a person would.
  std::unique_ptr<MainWindow> real =
      testing::ShowMainWindow(root_.path(), WindowSetup{SettingsFolder(settings_.path()), "real"});
  // This window has no scripted prompts, so opening the book shows the real password dialog.
  ASSERT_NE(real, nullptr);
  bool answered = false;
  // The timer fires while OpenBookFile runs the modal dialog's own event loop; `answered` is
  // captured by reference and stays valid because OpenBookFile returns before this scope ends.
  // ASSERT_NE inside the lambda returns only from the lambda.
  QTimer::singleShot(200, [&] {
    auto* prompt = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(prompt, nullptr);
    // Any other modal window is rejected and recorded as a failure naming its label text, so the
    // test does not hang on it.
    if (prompt->objectName() != QStringLiteral("passwordPrompt")) {
      ADD_FAILURE() << "another window: " << prompt->findChild<QLabel*>()->text().toStdString();
      prompt->reject();
      return;
    }
    prompt->findChild<QLineEdit*>()->setText(QStringLiteral("abc"));
    testing::Screenshot(*prompt, "10-password-prompt");
    static_cast<QDialog*>(prompt)->accept();
    answered = true;
  });
  EXPECT_TRUE(real->OpenBookFile(book_));
  EXPECT_TRUE(answered);
  // After the password is accepted all four sample entries are visible.
  EXPECT_EQ(real->workbench().catalogue().visible_count(), 4u);
}

// Types `text` into `widget` as a keyboard would, one key press per character.
void Type(QWidget* widget, const QString& text) {
  // Focus is set first so the editor accepts the typed keys as a user's.
  widget->setFocus();
  for (const QChar character : text) {
    // The key code is 0 and the character travels as the event's text, so any character, Chinese
    // included, can be typed without a key code.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(widget, &release);
  }
  QApplication::processEvents();
}

TEST_F(MainWindowTest, ANewEntryIsWrittenInTheEditorAndKeepsItsText) {
  // A new book's first entry, added with the catalogue bar's first button.
  window_->NewBookCommand();
  QAction* add = window_->command(Command::kAddEntry);
  add->trigger();
  // One visible entry: the new book starts with none, and the add command made this one.
  ASSERT_EQ(window_->workbench().catalogue().visible_count(), 1u);
  EXPECT_EQ(window_->pane(), Pane::kRichText) << "an entry without a document is written here";
  QTextEdit* editor = window_->rich_text_page()->editor();
  EXPECT_FALSE(editor->isReadOnly());
  Type(editor, QStringLiteral("第一行文字"));
  EXPECT_EQ(editor->toPlainText(), QStringLiteral("第一行文字"));
  Screenshot("11-new-entry-typed");

  const fs::path saved = books_ / "new.mzs";
  // A new book has no file yet, so saving asks for a place; the scripted dialog answers with
  // new.mzs.
  dialogs_.Script(saved);
  prompts_.Script(MessageAnswer::kYes);  // store the entry's text
  ASSERT_TRUE(window_->SaveCommand());

  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(saved));
  const Catalogue& catalogue = window_->workbench().catalogue();
  EXPECT_EQ(catalogue.RecordAtIndex(0)->document_kind(), DocumentKind::kRichText);
  EXPECT_EQ(window_->pane(), Pane::kRichText);
  EXPECT_EQ(window_->rich_text_page()->editor()->toPlainText(), QStringLiteral("第一行文字"));
}

TEST_F(MainWindowTest, TitleMarksUnsavedWorkAndSavingSaysWhen) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_FALSE(window_->isWindowModified());

  // An edit still only in the editor already marks the window modified.
  Type(window_->rich_text_page()->editor(), QStringLiteral("改"));
  EXPECT_TRUE(window_->isWindowModified()) << "an edit not yet stored counts";
  prompts_.Script(MessageAnswer::kYes);
  ASSERT_TRUE(window_->SaveCommand());
  EXPECT_FALSE(window_->isWindowModified());
  // The status message starts with "已保存 " followed by when it was saved.
  EXPECT_TRUE(window_->statusBar()->currentMessage().startsWith(QStringLiteral("已保存 ")))
      << window_->statusBar()->currentMessage().toStdString();
  Screenshot("12-saved-message");

  // A catalogue command marks the book changed too.
  window_->catalogue_tree()->topLevelItem(1)->setText(0, QStringLiteral("新名字"));
  QApplication::processEvents();
  EXPECT_TRUE(window_->isWindowModified());
}

TEST_F(MainWindowTest, ChangingAPasswordAsksBeforeSavingOtherChanges) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  Workbench& workbench = window_->workbench();
  // The lossy conversion still gives a GBK name to compare with the one read back after reopening.
  const std::string renamed = gbk::FromUtf8Lossy("改过的名字");
  workbench.catalogue().set_name(workbench.catalogue().NodeAtIndex(3), renamed);
  workbench.MarkChanged();
  const std::string before = *ReadFile(book_);

  // Any password dialog that opens is cancelled and counted.
  int dialogs = 0;
  // Every 100 ms the timer rejects any modal dialog that is open and counts it, so a password
  // dialog can never block the test.
  QTimer closer;
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      ++dialogs;
      dialog->reject();
    }
  });
  closer.start(100);

  // Both No and Cancel to the save question must leave the file untouched and skip the password
  // dialog.
  for (MessageAnswer answer : {MessageAnswer::kNo, MessageAnswer::kCancel}) {
    prompts_.Script(answer);
    window_->command(Command::kOpenPassword)->trigger();
    ASSERT_FALSE(prompts_.texts().empty());
    EXPECT_EQ(prompts_.texts().back(), kPasswordNeedsSaveQuestion);
    EXPECT_EQ(dialogs, 0) << "no password is asked";
    EXPECT_EQ(*ReadFile(book_), before) << "nothing saved";
    EXPECT_TRUE(workbench.changed());
  }

  // With Yes the book is saved first and the password dialog then appears, which the timer
  // rejects; the save alone clears the changed state and keeps the rename.
  prompts_.Script(MessageAnswer::kYes);
  window_->command(Command::kOpenPassword)->trigger();
  EXPECT_EQ(dialogs, 1) << "the password dialog comes after the save";
  EXPECT_FALSE(workbench.changed());
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(book_));
  const Catalogue& reopened = window_->workbench().catalogue();
  EXPECT_EQ(reopened.name(reopened.NodeAtIndex(3)), renamed);
}

TEST_F(MainWindowTest, ARecentFileAsksToSaveChangesFirst) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  window_->workbench().MarkChanged();
  QMenu* recent = nullptr;
  // The recent-files menu is found by its title among all child menus.
  for (QMenu* menu : window_->findChildren<QMenu*>()) {
    if (menu->title() == QStringLiteral("重新打开(&R)")) {
      recent = menu;
    }
  }
  ASSERT_NE(recent, nullptr);
  ASSERT_FALSE(recent->actions().isEmpty());
  // Cancel answers the save-changes question, so the recent book is not opened.
  prompts_.Script(MessageAnswer::kCancel);
  recent->actions().first()->trigger();
  ASSERT_FALSE(prompts_.texts().empty());
  EXPECT_EQ(prompts_.texts().back(), kSaveChangesQuestion);
  EXPECT_TRUE(window_->workbench().changed()) << "Cancel keeps the book as it is";
}

TEST_F(MainWindowTest, EveryMenuHasItsOwnAcceleratorLetter) {
  QSet<QChar> letters;
  for (QAction* menu : window_->menuBar()->actions()) {
    const QString title = menu->text();
    // The accelerator letter follows the first '&'; the title must contain one and it must not be
    // the last character.
    const qsizetype amp = title.indexOf(QLatin1Char('&'));
    ASSERT_GE(amp, 0) << title.toStdString();
    ASSERT_LT(amp + 1, title.size()) << title.toStdString();
    // Letters are uppercased before comparing, so 'd' and 'D' count as the same letter.
    const QChar letter = title.at(amp + 1).toUpper();
    EXPECT_FALSE(letters.contains(letter)) << title.toStdString();
    letters.insert(letter);
  }
  EXPECT_TRUE(letters.contains(QLatin1Char('D'))) << "文档(&D)";
}

TEST_F(MainWindowTest, OneActionServesMenuToolbarAndContextMenu) {
  QAction* save = window_->command(Command::kSaveBook);
  // The toolbar's save entry is a QWidgetAction whose tool button uses the save command as its
  // default action.
  auto* place =
      qobject_cast<QWidgetAction*>(window_->findChild<QAction*>(QStringLiteral("toolbar:保存")));
  ASSERT_NE(place, nullptr);
  auto* button = qobject_cast<QToolButton*>(place->defaultWidget());
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->defaultAction(), save);
  EXPECT_EQ(window_->action(QStringLiteral("保存(&S)")), save) << "the menu's item";

  QAction* add = window_->command(Command::kAddEntry);
  int places = 0;
  // Only menus and toolbars are counted among the objects the action is attached to.
  for (QObject* holder : add->associatedObjects()) {
    places += qobject_cast<QMenu*>(holder) != nullptr || qobject_cast<QToolBar*>(holder) != nullptr;
  }
  EXPECT_EQ(places, 2) << "the catalogue bar and the context menu";
}

TEST_F(MainWindowTest, BackAndForwardWalkTheHistoryRing) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  window_->SelectEntry(1);
  window_->SelectEntry(3);
  const HistoryRing& ring = window_->workbench().marks().history();
  // Opening records entry 0, and the two selections add entries 1 and 3, so three slots are used.
  EXPECT_EQ(ring.high_water, 3) << "the first entry at open, then two selections";

  QAction* back = window_->command(Command::kBack);
  QAction* forward = window_->command(Command::kForward);
  // Reading the table: back from 3 shows 1 and then 0; the next back meets slot 0, which names no
  // entry, so 0 stays shown; one more wraps round to 3. Forward then meets slot 0 again and keeps
  // 3 before walking to 0 and 1.
  const struct {
    QAction* step;
    size_t shown;
  } steps[] = {{back, 1},
               {back, 0},
               {back, 0} /* slot 0 names no entry */,
               {back, 3},
               {forward, 3} /* slot 0 again */,
               {forward, 0},
               {forward, 1}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].step->trigger();
    EXPECT_EQ(window_->current_index(), steps[i].shown) << "step " << i;
    // The tree's current item must follow every step, not only the shown entry.
    EXPECT_EQ(CatalogueView::HandleOf(window_->catalogue_tree()->currentItem()),
              window_->workbench().catalogue().NodeAtIndex(steps[i].shown))
        << "step " << i;
  }
  EXPECT_EQ(ring.high_water, 3) << "back and forward record nothing";
}

TEST_F(MainWindowTest, ASlowSecondClickRenamesWithTheNameFilledIn) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  CatalogueView* tree = window_->catalogue_tree();
  QTreeWidgetItem* item = tree->topLevelItem(1);
  window_->SelectEntry(3);
  ASSERT_EQ(tree->currentItem(), item);
  const QPoint label = LabelOf(tree, item);
  // One press and release on the already current item's label is the slow second click, with no
  // double click.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    // As with a real mouse, the press reports the left button held and the release no button.
    QMouseEvent click(type, label, tree->viewport()->mapToGlobal(label), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &click);
  }
  QLineEdit* editor = nullptr;
  // Editing starts only after the double-click interval has passed, so the wait is 3 seconds plus
  // that interval.
  ASSERT_TRUE(WaitFor(
      [&] {
        editor = tree->viewport()->findChild<QLineEdit*>();
        return editor != nullptr && editor->isVisible();
      },
      3000 + QApplication::styleHints()->mouseDoubleClickInterval()));
  EXPECT_EQ(editor->text(), item->text(0));
  EXPECT_EQ(editor->selectedText(), item->text(0));
  // The line editor must be at least as tall as its own size hint.
  EXPECT_GE(editor->height(), editor->sizeHint().height()) << "tall enough to show the name";
  Screenshot("13-rename-in-place");
  // Escape ends the edit without storing, so the name stays 示例.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(editor, &escape);
  QApplication::processEvents();
  EXPECT_EQ(item->text(0), QStringLiteral("示例"));
}

TEST_F(MainWindowTest, SizeAndPlaceAreRememberedBetweenStarts) {
  EXPECT_FALSE(window_->placement_restored()) << "the first start has nothing kept";
  window_->resize(900, 600);
  ASSERT_TRUE(WaitFor([&] { return window_->size() == QSize(900, 600); }));
  // The window is closed and released before the next one is made, so its size is kept in the
  // settings folder before the new window reads it.
  window_->close();
  window_.reset();

  // A new working folder in the same root, for a window built directly rather than through
  // MakeWindow.
  Result<WorkingFolder> working = WorkingFolder::Create(root_.path(), LocalTime::Now());
  ASSERT_TRUE(working.ok());
  // Same settings folder under a different instance name, with the fixture's scripted prompts and
  // dialogs.
  WindowSetup setup{SettingsFolder(settings_.path()), "again"};
  setup.prompts = &prompts_;
  setup.dialogs = &dialogs_;
  MainWindow again(std::move(*working), setup);
  again.show();
  ASSERT_TRUE(WaitFor([&] { return again.isVisible(); }));
  EXPECT_EQ(again.size(), QSize(900, 600));
  // Start-up maximises an empty book only when nothing was kept.
  EXPECT_TRUE(again.placement_restored());
}

TEST(ToolbarButtonWidthTest, FollowsTheCaptionLength) {
  // With 30 passed as the second argument and a 16-pixel icon, captions of 2 and 4 bytes give 30
  // and 8 bytes give 54; a 40-pixel icon makes a 4-byte caption 42.
  const struct {
    size_t bytes;
    int icon;
    int width;
  } cases[] = {{4, 16, 30}, {8, 16, 54}, {2, 16, 30}, {4, 40, 42}};
  for (const auto& c : cases) {
    EXPECT_EQ(ToolbarButtonWidth(c.bytes, 30, c.icon), c.width) << c.bytes;
  }
}

// The attachment panel under the document pane follows the shown entry; a page
// among the attachments opens in the pane; the attachments are saved with the book.
TEST_F(MainWindowTest, AttachmentsFollowTheShownEntry) {
  ASSERT_TRUE(window_->OpenBookFile(book_));
  AttachmentPanel* panel = window_->attachment_panel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  EXPECT_EQ(panel->list()->count(), 0);
  const fs::path page = books_ / "附件页.htm";
  // The attached page is a separate file with its own title, so opening it can be checked by the
  // web view's title.
  ASSERT_TRUE(WriteFileAtomically(page, "<html><head><title>附件页</title></head>"
                                        "<body>attached page</body></html>")
                  .ok());
  // Imported attachments belong to the entry shown, entry 0; entry 2's panel is empty, and
  // returning to entry 0 shows the file again by its file name.
  panel->Import({page});
  ASSERT_EQ(panel->list()->count(), 1);
  window_->SelectEntry(2);
  EXPECT_EQ(panel->list()->count(), 0);
  window_->SelectEntry(0);
  ASSERT_EQ(panel->list()->count(), 1);
  EXPECT_EQ(panel->list()->item(0)->text(), QStringLiteral("附件页.htm"));

  // Opening the attachment shows it in the web pane, with the page's own title.
  panel->Open(0);
  EXPECT_EQ(window_->pane(), Pane::kWeb);
  ASSERT_TRUE(WaitFor([&] { return window_->web_view()->title() == QStringLiteral("附件页"); }))
      << window_->web_view()->title().toStdString();
  Screenshot("14-attachment-opened");

  ASSERT_TRUE(window_->SaveCommand());
  // A new window reads the saved book, so the attachment count comes from the file.
  window_ = MakeWindow();
  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(window_->attachment_panel()->list()->count(), 1);
}

}  // namespace
}  // namespace mz::gui
