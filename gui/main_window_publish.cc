// The window's publishing commands: the help file, the web site, the EPUB e-book, the
// text exports and the counting tools. Each asks where (through the file dialogs), runs one of the
// core's publishers behind the progress panel, and tells the outcome once.
#include <QApplication>
#include <QMenuBar>
#include <QTextCursor>
#include <QTextDocument>

#include "app/publish_settings.h"
#include "app/support_files.h"
#include "base/gbk.h"
#include "catalogue_dialogs.h"
#include "documents/extract_document.h"
#include "help_file_dialog.h"
#include "main_window.h"
#include "publish/branch_files_export.h"
#include "publish/catalogue_export.h"
#include "publish/epub_export.h"
#include "publish/export_names.h"
#include "publish/text_counts.h"
#include "publish/text_export.h"
#include "qt_text.h"
#include "rich_text_page.h"

namespace mz::gui {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kNothingToExport = "没数据可导出!";
constexpr std::string_view kMustBeEditable = "当前文件要处于可修改模式下才可导出文件!";
constexpr std::string_view kNoHelpData = "没有数据，不能生成chm，请进行导入文档!";
constexpr std::string_view kTextFilter = "文本文件(*.txt)|*.TXT";
constexpr std::string_view kSiteDone = "成功生成目录式网站";
constexpr std::string_view kEpubFilter = "EPUB电子书(*.epub)|*.epub";
constexpr std::string_view kEpubDone = "成功生成EPUB电子书";

}  // namespace

// The whole menu is governed by the assistant-menu mode. Each item runs one member function
// through a pointer-to-member table.
void MainWindow::BuildPublishMenu() {
  QMenu* menu = menuBar()->addMenu(QStringLiteral("发布(&B)"));
  menu->setObjectName(QStringLiteral("menu:Publish"));
  Govern(ModeCommand::kAssistantMenu, menu->menuAction());
  const struct {
    const char* caption;
    void (MainWindow::*run)();
  } items[] = {
      {"生成chm格式文件", &MainWindow::ShowHelpFileDialog},
      {"导出目录式网站", &MainWindow::ExportSite},
      {"导出EPUB电子书", &MainWindow::ExportEpub},
      {"导成文本文件(&D)", &MainWindow::ExportText},
      {"导出目录(&L)", &MainWindow::ExportCatalogue},
      {"导出当前目录文档内容", &MainWindow::ExportShownDocument},
      {"导出当前目录及子目录内容", &MainWindow::ExportBranch},
      {"统计总字数(&M)", &MainWindow::CountBookCharacters},
      {"统计当前文档字数", &MainWindow::CountShownDocument},
      {"所选内容求和", &MainWindow::SumSelection},
  };
  for (const auto& item : items) {
    // The member pointer is captured by value, so each action calls its own method on this window.
    menu->addAction(QString::fromUtf8(item.caption), this,
                    [this, run = item.run] { (this->*run)(); });
  }
}

// Three checks run in order: an empty catalogue, a read-only book, then saving the shown document.
// The first two tell the user why; a failed save stops silently.
bool MainWindow::MayExport() {
  if (workbench_->catalogue().visible_count() == 0) {
    prompts_.Tell(kNothingToExport);
    return false;
  }
  if (workbench_->read_only()) {
    prompts_.Tell(kMustBeEditable);
    return false;
  }
  return StoreShownDocument();
}

// Builds a fresh "publish" scratch folder in the working folder and runs the publisher against the
// book's catalogue, blocks and sources. The folder is removed afterwards whatever the outcome, and
// folder errors are ignored. Notes are told only when publishing succeeded. The status is returned
// for the caller to report.
Status MainWindow::Publish(Publisher& publisher, const fs::path& target,
                           const PublishOptions& options, Progress& progress) {
  const fs::path scratch = workbench_->working_folder().path() / "publish";
  std::error_code error;
  fs::create_directories(scratch, error);
  const PublishSource source{workbench_->catalogue(), workbench_->blocks(),
                             workbench_->data_sources(), workbench_->external_links(), scratch};
  Result<PublishReport> report = publisher.Publish(source, target, options, progress);
  fs::remove_all(scratch, error);
  if (report.ok()) {
    // What the target had to leave out (a help file without search) is said once.
    for (const std::string& note : report->notes) {
      prompts_.Tell(note);
    }
  }
  return report.status();
}

// Always includes hidden entries and uses the window's own progress panel. A failure is told here,
// so callers only need the bool.
bool MainWindow::PublishTo(Publisher& publisher, const fs::path& target, NodeHandle branch) {
  PublishOptions options;
  options.branch = branch;
  options.include_hidden = true;
  const Status done = Publish(publisher, target, options, *progress_);
  if (!done.ok()) {
    TellFailure(prompts_, done);
  }
  return done.ok();
}

void MainWindow::ShowHelpFileDialog() {
  // Unlike MayExport, this checks only for data, not for a read-only book.
  if (workbench_->catalogue().visible_count() == 0) {
    prompts_.Tell(kNoHelpData);
    return;
  }
  if (!StoreShownDocument()) {
    return;
  }
  HelpFileLook look = HelpFileLookOf(setup_.settings, workbench_->blocks());
  // The dialog gets the catalogue's width, a save-path asker and a runner. The runner returns
  // Publish's status to the dialog instead of telling it.
  HelpFileDialog dialog(
      this, look, tree_->width(),
      [this] {
        return dialogs_.AskSavePath(
            {"选择生成的chm的文件夹及输入文件名", "chm文件(CHM)|*.CHM", {}, {}});
      },
      [this](const fs::path& target, const HelpFileLook& chosen, Progress& progress) {
        HelpFileExport publisher(chosen);
        PublishOptions options;
        options.include_hidden = true;
        options.replace = true;  // the save dialog asked
        return Publish(publisher, target, options, progress);
      });
  dialog.set_project_chooser([this] {
    return dialogs_.AskOpenPath({"选择chm编译原文件", "chm编译原文件(hhp)|*.hhp", {}, {}});
  });
  dialog.exec();
}

void MainWindow::ExportSite() {
  if (!MayExport()) {
    return;
  }
  std::optional<fs::path> folder = dialogs_.AskSavePath({"选择导出的文件夹", "", {}, {}});
  if (!folder) {
    return;
  }
  ExportSiteTo(*folder);
}

// The success message is told only after PublishTo succeeds; PublishTo has already reported any
// failure.
bool MainWindow::ExportSiteTo(const fs::path& folder) {
  SiteExport publisher(SiteLookOf(setup_.settings, workbench_->blocks(), workbench_->book_path(),
                                  RunningProgramFolder()));
  if (!PublishTo(publisher, folder)) {
    return false;
  }
  prompts_.Tell(kSiteDone);
  return true;
}

void MainWindow::ExportEpub() {
  if (!MayExport()) {
    return;
  }
  std::optional<fs::path> file =
      dialogs_.AskSavePath({"导出EPUB电子书", std::string(kEpubFilter), {}, {}});
  if (!file) {
    return;
  }
  fs::path target = *file;
  // For example, "book" becomes "book.epub", while "book.zip" is kept as given.
  if (target.extension().empty()) {
    target += ".epub";
  }
  EpubExport publisher(EpubLookOf(setup_.settings, workbench_->blocks(), workbench_->book_path()));
  PublishOptions options;
  options.include_hidden = true;
  options.replace = true;  // the save dialog asked
  const Status done = Publish(publisher, target, options, *progress_);
  if (!done.ok()) {
    TellFailure(prompts_, done);
    return;
  }
  prompts_.Tell(kEpubDone);
}

void MainWindow::ExportText() {
  if (!MayExport()) {
    return;
  }
  if (std::optional<fs::path> file =
          dialogs_.AskSavePath({"导出文件", std::string(kTextFilter), {}, {}})) {
    // Text and catalogue exports are written in GBK.
    TextExport publisher(TextEncoding::kGbk);
    PublishTo(publisher, *file);
  }
}

void MainWindow::ExportCatalogue() {
  if (!MayExport()) {
    return;
  }
  if (std::optional<fs::path> file =
          dialogs_.AskSavePath({"导出目录", std::string(kTextFilter), {}, {}})) {
    CatalogueExport publisher(TextEncoding::kGbk);
    PublishTo(publisher, *file);
  }
}

void MainWindow::ExportShownDocument() {
  if (!current_.valid() || !MayExport()) {
    return;
  }
  const Catalogue& catalogue = workbench_->catalogue();
  const EntryRecord& record = catalogue.record(current_);
  // The extension comes from the entry's record. The suggested name is the entry's name, cut to
  // 250 characters, with "entry" as the fallback.
  const std::string extension = EntryFileExtension(record);
  const std::string caption = gbk::ToUtf8Lossy(catalogue.name(current_));
  const std::string name = SafeFileName(ExportName(CutToCharacters(caption, 250)), "", "entry");
  std::optional<fs::path> file = dialogs_.AskSavePath({"导出文档", "", {}, name});
  if (!file) {
    return;
  }
  fs::path target = *file;
  // The extension is searched for anywhere in the path text. For example, "notes" becomes
  // "notes.txt", while "notes.txt" is kept.
  if (target.string().find(extension) == std::string::npos) {
    target += extension;
  }
  // Only the status of the extraction is used.
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(record, workbench_->data_sources(), target);
  if (!written.ok()) {
    TellFailure(prompts_, written.status());
  }
}

void MainWindow::ExportBranch() {
  if (!current_.valid() || !MayExport()) {
    return;
  }
  if (std::optional<fs::path> folder = dialogs_.AskSavePath({"选择导出的文件夹", "", {}, {}})) {
    BranchFilesExport publisher;
    PublishTo(publisher, *folder, current_);
  }
}

// Runs without MayExport's checks. It counts the whole book through the same "publish" scratch
// folder, under a wait cursor. The shown-document figures come from the rich-text editor, with
// lines counted as text blocks.
void MainWindow::CountBookCharacters() {
  const fs::path scratch = workbench_->working_folder().path() / "publish";
  std::error_code error;
  fs::create_directories(scratch, error);
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  const uint64_t total =
      mz::BookCharacterCount(workbench_->catalogue(), workbench_->data_sources(), scratch);
  QApplication::restoreOverrideCursor();
  fs::remove_all(scratch, error);
  const QTextDocument* document = rich_text_page()->editor()->document();
  const uint64_t shown = CharacterCount(ToUtf8(document->toPlainText()));
  prompts_.Tell("文书总字数：" + std::to_string(total) + "\r\n当前文档字数大约：" +
                std::to_string(shown) + "\n当前文档行数：" +
                std::to_string(document->blockCount()));
}

void MainWindow::CountShownDocument() {
  // Only the rich-text pane has an editor document to count.
  if (pane() != Pane::kRichText) {
    prompts_.Tell("只能统计文本及生成搜索索引的网页格式文档!");
    return;
  }
  const QString text = rich_text_page()->editor()->document()->toPlainText();
  prompts_.Tell("当前文档字数大约：" + std::to_string(CharacterCount(ToUtf8(text))));
}

// Outside the rich-text pane it returns silently. Sum and average are printed with 15 significant
// digits, so 0.1 plus 0.2 shows as 0.3.
void MainWindow::SumSelection() {
  if (pane() != Pane::kRichText) {
    return;
  }
  const QString selected = rich_text_page()->editor()->textCursor().selectedText();
  const NumberSum sum = SumOfNumbers(selected.toStdU16String());
  prompts_.Tell("所选的数字总和为: " + QString::number(sum.sum, 'g', 15).toStdString() +
                " 平均值：" + QString::number(sum.average, 'g', 15).toStdString());
}

}  // namespace mz::gui
