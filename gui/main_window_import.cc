// The window's import commands: the import options panel, then the batch import of
// chosen documents or the import of a folder tree, on the progress panel with "取消".
#include <QCheckBox>
#include <QFileDialog>
#include <QMenuBar>
#include <QToolBar>

#include "app/epub_import.h"
#include "app/search_index_commands.h"
#include "catalogue_dialogs.h"
#include "dialog_folders.h"
#include "import_dialog.h"
#include "import_panel.h"
#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {

namespace fs = std::filesystem;

// The import command is a no-op on a read-only book. Otherwise the options panel comes first, then
// either a folder picker or a multi-file picker. The chosen paths go to ImportPathsCommand with
// the panel's options. Cancelling at any step imports nothing.
void MainWindow::ImportCommand() {
  if (workbench_->read_only()) {
    return;  // the panel never opens while the book cannot change
  }
  // The second argument is whether the book already has a file path on disk.
  ImportDialog dialog(this, !workbench_->book_path().empty());
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  FileImport import = dialog.Import();
  // Relative paths are measured from the folder that holds the book file.
  if (dialog.relative_box()->isChecked()) {
    import.options.relative_to_folder = workbench_->book_path().parent_path();
  }
  std::vector<fs::path> paths;
  const DialogFolders folders(setup_.settings.path());
  // A folder choice yields one path, the folder itself; the import walks its tree.
  if (dialog.choice() == ImportDialog::Choice::kFolder) {
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("导入文件夹"), folders.Last(QStringLiteral("import-folder")));
    if (folder.isEmpty()) {
      return;
    }
    folders.Remember(QStringLiteral("import-folder"), folder);
    paths.push_back(ToPath(folder));
  } else {
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QStringLiteral("批量导入文档--选择要导入的文件类型;按住ctrl键可进行多选"),
        folders.Last(QStringLiteral("import")));
    // Only the first chosen file's location is remembered as the next starting folder. A cancelled
    // dialog returns an empty list, so nothing is remembered.
    if (!files.isEmpty()) {
      folders.Remember(QStringLiteral("import"), files.front());
    }
    for (const QString& file : files) {
      paths.push_back(ToPath(file));
    }
  }
  // An empty selection never reaches the import.
  if (!paths.empty()) {
    ImportPathsCommand(paths, std::move(import));
  }
}

OfficeConverter MainWindow::WindowOfficeConverter() const {
  OfficeConverter office;
  office.program = ToUtf8(setup_.office_converter);
  // The office converter's profile lives in the working folder, beside the other scratch data.
  office.profile = workbench_->working_folder().path() / "office-profile";
  return office;
}

// The shown entry becomes the reference the new entries are placed against.
ImportedFiles MainWindow::ImportPathsCommand(const std::vector<fs::path>& paths,
                                             FileImport import) {
  import.reference = current_;
  return RunImport(paths, std::move(import));
}

ImportedFiles MainWindow::RunImport(const std::vector<fs::path>& paths, FileImport import) {
  // The shown document is saved first. If that fails, nothing is imported and the result is
  // Cancelled with no files.
  if (!StoreShownDocument()) {
    return ImportedFiles{{}, Status::Cancelled(), 0};
  }
  const SettingsRecord& settings = settings_record();
  import.options.page_title_from_file_name = settings.Switch(settings::kPageImportNameFromFile);
  import.options.text_title_from_first_line = settings.Switch(settings::kTextImportFirstLineTitle);
  ImportLog log(setup_.settings.path() / kImportLogName);
  import.log = &log;
  const OfficeConverter office = WindowOfficeConverter();
  // With that setting on, the office pointer stays unset. Otherwise it points at the local
  // converter, which outlives the import call.
  if (!settings.Switch(settings::kNoIndexForWordImport)) {
    import.office = &office;
  }
  // The panel is built once, on first import, and reused afterwards.
  if (import_panel_ == nullptr) {
    import_panel_ = new ImportPanel(this, {centralWidget(), menuBar(), toolbar_});
  }
  ImportPanel* panel = import_panel_;
  import.on_tally = [panel](const ImportTally& tally) {
    panel->ShowFiles(tally.files_done, tally.files_total);
  };
  // An EPUB book becomes a branch of its own (epub_import.h); the rest import as files.
  std::vector<fs::path> files;
  for (const fs::path& path : paths) {
    // A failed EPUB is reported on its own and does not stop the other paths.
    if (!IsEpubFile(path)) {
      files.push_back(path);
    } else if (Result<std::vector<NodeHandle>> branch =
                   ImportEpub(*workbench_, path, import.position, import.reference, *panel);
               !branch.ok()) {
      TellFailure(prompts_, branch.status());
    }
  }
  const ImportedFiles imported = ImportPaths(*workbench_, files, import, *panel);
  AfterCatalogueCommand();
  UpdateTitle();
  // The log's summary is shown only when it has something to say.
  if (const std::string summary = log.Summary(); !summary.empty()) {
    prompts_.Tell(summary);
  }
  return imported;
}

}  // namespace mz::gui
