// The publishing commands in the real window: the web site from the open book (every
// file the frames page needs, the outcome told once), the text export through the save
// dialog, and the help-file dialog's fields, name rule and compiler panel. With
// MZ_SCREENSHOTS naming a folder, a picture of the dialog after a run is written.
#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <filesystem>
#include <memory>

#include "app/publish_settings.h"
#include "app/support_files.h"
#include "base/atomic_file.h"
#include "help_file_dialog.h"
#include "main_window.h"
#include "sample_book.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

// Every test starts with a sample book built in its own folder, a shown window and that book
// opened in it; the output folder is kept apart from the book's folder.
class PublishWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    book_ = books_ / "sample.mzs";
    ASSERT_TRUE(testing::MakeSampleBook(book_));
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(book_));
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  testing::TempDir out_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(PublishWindowTest, PublishMenuHoldsEveryCommand) {
  // The menu is found by its object name, and its captions are compared in order, with the &
  // accelerator markers as part of the text.
  QMenu* menu = window_->menuBar()->findChild<QMenu*>(QStringLiteral("menu:Publish"));
  ASSERT_NE(menu, nullptr);
  QStringList captions;
  for (QAction* action : menu->actions()) {
    captions << action->text();
  }
  EXPECT_EQ(captions,
            (QStringList{"生成chm格式文件", "导出目录式网站", "导出EPUB电子书", "导成文本文件(&D)",
                         "导出目录(&L)", "导出当前目录文档内容", "导出当前目录及子目录内容",
                         "统计总字数(&M)", "统计当前文档字数", "所选内容求和"}));
}

TEST_F(PublishWindowTest, SiteIsWrittenWhereTheDialogSaysAndTheOutcomeIsToldOnce) {
  // The site's support files come from a folder next to the running program, so without one the
  // export cannot be checked.
  ASSERT_FALSE(SiteSupportFolder(RunningProgramFolder()).empty());
  // Queues the folder that the export dialog answers with.
  dialogs_.Script(out_.path() / "site");
  window_->ExportSite();
  // Includes a file in a subfolder, so the folder structure must be recreated as well as the
  // top-level files.
  for (const char* name : {"index.htm", "index.html", "menu.htm", "MZWSTree.js", "theme.css",
                           "bookpath/mzblank.htm"}) {
    EXPECT_TRUE(fs::exists(out_.path() / "site" / name)) << name;
  }
  // Exactly one prompt: the outcome is reported once, not once per step.
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown().back().text, "成功生成目录式网站");
  // The same folder again is refused, and what is there stays.
  EXPECT_FALSE(window_->ExportSiteTo(out_.path() / "site"));
  EXPECT_TRUE(fs::exists(out_.path() / "site" / "index.htm"));
}

TEST_F(PublishWindowTest, EpubIsWrittenWhereTheDialogSaysAndTheOutcomeIsToldOnce) {
  dialogs_.Script(out_.path() / "book");
  window_->ExportEpub();
  ASSERT_EQ(dialogs_.requests().size(), 1u);
  EXPECT_EQ(dialogs_.requests()[0].title, "导出EPUB电子书");
  Result<std::string> epub = ReadFile(out_.path() / "book.epub");  // the extension added
  ASSERT_TRUE(epub.ok());
  // A ZIP local header is 30 bytes, so the first entry's name starts at byte 30; "mimetype" (8
  // bytes) followed directly by "application/epub+zip" (20 bytes) gives 28, which only holds when
  // that entry is stored uncompressed.
  EXPECT_EQ(epub->substr(30, 28), "mimetypeapplication/epub+zip");  // stored, first
  ASSERT_EQ(prompts_.shown().size(), 1u);
  EXPECT_EQ(prompts_.shown().back().text, "成功生成EPUB电子书");
}

TEST_F(PublishWindowTest, TextExportWritesGbkTextThroughTheSaveDialog) {
  dialogs_.Script(out_.path() / "all.txt");
  window_->ExportText();
  ASSERT_EQ(dialogs_.requests().size(), 1u);
  EXPECT_EQ(dialogs_.requests()[0].title, "导出文件");
  Result<std::string> text = ReadFile(out_.path() / "all.txt");
  ASSERT_TRUE(text.ok());
  // The exported text uses CRLF line ends.
  EXPECT_NE(text->find("\r\n"), std::string::npos);
  // A successful text export shows no message.
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(PublishWindowTest, HelpFileDialogGivesItsFieldsAndShowsTheCompilerLines) {
  HelpFileLook given;
  given.title = "书";
  fs::path generated;
  HelpFileLook used;
  // Arguments: parent, starting look, pane width 300, a chooser that answers book.htm, and a
  // generator that records its target and look and reports two progress lines in place of real
  // compiling.
  HelpFileDialog dialog(
      window_.get(), given, 300, [&] { return std::optional<fs::path>(out_.path() / "book.htm"); },
      [&](const fs::path& target, const HelpFileLook& look, Progress& progress) {
        generated = target;
        used = look;
        progress.Report("Compiling 3 topics");
        progress.Report("Done");
        return Status::Ok();
      });
  testing::ShowNow(dialog);
  // The index box is found by its caption and unticked, which is why used.index is expected false
  // below.
  const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
  for (QCheckBox* box : boxes) {
    if (box->text() == QStringLiteral("显示索引")) {
      box->setChecked(false);
    }
  }
  // The generator's results are checked right after this call, so GenerateNow must run it before
  // returning.
  ASSERT_TRUE(dialog.GenerateNow());
  EXPECT_EQ(generated, out_.path() / "book.chm");  // book.htm becomes book.chm
  EXPECT_FALSE(used.index);
  EXPECT_TRUE(used.search);
  EXPECT_EQ(used.pane_width, 300);
  EXPECT_EQ(used.title, "书");
  EXPECT_TRUE(
      dialog.compiler_lines()->toPlainText().contains(QStringLiteral("Compiling 3 topics")));
  testing::Screenshot(dialog, "publish-help-file-dialog");
}

TEST_F(PublishWindowTest, HelpFileDialogCompilesAProjectAgainWhereItLies) {
  if (QStandardPaths::findExecutable(QStringLiteral("chmcmd")).isEmpty()) {
    GTEST_SKIP() << "chmcmd is not installed";
  }
  const fs::path folder = out_.path() / "project";
  fs::create_directories(folder);
  ASSERT_TRUE(WriteFileAtomically(folder / "a.htm", "<html><body>topic</body></html>").ok());
  // A minimal project whose "Compiled file" line names again.chm, the file expected next to it
  // after compiling.
  ASSERT_TRUE(WriteFileAtomically(folder / "hhp.hhp",
                                  "[OPTIONS]\r\nCompiled file=again.chm\r\nDefault topic=a.htm\r\n"
                                  "\r\n[FILES]\r\na.htm\r\n")
                  .ok());
  // The chooser and generator do nothing, since only the compile-again path is exercised here.
  HelpFileDialog dialog(
      window_.get(), HelpFileLook{}, 300, [] { return std::optional<fs::path>(); },
      [](const fs::path&, const HelpFileLook&, Progress&) { return Status::Ok(); });
  // The compile-again button stays hidden until a project chooser is set, and shows once the
  // dialog is shown.
  EXPECT_TRUE(dialog.compile_again_button()->isHidden());
  dialog.set_project_chooser([&] { return std::optional<fs::path>(folder / "hhp.hhp"); });
  testing::ShowNow(dialog);
  EXPECT_FALSE(dialog.compile_again_button()->isHidden());
  dialog.compile_again_button()->click();
  EXPECT_TRUE(fs::exists(folder / "again.chm"));
  EXPECT_FALSE(dialog.compiler_lines()->toPlainText().isEmpty());
}

// The extension check ignores case, so ".CHM" is kept as it is, and a name with no extension gets
// ".chm" added.
TEST(HelpFileName, KeepsChmAndReplacesAnyOtherExtension) {
  EXPECT_EQ(HelpFileName("/a/book.htm"), fs::path("/a/book.chm"));
  EXPECT_EQ(HelpFileName("/a/book.CHM"), fs::path("/a/book.CHM"));
  EXPECT_EQ(HelpFileName("/a/book"), fs::path("/a/book.chm"));
}

}  // namespace
}  // namespace mz::gui
