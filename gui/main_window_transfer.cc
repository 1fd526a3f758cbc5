// The window's commands that move documents and entries: the conversions of the current
// entry's document, files and folders dropped on the catalogue, copy and paste of
// branches, a branch saved as a book, another book merged, backups on request and the
// recovery of a book from a working folder.
#include <QMenuBar>

#include "app/book_transfer.h"
#include "app/messages.h"
#include "base/clock.h"
#include "dialog_folders.h"
#include "main_window.h"
#include "platform/file_dialogs.h"
#include "qt_text.h"
#include "storage/book_backup.h"
#include "storage/book_recovery.h"
#include "storage/branch_writer.h"

namespace mz::gui {

namespace fs = std::filesystem;

namespace {

constexpr char kBranchBookFilter[] = "mzs格式文件(*.MZS)|*.mzs;*.MZS";
constexpr char kMergeBookFilter[] = "mzs格式文件(*.mzs)|*.mzs;*.MZS";
constexpr char kWorkingStoreFilter[] = "临时数据文件(*.tmp)|*.tmp";

// Tells a failure that nobody has told yet.
void TellUnshown(Prompts& prompts, const Status& status) {
  // Silence is kept for success, for a cancelled step and for a failure the transfer already
  // reported, so no failure is told twice and a dialog dismissed inside a transfer says nothing.
  if (!status.ok() && !status.shown() && !status.IsCancelled()) {
    prompts.Tell(status.message());
  }
}

// A drop on a label adds the files as children, and a drop before a node adds them in front of it.
// Below all entries, and any other value, adds them at the same level, with ImportDroppedFiles
// clearing the reference.
AddPosition PositionOfDrop(DropPoint point) {
  switch (point) {
    case DropPoint::kOnLabel:
      return AddPosition::kChild;
    case DropPoint::kBeforeNode:
      return AddPosition::kBefore;
    case DropPoint::kBelowAll:
      break;
  }
  return AddPosition::kSameLevel;
}

}  // namespace

// The conversions, copy, paste, branch save and merge go into the catalogue's context menu. Backup
// and recovery go into the menu bar's File menu, and only when a menu with that object name
// exists.
void MainWindow::BuildTransferCommands() {
  QMenu* menu = catalogue_menu_;
  menu->addSeparator();
  // Each context command is registered with Govern under the catalogue context mode, so what that
  // mode controls also applies to these actions.
  auto add = [this](QMenu* into, const QString& caption, std::function<void()> run) {
    QAction* added = into->addAction(caption, this, std::move(run));
    Govern(ModeCommand::kCatalogueContextMenu, added);
    return added;
  };
  QMenu* convert = menu->addMenu(QStringLiteral("文档转换"));
  convert->setObjectName(QStringLiteral("menu:Convert"));
  const std::pair<const char*, ConversionTarget> conversions[] = {
      {"转换为网页", ConversionTarget::kWebPage},
      {"转换为文本", ConversionTarget::kPlainText},
      {"转换为RTF", ConversionTarget::kRichText},
      {"转换为Word", ConversionTarget::kWord},
  };
  // Each action captures its own copy of the target, so the four commands stay distinct after the
  // loop.
  for (const auto& [caption, target] : conversions) {
    add(convert, QString::fromUtf8(caption), [this, target = target] { ConvertCommand(target); });
  }
  add(menu, QStringLiteral("复制目录"), [this] { CopyBranchCommand(); });
  add(menu, QStringLiteral("粘贴目录"), [this] { PasteBranchCommand(); });
  add(menu, QStringLiteral("目录另存为文书(mzs)"), [this] { SaveBranchCommand(); });
  add(menu, QStringLiteral("合并导入文件(&T)"), [this] { MergeBookCommand(); });

  if (auto* file = menuBar()->findChild<QMenu*>(QStringLiteral("menu:File"))) {
    // The two commands go just before the File menu's last action. On an empty menu before is null
    // and insertActions appends them.
    QAction* before = file->actions().isEmpty() ? nullptr : file->actions().back();
    QAction* backup = new QAction(QStringLiteral("备份数据"), file);
    connect(backup, &QAction::triggered, this, [this] { BackupCommand(); });
    QAction* recover = new QAction(QStringLiteral("恢复出错临时数据"), file);
    connect(recover, &QAction::triggered, this, [this] { RecoverCommand(); });
    file->insertActions(before, {backup, recover});
  }
  connect(
      tree_, &CatalogueView::FilesDropped, this,
      [this](const QStringList& paths, NodeHandle target, DropPoint point) {
        ImportDroppedFiles(paths, target, point);
      },
      Qt::QueuedConnection);  // not while the tree handles the drop
}

// The shown document is stored first so the conversion reads the editor's latest text. When no
// entry is current or the store fails, nothing happens.
void MainWindow::ConvertCommand(ConversionTarget target) {
  const NodeHandle node = current_;
  if (!node.valid() || !StoreShownDocument()) {
    return;
  }
  const Status converted = ConvertEntryDocument(*workbench_, node, target, WindowOfficeConverter());
  if (!converted.ok()) {
    TellUnshown(prompts_, converted);
    return;
  }
  // The same entry, shown again with its new document.
  workbench_->marks().set_current(node);
  current_ = NodeHandle{};
  AfterCatalogueCommand();
  UpdateTitle();
}

ImportedFiles MainWindow::ImportDroppedFiles(const QStringList& paths, NodeHandle target,
                                             DropPoint point) {
  // A read-only book or an empty drop returns Cancelled with nothing imported, a status
  // TellUnshown keeps quiet about.
  if (workbench_->read_only() || paths.isEmpty()) {
    return ImportedFiles{{}, Status::Cancelled(), 0};
  }
  FileImport import;
  import.options.page_links = PageLinks::kProcess;
  import.position = PositionOfDrop(point);
  import.reference = point == DropPoint::kBelowAll ? NodeHandle{} : target;
  std::vector<fs::path> files;
  for (const QString& path : paths) {
    files.push_back(ToPath(path));
  }
  return RunImport(files, std::move(import));
}

// The shown document is stored before copying, so the branch carries edits still in the editor.
void MainWindow::CopyBranchCommand() {
  if (!current_.valid() || !StoreShownDocument()) {
    return;
  }
  TellUnshown(prompts_, BookTransfer(*workbench_).Copy(current_));
}

void MainWindow::PasteBranchCommand() {
  if (!StoreShownDocument()) {
    return;
  }
  Result<NodeHandle> pasted = BookTransfer(*workbench_).Paste(current_);
  if (!pasted.ok()) {
    TellUnshown(prompts_, pasted.status());
    return;
  }
  // The pasted entry becomes current before the catalogue refresh, so the refresh shows it.
  workbench_->marks().set_current(*pasted);
  AfterCatalogueCommand();
  UpdateTitle();
}

void MainWindow::SaveBranchCommand() {
  if (!current_.valid() || !StoreShownDocument()) {
    return;
  }
  const DialogFolders folders(setup_.settings.path());
  // The dialog repeats until the user cancels or a target is accepted. Each refused target is told
  // and the dialog asked again.
  for (;;) {
    const std::optional<fs::path> chosen = dialogs_.AskSavePath(FileDialogRequest{
        "文件另存为", kBranchBookFilter, ToPath(folders.Last(QStringLiteral("branch"))), {}});
    if (!chosen) {
      return;
    }
    // The folder is remembered before the checks, so a refused choice still opens the next dialog
    // in that folder.
    folders.Remember(QStringLiteral("branch"), PathText(*chosen));
    fs::path target = *chosen;
    // Only a name without an extension gets .mzs: "notes" becomes "notes.mzs", while "notes.txt"
    // is kept as it is.
    if (target.extension().empty()) {
      target += ".mzs";
    }
    // The book's own file is refused, and so is any other existing file unless the
    // settings allow replacing files: the dialog comes again.
    std::error_code error;
    // The error-code overloads keep the checks from throwing, and any failure counts as false. The
    // own book is checked first, so it is refused even when overwriting is allowed.
    if (!workbench_->book_path().empty() && fs::exists(target, error) &&
        fs::equivalent(target, workbench_->book_path(), error)) {
      prompts_.Tell(kBranchOverOwnBookMessage);
      continue;
    }
    if (!window_settings_.allow_overwrite && fs::exists(target, error)) {
      prompts_.Tell(kFileExists);
      continue;
    }
    TellUnshown(prompts_, BookTransfer(*workbench_).SaveBranch(current_, target));
    return;
  }
}

// The chosen book is merged with an empty reference handle. The first merged entry then becomes
// current.
void MainWindow::MergeBookCommand() {
  if (workbench_->read_only() || !StoreShownDocument()) {
    return;
  }
  const DialogFolders folders(setup_.settings.path());
  const std::optional<fs::path> chosen = dialogs_.AskOpenPath(FileDialogRequest{
      "添加文件", kMergeBookFilter, ToPath(folders.Last(QStringLiteral("merge"))), {}});
  if (!chosen) {
    return;
  }
  folders.Remember(QStringLiteral("merge"), PathText(*chosen));
  Result<NodeHandle> first = BookTransfer(*workbench_).Merge(*chosen, NodeHandle{});
  if (!first.ok()) {
    TellUnshown(prompts_, first.status());
    return;
  }
  workbench_->marks().set_current(*first);
  AfterCatalogueCommand();
  UpdateTitle();
}

// A book that has not yet been written to disk cannot be backed up. In big-file mode the warning
// is only shown and the backup still runs.
void MainWindow::BackupCommand() {
  const fs::path book = workbench_->book_path();
  if (book.empty() || !fs::exists(book)) {
    prompts_.Tell("请先进行保存，再进行备份吧!");
    return;
  }
  if (workbench_->big_file_mode()) {
    prompts_.Tell("大文件方式管理，只备份索引数据!\n需要完整数据备份，请进行另存为!");
  }
  const fs::path configured = setup_.settings.Remembered(RememberedPath::kBackupFolder);
  // The backup's name comes from the book, the folder BackupFolder picks from the book and the
  // configured folder, and the current local time.
  const fs::path target = BackupPath(book, BackupFolder(book, configured), LocalTime::Now());
  if (const Status copied = CopyBookFile(book, target); !copied.ok()) {
    TellUnshown(prompts_, copied);
    return;
  }
  prompts_.Tell("备份的文件为：" + target.string() + "\n需要恢复数据把后缀名.bak1改为.mzs即可");
}

void MainWindow::RecoverCommand() {
  prompts_.Tell(
      "恢复数据之前请关闭本程序的其它窗口；恢复的数据写入一个新文件，原有文件不会被改动。");
  // The user picks the content store (N.tmp) of the working folder left behind; its
  // folder is the one recovered.
  const std::optional<fs::path> store = dialogs_.AskOpenPath(FileDialogRequest{
      "打开出错文件!!!", kWorkingStoreFilter, workbench_->working_folder().root(), {}});
  if (!store) {
    return;
  }
  // The store picked in the first dialog only names the folder to recover. RecoverBook receives
  // its parent directory.
  const std::optional<fs::path> chosen = dialogs_.AskSavePath(FileDialogRequest{
      "恢复的数据另存为", kBranchBookFilter, workbench_->book_path().parent_path(), {}});
  if (!chosen) {
    return;
  }
  fs::path target = *chosen;
  if (target.extension().empty()) {
    target += ".mzs";
  }
  workbench_->progress().Report("正在恢复数据...");
  Result<WrittenBook> written =
      RecoverBook(store->parent_path(), target, workbench_->working_folder(), workbench_->random(),
                  LocalTime::Now());
  // Progress is finished before the result is checked, so the progress display also ends when
  // recovery fails.
  workbench_->progress().Finish();
  if (!written.ok()) {
    TellUnshown(prompts_, written.status());
    return;
  }
  prompts_.Tell("数据已恢复到：" + target.string() + "\n请打开该文件检查数据是否正确。");
}

}  // namespace mz::gui
