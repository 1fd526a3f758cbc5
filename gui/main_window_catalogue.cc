// The main window's catalogue commands and password commands: the catalogue bar and
// menu, the properties and recycle-bin windows, and the password dialogs. Each turns a
// user action into a call on the catalogue editor or the workbench and then brings the
// tree and the document pane in step with the catalogue.
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QVBoxLayout>

#include "base/gbk.h"
#include "catalogue_dialogs.h"
#include "entry_properties_dialog.h"
#include "main_window.h"
#include "password_dialogs.h"
#include "qt_text.h"
#include "recycle_bin_panel.h"

namespace mz::gui {

// --- Catalogue commands ---

QWidget* MainWindow::BuildCatalogueBar(QWidget* parent) {
  // Builds the catalogue-editing toolbar from the window's shared command actions, so each button
  // is the same QAction that other menus hold. The bar's own show/hide action and every button are
  // passed to Govern under kCatalogueEditing.
  auto* bar = new QToolBar(parent);
  bar->setIconSize(QSize(16, 16));
  Govern(ModeCommand::kCatalogueEditing, bar->toggleViewAction());
  struct Button {
    Command command;
    const char* caption;  // also its tooltip
    QStyle::StandardPixmap icon;
  };
  // Order here is the order on the bar. Each icon is a standard style pixmap, so the bar's look
  // follows the current Qt style.
  const Button buttons[] = {
      {Command::kAddEntry, "添加新目录", QStyle::SP_FileIcon},
      {Command::kAddChildEntry, "添加子目录", QStyle::SP_FileDialogNewFolder},
      {Command::kInsertEntry, "插入目录", QStyle::SP_FileDialogStart},
      {Command::kDeleteEntry, "删除目录", QStyle::SP_TrashIcon},
      {Command::kMoveUp, "上移目录", QStyle::SP_ArrowUp},
      {Command::kMoveDown, "下移目录", QStyle::SP_ArrowDown},
      {Command::kMoveLeft, "左移目录", QStyle::SP_ArrowLeft},
      {Command::kMoveRight, "右移目录", QStyle::SP_ArrowRight},
      {Command::kMoveToTop, "移到顶部", QStyle::SP_MediaSkipBackward},
      {Command::kMoveToBottom, "移到底部", QStyle::SP_MediaSkipForward},
  };
  for (const Button& button : buttons) {
    // Setting the icon, icon text and menu-icon flag changes the shared action itself, so every
    // menu holding it sees the change; icons stay hidden in menus.
    QAction* shared = command(button.command);
    shared->setIcon(style()->standardIcon(button.icon));
    shared->setIconVisibleInMenu(false);
    shared->setIconText(QString::fromUtf8(button.caption));
    bar->addAction(shared);
    Govern(ModeCommand::kCatalogueEditing, shared);
  }
  return bar;
}

// Builds the tree's right-click menu from the same shared actions. Entries added through `add` are
// governed under kCatalogueContextMenu; the count, expand and collapse actions are added directly
// and are not.
void MainWindow::BuildCatalogueMenu() {
  catalogue_menu_ = new QMenu(tree_);
  QMenu* menu = catalogue_menu_;
  auto add = [this](QMenu* into, Command each) {
    into->addAction(command(each));
    Govern(ModeCommand::kCatalogueContextMenu, command(each));
  };
  add(menu, Command::kAddEntry);
  add(menu, Command::kAddChildEntry);
  add(menu, Command::kInsertEntry);
  QMenu* sort = menu->addMenu(QStringLiteral("目录排序"));
  add(sort, Command::kSortAscending);
  add(sort, Command::kSortDescending);
  QMenu* more = menu->addMenu(QStringLiteral("更多目录操作"));
  for (Command each : {Command::kRenameEntry, Command::kDeleteEntry, Command::kShowAllHidden,
                       Command::kClearBranch, Command::kClearAll, Command::kDeleteEmptyEntries,
                       Command::kDeleteRepeatedNames, Command::kEntryPassword,
                       Command::kBatchRename, Command::kJump}) {
    add(more, each);
  }
  add(menu, Command::kProperties);
  add(menu, Command::kRecycleBin);
  add(menu, Command::kWordIndexBranch);
  // Counts are allowed in every mode.
  more->addAction(command(Command::kCountEntries));
  menu->addSeparator();
  menu->addAction(command(Command::kExpandAll));
  menu->addAction(command(Command::kCollapseAll));
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    catalogue_menu_->popup(tree_->viewport()->mapToGlobal(position));
  });
  // The Delete key deletes the selected entry while the tree has the focus (not while a
  // name is edited in place: the editor takes its own keys).
  QAction* remove = command(Command::kDeleteEntry);
  remove->setShortcut(QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetShortcut);
  tree_->addAction(remove);
}

// When the rich-text pane shows an entry, the editor state carries the shown text converted to GBK
// and a store callback. The callback holds a copy of the document taken now, not the live page.
// With an empty catalogue (visible_count 0) nothing is carried.
void MainWindow::AddEntry(AddPosition position) {
  if (workbench_->read_only()) {
    return;
  }
  EditorState editor;
  editor.showing = pane() == Pane::kRichText && workbench_->catalogue().visible_count() > 0;
  if (editor.showing) {
    editor.text = gbk::FromUtf8Lossy(ToUtf8(rich_text_page()->editor()->toPlainText()));
    const rich::RichText document = rich_text_page()->Document();
    editor.store = [this, document](NodeHandle node) {
      return workbench_->StoreRichText(node, document, rich_text_page()->plain_text());
    };
  }
  // Add's error is turned into a Status that RunCatalogueCommand drops; the editor reports
  // failures itself.
  RunCatalogueCommand([this, position, editor] {
    Result<NodeHandle> added = editor_->Add(position, editor, NewEntryOptions{});
    return added.ok() ? Status::Ok() : added.status();
  });
  tree_->setFocus();
}

// The shown document is stored first; if storing fails the command never runs. Once it runs, the
// window is refreshed whatever the command returned.
void MainWindow::RunCatalogueCommand(const std::function<Status()>& command) {
  if (!StoreShownDocument()) {
    return;
  }
  (void)command();  // the command shows its own questions and refusals
  AfterCatalogueCommand();
}

// Picks the entry to show after a catalogue change: the marks' current entry if it is still in the
// catalogue, else the shown entry if still present, else the first entry. Example: deleting the
// shown entry with no valid mark falls back to index 0; an empty catalogue gives an invalid handle
// and AfterBookChanged.
void MainWindow::AfterCatalogueCommand() {
  const Catalogue& catalogue = workbench_->catalogue();
  NodeHandle wanted = workbench_->marks().current();
  if (!wanted.valid() || !catalogue.IndexOf(wanted)) {
    wanted = catalogue.IndexOf(current_) ? current_ : catalogue.NodeAtIndex(0);
  }
  const bool show_again = wanted != current_;
  // current_ is reset only when a different entry will be shown; otherwise only the location bar
  // is refreshed.
  if (show_again) {
    current_ = NodeHandle{};
  }
  RebuildCatalogue();
  MarkMultiSelection();
  if (!wanted.valid()) {
    AfterBookChanged();
    return;
  }
  if (show_again) {
    ShowEntry(*catalogue.IndexOf(wanted));
  } else {
    UpdateLocationBar(current_);
  }
  SelectShownInTree();
}

void MainWindow::MarkMultiSelection() {
  // Signals from the tree are blocked while backgrounds change; marked items get a pale yellow
  // background, others the default.
  const QSignalBlocker blocker(tree_);
  const EntryMarks& marks = workbench_->marks();
  for (const auto& [handle, item] : items_) {
    item->setBackground(0, marks.IsMarked(NodeHandle{handle}) ? QBrush(QColor(0xff, 0xe8, 0x9c))
                                                              : QBrush());
  }
}

// If Load fails the dialog never opens and nothing is refreshed.
void MainWindow::ShowProperties() {
  if (!StoreShownDocument()) {
    return;
  }
  EntryPropertiesDialog dialog(this, *workbench_, prompts_);
  dialog.SetFileDialogs(&dialogs_);
  dialog.SetSoftwareSettings(&settings_record(), setup_.settings.RecordFile());
  connect(&dialog, &EntryPropertiesDialog::ReadingPasswordRequested, this,
          [this] { ChangePassword(BookPassword::kReading); });
  if (!dialog.Load()) {
    return;
  }
  dialog.exec();
  // A page may have changed icons, names' marks or the document itself.
  const NodeHandle shown = current_;
  // Clearing current_ while setting the marks' current entry to the shown one makes
  // AfterCatalogueCommand pick that entry and, since it now differs from current_, show it again.
  current_ = NodeHandle{};
  workbench_->marks().set_current(shown);
  AfterCatalogueCommand();
}

// The bin is refused in read-only mode. Each Changed from the panel refreshes the tree while the
// dialog is still open.
void MainWindow::ShowRecycleBin() {
  if (workbench_->read_only() || !StoreShownDocument()) {
    return;
  }
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("回收站"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* panel = new RecycleBinPanel(&dialog, *workbench_, prompts_);
  layout->addWidget(panel);
  connect(panel, &RecycleBinPanel::Changed, this, [this] { AfterCatalogueCommand(); });
  connect(panel, &RecycleBinPanel::Closed, &dialog, &QDialog::accept);
  panel->Refresh();
  dialog.exec();
}

// The jump panel has no read-only check. Its leave check lets it ask LeaveDocument before moving,
// and each jump refreshes the tree and pane.
void MainWindow::ShowJumpPanel() {
  QDialog dialog(this);
  dialog.setWindowTitle(QStringLiteral("目录跳转"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* panel = new JumpPanel(&dialog, *workbench_, prompts_);
  layout->addWidget(panel);
  panel->SetLeaveCheck([this] { return LeaveDocument(); });
  connect(panel, &JumpPanel::Jumped, this, [this] { AfterCatalogueCommand(); });
  connect(panel, &JumpPanel::Closed, &dialog, &QDialog::accept);
  dialog.exec();
}

// --- Passwords ---

void MainWindow::UnlockEditing() {
  // Only a read-only book can be unlocked. On success the opening mode is applied again, the tree
  // rebuilt, and the shown entry shown again by clearing current_ first.
  if (!workbench_->read_only()) {
    return;
  }
  if (workbench_->UnlockEditing().ok()) {
    ApplyOpeningMode();
    RebuildCatalogue();
    if (const std::optional<size_t> index = current_index()) {
      current_ = NodeHandle{};
      ShowEntry(*index);
    }
  }
}

void MainWindow::ChangePassword(BookPassword which) {
  if (workbench_->read_only()) {
    return;
  }
  // Any value other than kOpen or kEdit gets the reading-password caption.
  const QString caption = which == BookPassword::kOpen   ? QStringLiteral("修改打开文件密码")
                          : which == BookPassword::kEdit ? QStringLiteral("更改编辑文档密码")
                                                         : QStringLiteral("设置阅读密码");
  // A book with a file is saved when its password changes: pending edits would go with
  // it, so the user decides about them first. No or Cancel changes nothing.
  if (!workbench_->book_path().empty() && (workbench_->changed() || DocumentPending())) {
    // The store callback reports an error status when the shown document cannot be stored.
    SaveQuestion question{std::string(kPasswordNeedsSaveQuestion), {}};
    question.document.modified = DocumentPending();
    question.document.store = [this] {
      return StoreShownDocument() ? Status::Ok() : Status::Error("sd");
    };
    // Only an explicit save continues; any other answer leaves the password as it was.
    if (workbench_->MaybeSave(question) != SaveAnswer::kSave) {
      return;
    }
  }
  const std::optional<PasswordChange> change = AskPasswordChange(this, caption, false);
  // The document is left only after the user confirms the dialog, so cancelling keeps the page
  // open; a refused leave also changes nothing.
  if (!change || !LeaveDocument()) {
    return;
  }
  (void)workbench_->ChangeBookPassword(which, gbk::FromUtf8Lossy(change->old_password),
                                       gbk::FromUtf8Lossy(change->new_password),
                                       gbk::FromUtf8Lossy(change->confirm));
  // The title is refreshed whether or not the change succeeded; ChangeBookPassword's status is not
  // checked here.
  UpdateTitle();
}

// Needs an editable book and a shown entry. The dialog's sub-entries choice is passed on with the
// three passwords, converted to GBK.
void MainWindow::SetEntryPassword() {
  if (workbench_->read_only() || !current_.valid()) {
    return;
  }
  const std::optional<PasswordChange> change =
      AskPasswordChange(this, QStringLiteral("设置目录密码"), true);
  if (!change) {
    return;
  }
  (void)workbench_->SetEntryPassword(current_, gbk::FromUtf8Lossy(change->old_password),
                                     gbk::FromUtf8Lossy(change->new_password),
                                     gbk::FromUtf8Lossy(change->confirm), change->sub_entries);
}

}  // namespace mz::gui
