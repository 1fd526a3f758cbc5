// The browse content window in the real window (Xvfb): a picture marked to open in a
// new window opens there instead of the document pane, its strip resizes the picture,
// and "在原窗口中打开图片" takes the mark off and shows the picture in the main window.
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTextEdit>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <filesystem>
#include <memory>
#include <string>

#include "app/browse_window_rules.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

// The book is built with the command-line tool: new, then add the text file and the picture, in
// that order. Entry 0 is 说明.txt and entry 1 is the picture.
class BrowseContentWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = books_ / "src";
    fs::create_directories(src);
    // A 200 by 100 picture: enlarging it later is expected to give 240 by 120, both sides times
    // 1.2.
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(QColor(30, 160, 60));
    ASSERT_TRUE(picture.save(QString::fromStdString((src / "草地.jpg").string())));
    testing::WriteFileBytes(src / "说明.txt", "readme");
    book_ = books_ / "pictures.mzs";
    // Each path is wrapped in single quotes for the shell. set -e makes a failed new end the
    // script, so std::system returns nonzero.
    const std::string mzs = std::string("'") + MZ_MZS_BINARY + "' ";
    const std::string b = " '" + book_.string() + "' ";
    const std::string command = "set -e; " + mzs + "new" + b + "; " + mzs + "add" + b + "'" +
                                (src / "说明.txt").string() + "' '" + (src / "草地.jpg").string() +
                                "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(book_));
  }

  // The script runs in the isolated user world, so the page's own scripts cannot interfere. The
  // answer comes back through a callback, and WaitFor processes events until it arrives; if it
  // never does, an empty QVariant is returned and the expectation fails.
  QVariant Script(QWebEngineView* view, const char* script) {
    QVariant answer;
    bool answered = false;
    view->page()->runJavaScript(QString::fromUtf8(script), QWebEngineScript::UserWorld,
                                [&](const QVariant& value) {
                                  answer = value;
                                  answered = true;
                                });
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return answer;
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(BrowseContentWindowTest, MarkedPictureOpensInTheBrowseWindowAndCanGoBack) {
  Catalogue& catalogue = window_->workbench().catalogue();
  const NodeHandle picture = catalogue.NodeAtIndex(1);
  ASSERT_EQ(catalogue.record(picture).document_kind(), DocumentKind::kJpegPicture);
  // The mark on the link pos is what sends a picture to the browse window instead of the document
  // pane.
  catalogue.mutable_record(picture).set_link_pos(EntryRecord::kLinkPosMark);

  // Selecting entry 1 opens the browse window, but the main window's current index stays 0.
  window_->SelectEntry(1);
  BrowseContentWindow* browse = window_->browse_window();
  ASSERT_NE(browse, nullptr);
  EXPECT_TRUE(browse->isVisible());
  EXPECT_EQ(browse->windowTitle(), QStringLiteral("浏览内容"));
  EXPECT_EQ(window_->current_index(), std::optional<size_t>(0))
      << "the main window keeps its entry";
  // The picture is shown in the web view. The strip only appears once the page is up, so its
  // visibility is polled.
  ASSERT_TRUE(browse->web_in_front());
  ASSERT_TRUE(WaitFor([&] { return browse->picture_strip()->isVisible(); }));
  // The width attribute changes after the page script runs, so it is polled until it reads 240;
  // the height is then checked once.
  browse->ResizePictureCommand(PictureSizing::kEnlarge);
  ASSERT_TRUE(WaitFor([&] {
    return Script(browse->web_view(), "document.images[0].getAttribute('width')").toString() ==
           QStringLiteral("240");
  }));
  EXPECT_EQ(Script(browse->web_view(), "document.images[0].getAttribute('height')").toString(),
            QStringLiteral("120"));
  testing::Screenshot(*browse, "browse-window-01-picture");

  // QPointer is used because the click may delete the window. After the click the mark is off, the
  // book is changed, and the main window moves to entry 1.
  ASSERT_TRUE(browse->main_window_button()->isVisible());
  const QPointer<BrowseContentWindow> watching(browse);
  browse->main_window_button()->click();
  EXPECT_FALSE(catalogue.record(picture).link_pos_is_mark());
  EXPECT_TRUE(window_->workbench().changed());
  ASSERT_TRUE(WaitFor([&] { return window_->current_index() == std::optional<size_t>(1); }));
  EXPECT_TRUE(watching == nullptr || !watching->isVisible()) << "closed";
}

// The rich text view's context menu: find down without case from where the last
// match ended, "查找结束!" at the end and a fresh start after it; print onto a PDF
// printer (read back with pdftotext); word wrap toggled.
TEST_F(BrowseContentWindowTest, RichTextFindsDownwardsAndPrints) {
  // Closes (and frees) itself should it stop being the active window.
  QPointer<BrowseContentWindow> browse =
      new BrowseContentWindow(window_.get(), window_->workbench(), prompts_);
  // The display is built by hand: three one-run paragraphs shown in the rich text viewer with word
  // wrap on.
  EntryDisplay display;
  display.viewer = Viewer::kRichText;
  rich::RichText text;
  for (const char* line : {"Moon over the river", "the moon rises", "风吹草低见牛羊"}) {
    text.paragraphs.push_back(rich::Paragraph{{}, {rich::Run{line, {}, {}, {}}}});
  }
  display.text = text;
  display.word_wrap = true;
  // Rich text goes to the text view, so the web view is not in front.
  ASSERT_TRUE(browse->Show(window_->workbench().catalogue().NodeAtIndex(0), display, false));
  ASSERT_FALSE(browse->web_in_front());

  // The menu order matters: the word wrap toggle is taken later as the last action.
  QStringList captions;
  for (QAction* action : browse->text_menu()->actions()) {
    captions << action->text();
  }
  EXPECT_EQ(captions, (QStringList{QStringLiteral("打印(&P)"), QStringLiteral("查找(&F)"),
                                   QStringLiteral("复制(&C)"), QStringLiteral("全选(&A)"),
                                   QStringLiteral("自动换行")}));

  QTextEdit* editor = browse->text_view()->editor();
  browse->OpenFind();
  EXPECT_TRUE(browse->find_box()->isVisible());
  // Positions count one character between paragraphs. "Moon over the river" covers 0 to 18, and
  // "the moon rises" starts at 20, so its "moon" is at 24. After that nothing is found, the
  // message is shown, and the next search starts again at 0 and matches "Moon" regardless of case.
  // The third paragraph starts at 35, so 草 is at 37.
  const struct {
    const char* find;
    int start;  // -1: nothing more found
  } kSteps[] = {{"moon", 0}, {"moon", 24}, {"moon", -1}, {"moon", 0}, {"草", 37}, {"absent", -1}};
  for (const auto& step : kSteps) {
    // The count before each search checks that a failed search adds exactly one message and leaves
    // nothing selected.
    const size_t told = prompts_.texts().size();
    const bool found = browse->FindNext(QString::fromUtf8(step.find));
    EXPECT_EQ(found, step.start >= 0) << step.find << " " << step.start;
    if (found) {
      EXPECT_EQ(editor->textCursor().selectionStart(), step.start) << step.find;
      EXPECT_EQ(editor->textCursor().selectedText().toLower(),
                QString::fromUtf8(step.find).toLower());
      if (step.start == 24) {
        browse->find_field()->setText(QString::fromUtf8(step.find));
        testing::Screenshot(*browse, "browse-02-find");
      }
    } else {
      ASSERT_EQ(prompts_.texts().size(), told + 1);
      EXPECT_EQ(prompts_.texts().back(), kFindFinishedMessage);
      EXPECT_FALSE(editor->textCursor().hasSelection());
    }
  }
  // The window closes and frees itself if it stops being active, so the pointer is checked before
  // further use.
  ASSERT_TRUE(browse);

  // The find box starts from the selection's first 20 characters.
  QTextCursor cursor(editor->document());
  // Characters 0 to 19 make the 19-character first line, fewer than 20, so the whole selection
  // lands in the find field.
  cursor.setPosition(0);
  cursor.setPosition(19, QTextCursor::KeepAnchor);
  editor->setTextCursor(cursor);
  browse->OpenFind();
  EXPECT_EQ(browse->find_field()->text(), QStringLiteral("Moon over the river"));

  testing::TempDir out;
  const QString pdf = QString::fromStdString((out.path() / "printed.pdf").string());
  // Printing goes to a PDF file. pdftotext with "-" writes the text to standard output, which is
  // searched for the second line.
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  browse->Print(printer);
  QProcess text_of_pdf;
  text_of_pdf.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text_of_pdf.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text_of_pdf.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("the moon rises"))) << printed.toStdString();

  ASSERT_TRUE(browse);
  // The last menu action toggles wrapping: once turns it off, a second time turns it back on.
  QAction* wrap = browse->text_menu()->actions().back();
  wrap->trigger();
  EXPECT_EQ(editor->lineWrapMode(), QTextEdit::NoWrap);
  wrap->trigger();
  EXPECT_NE(editor->lineWrapMode(), QTextEdit::NoWrap);
  browse->close();
}

}  // namespace
}  // namespace mz::gui
