// The window's full-text index commands: they run the core's index commands on the
// open book and tell the outcome.
#include <QApplication>
#include <QCursor>

#include "app/search_index_commands.h"
#include "catalogue_dialogs.h"
#include "main_window.h"
#include "qt_text.h"

namespace mz::gui {

void MainWindow::IndexCommand(Command which) {
  if (!StoreShownDocument()) {
    return;
  }
  // The commands run to the end before the window answers again; LibreOffice reads
  // every Word document in one run.
  QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  Result<size_t> done = size_t{0};
  switch (which) {
    case Command::kWebPageIndex:
      done = MakeWebPageIndex(*workbench_);
      break;
    case Command::kWordIndex:
    case Command::kWordIndexBranch: {
      OfficeConverter converter;
      converter.program = ToUtf8(setup_.office_converter);
      converter.profile = workbench_->working_folder().path() / "office-profile";
      done = MakeWordIndex(*workbench_,
                           which == Command::kWordIndexBranch ? current_ : NodeHandle{},
                           converter);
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
