// The window's full-text index commands: they run the core's index commands on the
// open book under a progress window whose "取消" stops them, and tell the outcome.
#include <QApplication>
#include <QCursor>

#include "app/search_index_commands.h"
#include "cancellable_progress.h"
#include "catalogue_dialogs.h"
#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {

void MainWindow::IndexCommand(Command which) {
  if (!StoreShownDocument()) {
    return;
  }
  // The progress window is modal to this window: no other command starts while the
  // index is made. A stop keeps the copies made so far.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  CancellableProgress window(this, QStringLiteral("全文搜索索引"),
                             QStringLiteral("index:progress"));
  const auto telling = [&window](const char* what) {
    return [&window, what](size_t done, size_t total) {
      return window.Step(
          QStringLiteral("%1 %2/%3").arg(QString::fromUtf8(what)).arg(done).arg(total), done,
          total);
    };
  };
  Result<size_t> done = size_t{0};
  switch (which) {
    case Command::kWebPageIndex:
      done = MakeWebPageIndex(*workbench_, telling("正在生成网页文档搜索索引"));
      break;
    case Command::kWordIndex:
    case Command::kWordIndexBranch: {
      OfficeConverter converter;
      converter.program = ToUtf8(setup_.office_converter);
      converter.profile = workbench_->working_folder().path() / "office-profile";
      done =
          MakeWordIndex(*workbench_, which == Command::kWordIndexBranch ? current_ : NodeHandle{},
                        converter, telling("正在生成Word文档搜索索引"));
      break;
    }
    case Command::kClearSearchIndex:
      QApplication::restoreOverrideCursor();  // the question comes first
      done = ClearSearchIndex(*workbench_, /*ask=*/true);
      QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
      break;
    default:
      break;
  }
  QApplication::restoreOverrideCursor();
  UpdateTitle();
  if (!done.ok()) {
    if (!done.status().IsCancelled()) {
      TellFailure(prompts_, done.status());
    }
    return;
  }
  if (which == Command::kWebPageIndex) {
    prompts_.Tell(kWebIndexDoneMessage);
  } else if (which == Command::kWordIndex || which == Command::kWordIndexBranch) {
    prompts_.Tell(*done == 0 ? kWordIndexAlreadyMessage : kWordIndexDoneMessage);
  }
}

}  // namespace mz::gui
