// How the main window ends: the exit's clean-up, an end asked for from outside (a
// termination signal), the desktop session ending, and the end of one book before
// another opens from the recent-files list.
#include <QApplication>
#include <QSessionManager>

#include "base/gbk.h"
#include "main_window.h"

namespace mz::gui {

void MainWindow::FinishExit(bool keep_work) {
  if (finished_) {
    return;
  }
  finished_ = true;
  ExitFiles files;
  files.settings = &setup_.settings;
  files.recent = &recent_;
  files.instance_id = setup_.instance_id;
  files.keep_working_folder = keep_work;
  workbench_->CleanUp(files);
  SavePlacement();
  SaveFloatingWindowBounds();
}

void MainWindow::EndWithoutQuestions() {
  bool keep = !workbench_->read_only() && workbench_->changed();
  // An edit still only in the editor goes into the working folder's stores, where a
  // recovery finds it; the book file itself is not touched.
  if (!workbench_->read_only() && DocumentPending() && current_.valid() &&
      workbench_
          ->StoreRichText(current_, rich_text_page()->Document(), rich_text_page()->plain_text())
          .ok()) {
    keep = true;
  }
  FinishExit(keep);
  QApplication::quit();
}

void MainWindow::AnswerSessionEnd(QSessionManager& manager) {
  // The state a next start needs is written whatever the answer.
  SavePlacement();
  if (!workbench_->read_only()) {
    (void)recent_.Save(setup_.settings.RecentFiles());
  }
  const bool unsaved = !workbench_->read_only() && workbench_->catalogue().entry_count() > 0 &&
                       (workbench_->changed() || DocumentPending());
  if (!unsaved) {
    return;
  }
  if (!manager.allowsInteraction()) {
    manager.cancel();  // no question may be asked: the session waits for the user
    return;
  }
  raise();
  activateWindow();
  const bool may_end = MaybeSave();
  manager.release();
  if (!may_end) {
    manager.cancel();
  }
}

}  // namespace mz::gui
