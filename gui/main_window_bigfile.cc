// Big-file mode in the window: one command creates a new, empty big-file book, one
// switches the open book into or out of it,
// one compacts its data files. The workbench does the work and shows every message.
#include <QMenu>

#include "app/big_file_creation.h"
#include "main_window.h"

namespace mz::gui {

void MainWindow::AddBigFileCommands(QMenu* file) {
  QAction* create = file->addAction(QStringLiteral("新建大文件方式文书(&G)"), this, [this] {
    (void)NewBigFileBookCommand(*workbench_, dialogs_);
    AfterBookChanged();
  });
  create->setObjectName(QStringLiteral("command:NewBigFileBook"));
  QAction* bigfile = file->addAction(QStringLiteral("大文件方式管理数据(&B)"), this, [this] {
    (void)workbench_->SwitchBigFileMode(!workbench_->big_file_mode());
    AfterBookChanged();
  });
  bigfile->setObjectName(QStringLiteral("command:BigFileMode"));
  bigfile->setCheckable(true);
  QAction* compact = file->addAction(QStringLiteral("整理大文件数据(&Z)"), this, [this] {
    (void)workbench_->CompactBigFileCommand();
    AfterBookChanged();
  });
  compact->setObjectName(QStringLiteral("command:CompactBigFile"));
  connect(file, &QMenu::aboutToShow, this, [this, bigfile, compact] {
    bigfile->setChecked(workbench_->big_file_mode());
    compact->setEnabled(workbench_->big_file_mode());
  });
}

}  // namespace mz::gui
