// The e-book executable in the window: the generation command and the start of a book
// carried by this program's own file.
#include <QMenu>
#include <QStatusBar>
#include <system_error>

#include "app/launcher_entry.h"
#include "base/gbk.h"
#include "main_window.h"
#include "publish_exe_dialog.h"
#include "qt_text.h"

namespace mz::gui {

namespace fs = std::filesystem;

namespace {

// The same text goes to the status bar and to prompts_ after a successful publish.
constexpr std::string_view kPublishedMessage = "成功生成EXE文件!!!";

}  // namespace

// The one action is registered under a mode command and under a reader item. It is kept in
// publish_exe_ so that HideFileCommandsOfCarriedBook can hide and disable it later.
void MainWindow::AddPublishExeCommand(QMenu* file) {
  QAction* make = file->addAction(QStringLiteral("生成可执行文件(&M)"), this,
                                  [this] { PublishExecutableCommand(); });
  make->setObjectName(QStringLiteral("command:PublishExe"));
  Govern(ModeCommand::kMakeExecutableMenu, make);
  Offer(ReaderItem::kMakeExecutable, make);
  publish_exe_ = make;
}

bool MainWindow::OpenCarriedBook(const fs::path& program, uint64_t start) {
  // The flag is set before the book is opened, and it stays set even if opening fails.
  // HideFileCommandsOfCarriedBook reads it.
  carried_book_ = true;
  std::error_code error;
  // read_symlink fails when program is not a symbolic link. The filename is then taken from
  // program as given.
  const fs::path resolved = fs::read_symlink(program, error);  // /proc/self/exe names the file
  carried_program_name_ = (error ? program : resolved).filename();
  const Status opened = workbench_->OpenBook(program, start);
  // The language and the welcome apply only to a book that opened and has a resource folder.
  // Pictures and AfterBookChanged run in every case, so the window is refreshed even after a
  // failed open.
  if (opened.ok() && !workbench_->resource_folder().empty()) {
    LoadLanguage(workbench_->resource_folder() / "slanguage.ini");  // the book's own language
    WelcomePublishedBook();
  }
  ApplyPictures();
  AfterBookChanged();
  return opened.ok();
}

// A carried book is this program's own file: nothing may be saved over it, and no other
// book takes its place in this window.
void MainWindow::HideFileCommandsOfCarriedBook() {
  if (!carried_book_) {
    return;
  }
  for (Command each : {Command::kNewBook, Command::kOpenBook, Command::kSaveBook}) {
    command(each)->setVisible(false);
    command(each)->setEnabled(false);
  }
  recent_menu_->menuAction()->setVisible(false);
  publish_exe_->setVisible(false);
  publish_exe_->setEnabled(false);
}

void MainWindow::PublishExecutableCommand() {
  // Nothing happens for a read-only workbench, or when LeaveDocument returns false.
  if (workbench_->read_only() || !LeaveDocument()) {
    return;
  }
  const std::string branch_name =
      current_.valid() ? gbk::ToUtf8Lossy(workbench_->catalogue().name(current_)) : std::string();
  PublishExeDialog dialog(this, prompts_, dialogs_, branch_name);
  if (dialog.exec() == QDialog::Accepted) {
    PublishExecutable(dialog.choice());
  }
}

// Returns false when the save dialog is cancelled or publishing fails. A failed launcher is only
// told, and the result is still true.
bool MainWindow::PublishExecutable(const PublishExeChoice& choice) {
  const fs::path book = workbench_->book_path();
  const std::optional<fs::path> target = dialogs_.AskSavePath(FileDialogRequest{
      "生成可执行文件", "可执行文件(*)|*", book.empty() ? fs::path() : book.parent_path(),
      book.empty() ? fs::path() : book.stem()});
  if (!target) {
    return false;
  }
  ExecutableChoice executable;
  executable.mode = choice.mode;
  executable.icon_png = choice.icon_png;
  executable.page_flip = choice.page_flip;
  executable.reader = reader_program_;
  // Without branch_only the branch stays at its default in executable.
  if (choice.branch_only) {
    executable.branch = current_;
  }
  // The whole window takes no input while the workbench writes the executable, and is enabled
  // again whatever the outcome.
  setEnabled(false);
  const Status published = workbench_->PublishExecutable(*target, executable);
  setEnabled(true);
  if (!published.ok()) {
    return false;  // already shown
  }
  if (choice.make_launcher) {
    Result<WrittenLauncher> launcher = WriteLauncher(
        DefaultDataHome(), *target, workbench_->ExecutableVersion(), choice.icon_png);
    if (!launcher.ok()) {
      prompts_.Tell(launcher.status().message());
    }
  }
  statusBar()->showMessage(ToQString(kPublishedMessage));
  prompts_.Tell(kPublishedMessage);
  return true;
}

}  // namespace mz::gui
