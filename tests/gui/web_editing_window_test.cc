// Editing web pages in the real window (Xvfb): a GBK page switched to editing, typed
// into and made bold, stored with "确认修改", saved and opened again keeps the edit, its
// GBK bytes and charset declaration and its picture; the source view stores what is
// typed into it; the hyperlink panel makes a link; leaving an edited page asks; no
// editing bar in read-only and browse-mode books. With MZ_SCREENSHOTS naming a folder,
// a picture of each step is written there.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <filesystem>
#include <memory>
#include <string>

#include "app/outside_editing.h"
#include "app/settings_folder.h"
#include "app/web_page_edit_rules.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "main_window.h"
#include "support/book_file_edit.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

constexpr std::string_view kPoemPage =
    "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
    "<title>静夜思</title></head><body><p id=\"poem\">床前明月光</p>"
    "<p><img src=\"静夜思.files/月.png\" width=\"120\" height=\"60\"></p></body></html>";

// The book: 0 静夜思 (a GBK page with a red picture in its files folder), 1 第二章 (rich
// text).
class WebEditingWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path src = books_ / "src";
    fs::create_directories(src / "静夜思.files");
    QImage picture(120, 60, QImage::Format_RGB32);
    picture.fill(QColor(220, 30, 30));
    ASSERT_TRUE(picture.save(QString::fromStdString((src / "静夜思.files" / "月.png").string())));
    picture_bytes_ = testing::ReadFileBytes(src / "静夜思.files" / "月.png");
    testing::WriteFileBytes(src / "静夜思.htm", *gbk::FromUtf8(kPoemPage));
    testing::WriteFileBytes(src / "第二章.txt", *gbk::FromUtf8("第二章的文字。"));
    book_ = books_ / "poems.mzs";
    const std::string mzs = std::string("'") + MZ_MZS_BINARY + "' ";
    const std::string b = " '" + book_.string() + "' ";
    const std::string command = "set -e; " + mzs + "new" + b + "; " + mzs + "add" + b + "'" +
                                (src / "静夜思.htm").string() + "' '" +
                                (src / "第二章.txt").string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
  }

  void OpenAndShowPoem() {
    // A page shown before has the same title: the wait is for a load that comes after.
    auto loads = std::make_shared<int>(0);
    const QMetaObject::Connection counting = QObject::connect(
        window_->web_view(), &QWebEngineView::loadFinished, [loads](bool) { ++*loads; });
    ASSERT_TRUE(window_->OpenBookFile(book_));
    window_->SelectEntry(0);
    ASSERT_TRUE(WaitFor(
        [&] { return *loads > 0 && window_->web_view()->title() == QStringLiteral("静夜思"); }));
    QObject::disconnect(counting);
    // The picture has arrived when the page reports its natural size.
    ASSERT_TRUE(WaitFor([&] {
      return Script(
                 "document.images.length > 0 && document.images[0].complete && "
                 "document.images[0].naturalWidth === 120")
          .toBool();
    }));
  }

  // Runs `script` in the page (a world of the test's own) and waits for its answer.
  QVariant Script(const QString& script) {
    QVariant answer;
    bool answered = false;
    window_->web_view()->page()->runJavaScript(script, QWebEngineScript::UserWorld,
                                               [&](const QVariant& value) {
                                                 answer = value;
                                                 answered = true;
                                               });
    EXPECT_TRUE(WaitFor([&] { return answered; }));
    return answer;
  }
  QVariant Script(const char* script) { return Script(QString::fromUtf8(script)); }

  QString BodyHtml() { return Script("document.body.innerHTML").toString(); }

  // The caret at the end of the poem's paragraph, the view focused.
  void CaretAtPoemEnd() {
    window_->activateWindow();
    window_->web_view()->setFocus();
    QWidget* proxy = window_->web_view()->focusProxy();
    if (proxy != nullptr) {
      proxy->setFocus();
    }
    EXPECT_TRUE(WaitFor([&] { return Script("window.focus(); document.hasFocus()").toBool(); }));
    Script(
        "(function () { var p = document.getElementById('poem'); var r = document.createRange();"
        " r.selectNodeContents(p); r.collapse(false); var s = window.getSelection();"
        " s.removeAllRanges(); s.addRange(r); return true; })()");
  }

  // Selects the first occurrence of `text` in the poem's paragraph.
  void SelectInPoem(const QString& text) {
    Script(
        QStringLiteral("(function () { var p = document.getElementById('poem');"
                       " var walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT); var n;"
                       " while ((n = walker.nextNode())) { var at = n.data.indexOf('%1');"
                       " if (at >= 0) { var r = document.createRange(); r.setStart(n, at);"
                       " r.setEnd(n, at + %2); var s = window.getSelection(); s.removeAllRanges();"
                       " s.addRange(r); return true; } } return false; })()")
            .arg(text)
            .arg(text.size()));
  }

  // The entry's page as the book holds it now, unpacked into `folder`.
  fs::path StoredPage(size_t index, const char* folder) {
    const Workbench& workbench = window_->workbench();
    const EntryRecord* record = workbench.catalogue().RecordAtIndex(index);
    EXPECT_NE(record, nullptr);
    Result<std::optional<fs::path>> written =
        ExtractEntryDocument(*record, workbench.data_sources(), books_ / folder / "index.htm");
    EXPECT_TRUE(written.ok() && written->has_value());
    return written.ok() && written->has_value() ? **written : fs::path();
  }

  void Screenshot(const char* name) { testing::Screenshot(*window_, name); }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  fs::path book_;
  std::string picture_bytes_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(WebEditingWindowTest, TypedAndBoldTextIsStoredAsGbkAndSurvivesSaveAndReopen) {
  OpenAndShowPoem();
  WebPageEditor* editor = window_->web_editor();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_FALSE(editor->command(WebEditCommand::kConfirm)->isEnabled());
  editor->ToggleEditing();
  ASSERT_TRUE(editor->editing());
  EXPECT_EQ(editor->command(WebEditCommand::kToggleEditing)->text(), QStringLiteral("浏览网页"));
  EXPECT_EQ(Script("document.designMode").toString(), QStringLiteral("on"));

  CaretAtPoemEnd();
  QTest::keyClicks(window_->web_view()->focusProxy(), QStringLiteral(" NEW"));
  ASSERT_TRUE(WaitFor([&] { return BodyHtml().contains(QStringLiteral("床前明月光 NEW")); }))
      << BodyHtml().toStdString();
  // Chinese text comes through the input method in real use; here it is inserted as
  // the input method would, as text at the caret.
  editor->RunStyle(QStringLiteral("insertText"), QStringLiteral("疑是地上霜한"));
  SelectInPoem(QStringLiteral("NEW"));
  editor->command(WebEditCommand::kBold)->trigger();
  ASSERT_TRUE(BodyHtml().contains(QStringLiteral("<b>NEW</b>"))) << BodyHtml().toStdString();
  EXPECT_TRUE(editor->HasUnstoredEdit());
  Screenshot("webedit-01-editing");

  editor->command(WebEditCommand::kConfirm)->trigger();
  EXPECT_TRUE(prompts_.texts().empty());
  EXPECT_FALSE(editor->editing());
  EXPECT_TRUE(window_->workbench().changed());
  ASSERT_TRUE(window_->SaveCommand());

  // Opened again: the page shows the edit, from GBK bytes with the charset as it was.
  OpenAndShowPoem();
  EXPECT_TRUE(BodyHtml().contains(QStringLiteral("床前明月光 <b>NEW</b>疑是地上霜한")))
      << BodyHtml().toStdString();
  Screenshot("webedit-02-reopened");
  const fs::path page = StoredPage(0, "after");
  const std::string bytes = testing::ReadFileBytes(page);
  EXPECT_NE(bytes.find("charset=gb2312"), std::string::npos);
  EXPECT_NE(bytes.find(*gbk::FromUtf8("床前明月光 <b>NEW</b>疑是地上霜&#54620;")),
            std::string::npos)
      << gbk::ToUtf8Lossy(bytes);
  EXPECT_TRUE(gbk::ToUtf8(bytes).ok()) << "not GBK";
  EXPECT_EQ(testing::ReadFileBytes(page.parent_path() / "静夜思.files" / "月.png"), picture_bytes_);
}

TEST_F(WebEditingWindowTest, SourceViewStoresWhatIsTypedIntoIt) {
  OpenAndShowPoem();
  WebPageEditor* editor = window_->web_editor();
  editor->ShowSource();
  ASSERT_TRUE(editor->source_shown());
  auto* source = window_->findChild<PageSourceView*>(QStringLiteral("page-source"));
  ASSERT_NE(source, nullptr);
  EXPECT_TRUE(source->toPlainText().contains(QStringLiteral("床前明月光")));
  EXPECT_TRUE(editor->command(WebEditCommand::kConfirm)->isEnabled());
  QString text = source->toPlainText();
  text.replace(QStringLiteral("床前"), QStringLiteral("窗前"));
  source->setPlainText(text);
  Screenshot("webedit-03-source");
  ASSERT_TRUE(editor->ConfirmChanges());
  EXPECT_FALSE(editor->source_shown());
  ASSERT_TRUE(WaitFor([&] { return BodyHtml().contains(QStringLiteral("窗前明月光")); }));
  EXPECT_NE(testing::ReadFileBytes(StoredPage(0, "after")).find(*gbk::FromUtf8("窗前明月光")),
            std::string::npos);
}

TEST_F(WebEditingWindowTest, HyperlinkPanelLinksTheSelection) {
  OpenAndShowPoem();
  WebPageEditor* editor = window_->web_editor();
  editor->ToggleEditing();
  SelectInPoem(QStringLiteral("明月"));
  editor->OpenLinkPanel();
  ASSERT_TRUE(editor->link_panel()->isVisible());
  EXPECT_EQ(editor->link_text()->text(), QStringLiteral("明月"));
  EXPECT_EQ(editor->link_address()->text(), QString());
  // An empty address is refused.
  EXPECT_FALSE(editor->InsertLink());
  EXPECT_EQ(prompts_.texts().back(), std::string(kEmptyLinkAddressMessage));
  editor->link_address()->setText(QStringLiteral("www.example.cn"));
  editor->link_new_window()->setChecked(true);
  ASSERT_TRUE(editor->InsertLink());
  EXPECT_TRUE(BodyHtml().contains(
      QStringLiteral("<a target=\"_blank\" href=\"http://www.example.cn\">明月</a>")))
      << BodyHtml().toStdString();
}

TEST_F(WebEditingWindowTest, LeavingAnEditedPageAsksAndStores) {
  OpenAndShowPoem();
  WebPageEditor* editor = window_->web_editor();
  editor->ToggleEditing();
  CaretAtPoemEnd();
  editor->RunStyle(QStringLiteral("insertText"), QStringLiteral("疑是地上霜"));
  prompts_.Script(MessageAnswer::kYes);
  window_->SelectEntry(1);
  EXPECT_EQ(window_->current_index(), std::optional<size_t>(1));
  EXPECT_EQ(prompts_.unused_answers(), 0u) << "asked";
  EXPECT_NE(
      testing::ReadFileBytes(StoredPage(0, "after")).find(*gbk::FromUtf8("床前明月光疑是地上霜")),
      std::string::npos);
}

TEST_F(WebEditingWindowTest, NoEditingInReadOnlyOrBrowseModeBooks) {
  for (const OpeningMode mode : {OpeningMode::kReadOnly, OpeningMode::kBrowse}) {
    ASSERT_TRUE(testing::RewriteBookHeader(book_, [mode](BookHeader& header) {
                  testing::ScriptedRandom random{5};
                  EncodeOpeningMode(header, mode, random);
                }).ok());
    OpenAndShowPoem();
    ASSERT_EQ(window_->workbench().opening_mode(), mode);
    WebPageEditor* editor = window_->web_editor();
    EXPECT_FALSE(editor->isVisible());
    editor->ToggleEditing();
    EXPECT_FALSE(editor->editing());
    EXPECT_NE(Script("document.designMode").toString(), QStringLiteral("on"));
    Screenshot(mode == OpeningMode::kBrowse ? "webedit-05-browse-mode" : "webedit-04-read-only");
  }
}

// The outside page editor of the software settings: a path or a name on PATH starts
// with the page as its one argument; a configured program that is not there is told
// and nothing starts; no setting hands the page to the desktop.
TEST_F(WebEditingWindowTest, OutsidePageEditorFollowsTheSetting) {
  const fs::path editor = books_ / "my editor";
  testing::WriteFileBytes(editor, "#!/bin/sh\n");
  fs::permissions(editor, fs::perms::owner_all);
  const struct {
    std::string setting;
    QString started;  // empty: nothing started, the missing-program message told
  } kCases[] = {
      {editor.string(), QString::fromStdString(editor.string())},
      {"sh", QStandardPaths::findExecutable(QStringLiteral("sh"))},
      {"", QString()},  // the desktop's program (the starter's empty program)
      {(books_ / "no-such-editor").string(), QString()},
      {"no-such-editor-on-path", QString()},
  };
  OpenAndShowPoem();
  for (const auto& each : kCases) {
    ASSERT_TRUE(SettingsFolder(settings_.path())
                    .Remember(RememberedPath::kExternalPageEditor, each.setting)
                    .ok());
    QStringList started;
    bool asked = false;
    window_->office_editing()->set_starter([&](const QString& program, const QStringList& args) {
      asked = true;
      started << program << args;
      return true;
    });
    const size_t told = prompts_.texts().size();
    window_->EditOutsideCommand();
    const bool missing = each.started.isEmpty() && !each.setting.empty();
    if (missing) {
      EXPECT_FALSE(asked) << each.setting;
      ASSERT_EQ(prompts_.texts().size(), told + 1) << each.setting;
      EXPECT_EQ(prompts_.texts().back().rfind(std::string(kPageEditorMissingMessage), 0), 0u);
      continue;
    }
    ASSERT_EQ(started.size(), 2) << each.setting;
    EXPECT_EQ(started[0], each.started);
    EXPECT_TRUE(started[1].endsWith(QStringLiteral(".htm"))) << started[1].toStdString();
    EXPECT_EQ(window_->office_editing()->watched(), fs::path(started[1].toStdString()));
    EXPECT_EQ(prompts_.texts().size(), told);
  }
}

// An outside edit saved but not yet taken over when another book is to open: Cancel
// keeps the book; Yes stores the edit before the book's own save question, so saving
// keeps it; the watch ends with the book.
TEST_F(WebEditingWindowTest, OutsideEditIsOfferedBeforeAnotherBookOpens) {
  OpenAndShowPoem();
  window_->office_editing()->set_starter([](const QString&, const QStringList&) { return true; });
  window_->EditOutsideCommand();
  const fs::path page = window_->office_editing()->watched();
  ASSERT_FALSE(page.empty()) << ::testing::PrintToString(prompts_.texts());
  std::string bytes = testing::ReadFileBytes(page);
  const std::string poem = *gbk::FromUtf8("床前明月光");
  bytes.replace(bytes.find(poem), poem.size(), *gbk::FromUtf8("床前明月光，外部编辑"));
  // The page is written without the window running its events: the question comes
  // from the open, not from the watch.
  testing::WriteFileBytes(page, bytes);

  prompts_.Script(MessageAnswer::kCancel);
  window_->OpenCommand();
  EXPECT_EQ(prompts_.unused_answers(), 0u);
  EXPECT_EQ(prompts_.texts().back().rfind(std::string(kStoreOutsideEditQuestion), 0), 0u);
  EXPECT_TRUE(dialogs_.requests().empty()) << "the book stays";
  EXPECT_EQ(window_->office_editing()->watched(), page);

  prompts_.Script(MessageAnswer::kYes);  // store the outside edit
  prompts_.Script(MessageAnswer::kYes);  // save the book
  dialogs_.Script(book_);
  window_->OpenCommand();
  EXPECT_EQ(prompts_.unused_answers(), 0u);
  EXPECT_TRUE(window_->office_editing()->watched().empty()) << "the watch ended with the book";
  ASSERT_EQ(window_->workbench().book_path(), book_);
  EXPECT_NE(testing::ReadFileBytes(StoredPage(0, "reopened")).find(*gbk::FromUtf8("外部编辑")),
            std::string::npos);
}

// "TXT" asks first; Yes turns the page into text, which the rich text view shows. "转换"
// offers the page's conversions, the text one without a question.
TEST_F(WebEditingWindowTest, TextSwitchAndConvertMenuTurnThePageIntoText) {
  const struct {
    bool through_menu;
  } kRoads[] = {{false}, {true}};
  for (const auto& road : kRoads) {
    OpenAndShowPoem();
    WebPageEditor* editor = window_->web_editor();
    const Catalogue& catalogue = window_->workbench().catalogue();
    if (road.through_menu) {
      QMenu* menu = editor->command(WebEditCommand::kConvert)->menu();
      ASSERT_NE(menu, nullptr);
      ASSERT_EQ(menu->actions().size(), 3);
      EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("当前网页->文本格式"));
      menu->actions()[0]->trigger();
    } else {
      prompts_.Script(MessageAnswer::kNo);
      editor->command(WebEditCommand::kTextFormat)->trigger();
      EXPECT_EQ(prompts_.unused_answers(), 0u) << "asked";
      EXPECT_EQ(catalogue.RecordAtIndex(0)->document_kind(), DocumentKind::kWebPageFolder);
      prompts_.Script(MessageAnswer::kYes);
      editor->command(WebEditCommand::kTextFormat)->trigger();
      EXPECT_EQ(prompts_.unused_answers(), 0u);
    }
    EXPECT_EQ(catalogue.RecordAtIndex(0)->document_kind(), DocumentKind::kRichText);
    EXPECT_EQ(window_->pane(), Pane::kRichText);
    EXPECT_TRUE(window_->rich_text_page()->editor()->toPlainText().contains(
        QStringLiteral("床前明月光")));
    if (!road.through_menu) {
      Screenshot("webedit-06-text-switch");
    }
  }
}

}  // namespace
}  // namespace mz::gui
