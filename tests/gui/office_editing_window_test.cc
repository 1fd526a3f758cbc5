// Office documents edited in an outside program (Xvfb, LibreOffice): a Word entry is
// handed to the program as a copy beside the shown file; when the copy is saved with
// new contents (LibreOffice headless converting a changed document into its place
// plays the program) the user is asked, and Yes stores it; the saved book opens again
// with the new document.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <filesystem>
#include <memory>
#include <string>

#include "app/outside_editing.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "main_window.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"
#include "window_checks.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;
using testing::WaitFor;

class OfficeDocumentEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
      GTEST_SKIP() << "no LibreOffice";
    }
    book_ = books_ / "letters.mzs";
    const std::string mzs = std::string("'") + MZ_MZS_BINARY + "' ";
    const std::string b = " '" + book_.string() + "' ";
    const std::string command = "set -e; " + mzs + "new" + b + "; " + mzs + "add" + b + "'" +
                                MZ_GUI_TEST_DATA + "/letter.docx' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    window_ = testing::ShowMainWindow(
        root_.path(),
        testing::ScriptedWindowSetup(settings_.path(), "test-instance", prompts_, dialogs_));
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(window_->OpenBookFile(book_));
    window_->SelectEntry(0);
  }

  // The entry's document as the book holds it now.
  std::string StoredDocument(const char* name) {
    const Workbench& workbench = window_->workbench();
    Result<std::optional<fs::path>> written = ExtractEntryDocument(
        *workbench.catalogue().RecordAtIndex(0), workbench.data_sources(), books_ / name);
    EXPECT_TRUE(written.ok() && written->has_value());
    return written.ok() && written->has_value() ? testing::ReadFileBytes(**written) : "";
  }

  testing::TempDir root_;
  testing::TempDir settings_;
  testing::TempDir books_;
  testing::TempDir scratch_;
  fs::path book_;
  testing::ScriptedPrompts prompts_;
  testing::ScriptedFileDialogs dialogs_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(OfficeDocumentEditingTest, SavedOutsideEditIsStoredAfterTheQuestion) {
  const std::string before = StoredDocument("before.docx");
  QStringList started;
  window_->office_editing()->set_starter([&](const QString& program, const QStringList& args) {
    started << program << args;
    return true;
  });
  window_->EditOutsideCommand();
  const fs::path copy = window_->office_editing()->watched();
  ASSERT_FALSE(copy.empty()) << ::testing::PrintToString(prompts_.texts());
  EXPECT_TRUE(copy.filename().string().ends_with(".mse.docx")) << copy;
  ASSERT_EQ(started.size(), 2);
  EXPECT_TRUE(started[0].endsWith(QStringLiteral("soffice")));
  EXPECT_EQ(started[1], QString::fromStdString(copy.string()));
  EXPECT_EQ(testing::ReadFileBytes(copy), before);

  // The outside program saves: a changed document converted into the copy's place.
  const fs::path changed = scratch_ / (copy.stem().string() + ".txt");
  testing::WriteFileBytes(changed, "修改后的信：明天见。");
  prompts_.Script(MessageAnswer::kYes);
  QProcess office;
  office.start(
      QStringLiteral("soffice"),
      {QStringLiteral("-env:UserInstallation=") +
           QUrl::fromLocalFile(QString::fromStdString((scratch_ / "profile").string())).toString(),
       QStringLiteral("--headless"), QStringLiteral("--convert-to"),
       QStringLiteral("docx:MS Word 2007 XML"), QStringLiteral("--outdir"),
       QString::fromStdString(copy.parent_path().string()),
       QString::fromStdString(changed.string())});
  ASSERT_TRUE(office.waitForFinished(300000));
  ASSERT_EQ(office.exitCode(), 0);
  const std::string after = testing::ReadFileBytes(copy);
  ASSERT_NE(after, before);

  ASSERT_TRUE(WaitFor([&] { return prompts_.unused_answers() == 0; }, 60000)) << "never asked";
  EXPECT_EQ(prompts_.texts().back().rfind(std::string(kStoreOutsideEditQuestion), 0), 0u);
  EXPECT_EQ(StoredDocument("stored.docx"), after);
  EXPECT_TRUE(window_->workbench().changed());
  ASSERT_TRUE(window_->SaveCommand());

  ASSERT_TRUE(window_->OpenBookFile(book_));
  EXPECT_EQ(StoredDocument("reopened.docx"), after);
  EXPECT_EQ(window_->workbench().catalogue().RecordAtIndex(0)->document_kind(),
            DocumentKind::kWordDocument2007);
}

}  // namespace
}  // namespace mz::gui
