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
  auto* bar = new QToolBar(parent);
  bar->setIconSize(QSize(16, 16));
  mode_actions_[ModeCommand::kCatalogueEditing].push_back(bar->toggleViewAction());
  struct Button {
    const char* caption;
    QStyle::StandardPixmap icon;
    std::function<void()> run;
  };
  const std::vector<Button> buttons = {
      {"添加新目录", QStyle::SP_FileIcon, [this] { AddEntry(AddPosition::kSameLevel); }},
      {"添加子目录", QStyle::SP_FileDialogNewFolder, [this] { AddEntry(AddPosition::kChild); }},
      {"插入目录", QStyle::SP_FileDialogStart, [this] { AddEntry(AddPosition::kBefore); }},
      {"删除目录", QStyle::SP_TrashIcon,
       [this] { RunCatalogueCommand([this] { return editor_->Delete(); }); }},
      {"上移目录", QStyle::SP_ArrowUp,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kUp); }); }},
      {"下移目录", QStyle::SP_ArrowDown,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kDown); }); }},
      {"左移目录", QStyle::SP_ArrowLeft,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kLeft); }); }},
      {"右移目录", QStyle::SP_ArrowRight,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kRight); }); }},
      {"移到顶部", QStyle::SP_MediaSkipBackward,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kTop); }); }},
      {"移到底部", QStyle::SP_MediaSkipForward,
       [this] { RunCatalogueCommand([this] { return editor_->Move(MoveDirection::kBottom); }); }},
  };
  for (const Button& button : buttons) {
    QAction* added = bar->addAction(style()->standardIcon(button.icon), QString::fromUtf8(button.caption));
    added->setObjectName(QStringLiteral("catalogue:") + added->text());
    connect(added, &QAction::triggered, this, button.run);
    mode_actions_[ModeCommand::kCatalogueEditing].push_back(added);
  }
  return bar;
}

void MainWindow::BuildCatalogueMenu() {
  catalogue_menu_ = new QMenu(tree_);
  QMenu* menu = catalogue_menu_;
  auto add = [this](QMenu* into, const char* caption, std::function<void()> run) {
    QAction* added = into->addAction(QString::fromUtf8(caption), this, run);
    mode_actions_[ModeCommand::kCatalogueContextMenu].push_back(added);
    return added;
  };
  add(menu, "添加新目录(&N)", [this] { AddEntry(AddPosition::kSameLevel); });
  add(menu, "添加子目录(&Z)", [this] { AddEntry(AddPosition::kChild); });
  add(menu, "插入目录(前)(&I)", [this] { AddEntry(AddPosition::kBefore); });
  QMenu* sort = menu->addMenu(QStringLiteral("目录排序"));
  add(sort, "升序", [this] {
    RunCatalogueCommand([this] { return editor_->Sort(SortOrder::kAscending); });
  });
  add(sort, "降序", [this] {
    RunCatalogueCommand([this] { return editor_->Sort(SortOrder::kDescending); });
  });
  QMenu* more = menu->addMenu(QStringLiteral("更多目录操作"));
  add(more, "重命名目录(&F)", [this] {
    if (QTreeWidgetItem* item = tree_->currentItem()) {
      tree_->editItem(item);
    }
  });
  add(more, "删除目录(&D)", [this] { RunCatalogueCommand([this] { return editor_->Delete(); }); });
  add(more, "恢复全部目录为不隐藏",
      [this] { RunCatalogueCommand([this] { return editor_->ShowAllHidden(); }); });
  add(more, "清空当前目录及子目录内容", [this] {
    RunCatalogueCommand([this] { return editor_->ClearContents(ClearScope::kCurrentBranch); });
  });
  add(more, "清空所有目录内容",
      [this] { RunCatalogueCommand([this] { return editor_->ClearContents(ClearScope::kAll); }); });
  add(more, "删除空文档的目录",
      [this] { RunCatalogueCommand([this] { return editor_->DeleteEntriesWithoutData(); }); });
  add(more, "删除相同目录名的目录",
      [this] { RunCatalogueCommand([this] { return editor_->DeleteRepeatedNames(); }); });
  add(more, "设置目录密码", [this] { SetEntryPassword(); });
  add(more, "批量修改目录名", [this] {
    if (StoreShownDocument() && BatchRenameDialog::Run(this, *workbench_, prompts_)) {
      AfterCatalogueCommand();
    }
  });
  add(more, "目录跳转", [this] { ShowJumpPanel(); });
  add(menu, "目录属性设置", [this] { ShowProperties(); });
  add(menu, "回收站", [this] { ShowRecycleBin(); });
  // Counts are allowed in every mode.
  more->addAction(QStringLiteral("目录数统计"), this, [this] { editor_->ShowCounts(); });
  menu->addSeparator();
  menu->addAction(QStringLiteral("展开全部目录(&O)"), tree_, &QTreeWidget::expandAll);
  menu->addAction(QStringLiteral("关闭全部目录(&C)"), tree_, &QTreeWidget::collapseAll);
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    catalogue_menu_->popup(tree_->viewport()->mapToGlobal(position));
  });
  auto* remove = new QAction(tree_);
  remove->setShortcut(QKeySequence::Delete);
  remove->setShortcutContext(Qt::WidgetShortcut);
  connect(remove, &QAction::triggered, this, [this] {
    if (!workbench_->read_only() && !tree_->editing()) {
      RunCatalogueCommand([this] { return editor_->Delete(); });
    }
  });
  tree_->addAction(remove);
}

void MainWindow::AddEntry(AddPosition position) {
  if (workbench_->read_only()) {
    return;
  }
  EditorState editor;
  editor.showing = pane() == Pane::kRichText && workbench_->catalogue().visible_count() > 0;
  if (editor.showing) {
    editor.text = gbk::FromUtf8Lossy(ToUtf8(rich_text_->editor()->toPlainText()));
    const rich::RichText document = rich_text_->Document();
    editor.store = [this, document](NodeHandle node) {
      return workbench_->StoreRichText(node, document, rich_text_->plain_text());
    };
  }
  RunCatalogueCommand([this, position, editor] {
    Result<NodeHandle> added = editor_->Add(position, editor, NewEntryOptions{});
    return added.ok() ? Status::Ok() : added.status();
  });
  tree_->setFocus();
}

void MainWindow::RunCatalogueCommand(const std::function<Status()>& command) {
  if (!StoreShownDocument()) {
    return;
  }
  (void)command();  // the command shows its own questions and refusals
  AfterCatalogueCommand();
}

void MainWindow::AfterCatalogueCommand() {
  const Catalogue& catalogue = workbench_->catalogue();
  NodeHandle wanted = workbench_->marks().current();
  if (!wanted.valid() || !catalogue.IndexOf(wanted)) {
    wanted = catalogue.IndexOf(current_) ? current_ : catalogue.NodeAtIndex(0);
  }
  const bool show_again = wanted != current_;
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
  const QSignalBlocker blocker(tree_);
  const EntryMarks& marks = workbench_->marks();
  for (const auto& [handle, item] : items_) {
    item->setBackground(0, marks.IsMarked(NodeHandle{handle}) ? QBrush(QColor(0xff, 0xe8, 0x9c))
                                                              : QBrush());
  }
}

void MainWindow::ShowProperties() {
  if (!StoreShownDocument()) {
    return;
  }
  EntryPropertiesDialog dialog(this, *workbench_, prompts_);
  dialog.SetFileDialogs(&dialogs_);
  connect(&dialog, &EntryPropertiesDialog::ReadingPasswordRequested, this,
          [this] { ChangePassword(BookPassword::kReading); });
  if (!dialog.Load()) {
    return;
  }
  dialog.exec();
  // A page may have changed icons, names' marks or the document itself.
  const NodeHandle shown = current_;
  current_ = NodeHandle{};
  workbench_->marks().set_current(shown);
  AfterCatalogueCommand();
}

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
  const QString caption = which == BookPassword::kOpen   ? QStringLiteral("修改打开文件密码")
                          : which == BookPassword::kEdit ? QStringLiteral("更改编辑文档密码")
                                                         : QStringLiteral("设置阅读密码");
  const std::optional<PasswordChange> change = AskPasswordChange(this, caption, false);
  if (!change || !LeaveDocument()) {
    return;
  }
  (void)workbench_->ChangeBookPassword(which, gbk::FromUtf8Lossy(change->old_password),
                                       gbk::FromUtf8Lossy(change->new_password),
                                       gbk::FromUtf8Lossy(change->confirm));
  UpdateTitle();
}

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
