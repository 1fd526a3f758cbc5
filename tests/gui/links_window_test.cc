// In-book links in the real window (Xvfb): a page's "ml-" link and a rich-text entry
// link show their target with the keyword highlighted, back returns, and annotation
// links (in a page and in rich text) show their annotation. With MZ_SCREENSHOTS naming
// a folder, a picture of each step is written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextCursor>
#include <QWebEngineFindTextResult>
#include <QWebEnginePage>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/gbk.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

void WriteGbk(const fs::path& file, std::string_view utf8) {
  testing::WriteFileBytes(file, *gbk::FromUtf8(utf8));
}

// The book: 0 第一章 (rich text: "请看第四章。" and the annotation word "洪水"),
// 1 第二章 (a page linking to 第三章 with a keyword, and to the annotation), 2 第三章
// (a page), 3 第四章 (rich text). The book's annotation 洪水 reads "长江发大水".
class LinksWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = books_ / "src";
    fs::create_directories(src);
    // The annotation colour (2, 3, 253) is colour 1.
    WriteGbk(src / "第一章.rtf",
             "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0 SimSun;}}{\\colortbl;"
             "\\red2\\green3\\blue253;}\n\\f0 " +
                 RtfText("请看第四章。") + " \\cf1 " + RtfText("洪水") + "\\cf0 \\par}");
    WriteGbk(src / "第二章.htm",
             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gb2312\"><title>第二章</title></head><body><p>"
             "<a id=\"go\" href=\"http://ml-第三章##明月\">去第三章</a></p><p>"
             "<a id=\"note\" href=\"http://zs-洪水\">洪水</a></p></body></html>");
    WriteGbk(src / "第三章.htm",
             "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; "
             "charset=gb2312\"><title>第三章</title></head><body><p>床前明月光，疑是地上霜。"
             "</p></body></html>");
    WriteGbk(src / "第四章.rtf",
             "{\\rtf1\\ansi\\ansicpg936\\f0 " + RtfText("长江发大水了。") + "\\par}");
    book_ = books_ / "links.mzs";
    const std::string mzs = std::string("'") + MZ_MZS_BINARY + "' ";
    const std::string b = " '" + book_.string() + "' ";
    const std::string s = "'" + src.string() + "/";
    const std::string command = "set -e; " + mzs + "new" + b + "; " + mzs + "add" + b + s +
                                "第一章.rtf' " + s + "第二章.htm' " + s + "第三章.htm' " + s +
                                "第四章.rtf'; " + mzs + "annotations" + b +
                                "--set 洪水 --content 长江发大水 > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->isVisible());
    ASSERT_TRUE(window_->OpenBookFile(book_));
    // Every search the page makes is counted, with what it found.
    QObject::connect(window_->web_view()->page(), &QWebEnginePage::findTextFinished, window_.get(),
                     [found = found_](const QWebEngineFindTextResult& result) {
                       found->matches = result.numberOfMatches();
                     });
    // And every keyword the window marks in a page.
    QObject::connect(window_->document_pane(), &DocumentPane::KeywordsMarked, window_.get(),
                     [found = found_](int count) { found->marked = count; });
  }

  // GBK characters as RTF escapes.
  static std::string RtfText(std::string_view utf8) {
    std::string out;
    const std::string bytes = *gbk::FromUtf8(utf8);
    for (const char byte : bytes) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\'%02x", static_cast<unsigned char>(byte));
      out += escape;
    }
    return out;
  }

  // `whole_screen` takes the note panel too, a window of its own.
  void Screenshot(const char* name, bool whole_screen = false) {
    testing::Screenshot(
        *window_, name,
        whole_screen ? testing::ShotArea::kWholeScreen : testing::ShotArea::kWidget);
  }

  bool ShowsPage(const QString& title) {
    return WaitFor([&] { return window_->web_view()->title() == title; });
  }

  // Clicks an anchor of the shown page the way a user's click reaches it.
  void ClickAnchor(const char* id) {
    window_->web_view()->page()->runJavaScript(
        QStringLiteral("document.getElementById('%1').click();").arg(QLatin1String(id)));
  }

  // Clicks the rich-text editor on the character at `position`.
  void ClickText(int position) {
    QTextEdit* editor = window_->rich_text_page()->editor();
    QTextCursor cursor(editor->document());
    cursor.setPosition(position);
    const QRect rect = editor->cursorRect(cursor);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {},
                      QPoint(rect.right() + 4, rect.center().y()));
  }

  struct Found {
    int matches = -1;
    int marked = -1;
  };
  std::shared_ptr<Found> found_ = std::make_shared<Found>();
  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(LinksWindowTest, PageLinkShowsTheEntryWithItsKeywordAndBackReturns) {
  window_->SelectEntry(1);
  ASSERT_TRUE(ShowsPage(QStringLiteral("第二章")));
  found_->marked = -1;
  ClickAnchor("go");
  ASSERT_TRUE(WaitFor([&] { return window_->current_index() == 2u; }));
  ASSERT_TRUE(ShowsPage(QStringLiteral("第三章")));
  EXPECT_TRUE(WaitFor([&] { return found_->marked >= 1; })) << "明月 is highlighted";
  EXPECT_EQ(window_->catalogue_tree()->currentItem()->text(0), QStringLiteral("第三章"));
  Screenshot("links-01-page-link-with-keyword");

  window_->command(Command::kBack)->trigger();
  EXPECT_TRUE(WaitFor([&] { return window_->current_index() == 1u; }));
  EXPECT_TRUE(ShowsPage(QStringLiteral("第二章")));
}

TEST_F(LinksWindowTest, PageAnnotationLinkShowsTheAnnotation) {
  window_->SelectEntry(1);
  ASSERT_TRUE(ShowsPage(QStringLiteral("第二章")));
  ClickAnchor("note");
  ASSERT_TRUE(WaitFor([&] { return !window_->document_pane()->annotation_text().isEmpty(); }));
  EXPECT_EQ(window_->document_pane()->annotation_text(), QStringLiteral("长江发大水"));
  EXPECT_EQ(window_->current_index(), 1u) << "the page stays";
  Screenshot("links-02-annotation", true);
}

TEST_F(LinksWindowTest, RichTextEntryLinkShowsTheEntryWithItsKeywordSelected) {
  ASSERT_EQ(window_->current_index(), 0u);
  RichTextPage* page = window_->rich_text_page();
  const QString text = page->editor()->toPlainText();
  const int start = static_cast<int>(text.indexOf(QStringLiteral("第四章")));
  ASSERT_GE(start, 0);
  // The editor's make-link command on the selected words, as the hyperlink panel does.
  QTextCursor cursor(page->editor()->document());
  cursor.setPosition(start);
  cursor.setPosition(start + 3, QTextCursor::KeepAnchor);
  page->editor()->setTextCursor(cursor);
  ASSERT_TRUE(page->MakeLink(RichLinkType::kEntry, QStringLiteral("第四章 ##大水"), true));
  page->MarkStored();
  QTextCursor none = page->editor()->textCursor();
  none.clearSelection();
  page->editor()->setTextCursor(none);

  ClickText(start + 1);
  ASSERT_TRUE(WaitFor([&] { return window_->current_index() == 3u; }));
  EXPECT_EQ(page->editor()->textCursor().selectedText(), QStringLiteral("大水"));
  Screenshot("links-03-rich-text-link-with-keyword");

  window_->command(Command::kBack)->trigger();
  EXPECT_TRUE(WaitFor([&] { return window_->current_index() == 0u; }));
}

TEST_F(LinksWindowTest, RichTextAnnotationWordShowsTheAnnotation) {
  const QString text = window_->rich_text_page()->editor()->toPlainText();
  const int at = static_cast<int>(text.indexOf(QStringLiteral("洪水")));
  ASSERT_GE(at, 0);
  ClickText(at);
  ASSERT_TRUE(WaitFor([&] { return !window_->document_pane()->annotation_text().isEmpty(); }));
  EXPECT_EQ(window_->document_pane()->annotation_text(), QStringLiteral("长江发大水"));
  Screenshot("links-04-rich-text-annotation", true);
}

TEST_F(LinksWindowTest, FindBarSearchesTheShownPage) {
  window_->SelectEntry(2);
  ASSERT_TRUE(ShowsPage(QStringLiteral("第三章")));
  window_->command(Command::kFind)->trigger();
  FindBar* bar = window_->document_pane()->find_bar();
  ASSERT_TRUE(bar->isVisible());
  bar->field()->setText(QStringLiteral("地上霜"));
  // Asked again after each answer: a search made while the page is still being laid out
  // finds nothing.
  constexpr int kAsked = -2;
  found_->matches = -1;
  ASSERT_TRUE(WaitFor([&] {
    if (found_->matches != 1 && found_->matches != kAsked) {
      found_->matches = kAsked;
      bar->Find(bar->field()->text());
    }
    return found_->matches == 1;
  })) << found_->matches;
  EXPECT_TRUE(bar->status_text().isEmpty());
  Screenshot("links-05-find-bar");
  found_->matches = -1;
  bar->field()->setText(QStringLiteral("不在页面里"));
  bar->Find(bar->field()->text());
  ASSERT_TRUE(WaitFor([&] { return found_->matches == 0; }));
  EXPECT_TRUE(WaitFor([&] { return bar->status_text() == QStringLiteral("找不到"); }));
  // Another entry closes the bar.
  window_->SelectEntry(0);
  EXPECT_FALSE(bar->isVisible());
}

// The output of a command line.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      out.append(buffer, n);
    }
    pclose(pipe);
  }
  return out;
}

TEST_F(LinksWindowTest, MadeLinksAndAnnotationsAreStoredWithTheBook) {
  RichTextPage* page = window_->rich_text_page();
  const QString text = page->editor()->toPlainText();
  const int start = static_cast<int>(text.indexOf(QStringLiteral("第四章")));
  QTextCursor cursor(page->editor()->document());
  cursor.setPosition(start);
  cursor.setPosition(start + 3, QTextCursor::KeepAnchor);
  page->editor()->setTextCursor(cursor);
  const std::string id = window_->workbench()
                             .catalogue()
                             .record(window_->workbench().catalogue().NodeAtIndex(3))
                             .entry_id();
  ASSERT_TRUE(page->MakeLink(RichLinkType::kEntry,
                             QString::fromStdString(id) + QStringLiteral(" ##大水"), true));
  EXPECT_TRUE(page->text_changed());
  prompts_.Script(MessageAnswer::kYes);  // store the edited text, then save
  ASSERT_TRUE(window_->SaveCommand());

  const std::string listed =
      Output(std::string("'") + MZ_MZS_BINARY + "' links '" + book_.string() + "' 0");
  EXPECT_NE(listed.find("第四章\t" + id + " ##大水\t目录 3 关键字 大水\n"), std::string::npos)
      << listed;
  EXPECT_NE(listed.find("洪水\t洪水\t注释 长江发大水\n"), std::string::npos) << listed;
}

}  // namespace
}  // namespace mz::gui
