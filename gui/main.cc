// mzbook: the desktop program. Start-up: the settings folder, the working folder, the
// hand-off to an instance that already shows the same book, then the main window with
// the book the command line names.
#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/settings_folder.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "base/clock.h"
#include "main_window.h"
#include "qt_text.h"
#include "storage/working_folder.h"

namespace {

namespace fs = std::filesystem;
using mz::gui::ToQString;

int Refuse(const std::string& text) {
  QMessageBox::information(nullptr, ToQString(mz::MessageBoxCaption(mz::OpeningMode::kNormal)),
                           ToQString(text));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("mzbook"));

  std::vector<std::string> arguments;
  for (const QString& argument : QApplication::arguments().mid(1)) {
    arguments.push_back(argument.toStdString());
  }
  std::error_code error;
  const mz::CommandLine command_line =
      mz::ParseCommandLine(argv[0], arguments, fs::current_path(error));

  mz::SettingsFolder settings(mz::DefaultSettingsFolder());
  if (mz::Status prepared = settings.Prepare(); !prepared.ok()) {
    return Refuse(prepared.message());
  }
  mz::Result<fs::path> instances = mz::InstanceFolder();
  if (!instances.ok()) {
    return Refuse(instances.status().message());
  }
  mz::Result<mz::InstanceStart> start =
      mz::StartInstance(*instances, command_line.launch_key, command_line.target_entry);
  if (start.ok() && start->handed_off) {
    return 0;  // the instance that shows this book takes the caption
  }
  mz::Result<mz::InstanceLock> lock = mz::InstanceLock::Acquire(*instances);
  if (!lock.ok()) {
    return Refuse(lock.status().message());
  }

  const mz::OpenDecision decision = mz::DecideWhatToOpen(
      command_line, mz::CarriedBooks{}, [](const fs::path& path) {
        std::error_code ignored;
        return fs::exists(path, ignored);
      });
  if (decision.choice == mz::OpenChoice::kRefuse) {
    return Refuse(decision.message);
  }

  mz::Result<fs::path> root = mz::PrepareWorkingRoot(mz::SystemTempFolder());
  if (!root.ok()) {
    return Refuse(root.status().message());
  }
  const mz::LocalTime now = mz::LocalTime::Now();
  mz::SweepStaleWorkingFolders(settings.WorkingFolderJournal(), *root, now,
                               [&](std::string_view id) {
                                 return mz::IsInstanceAlive(*instances, id);
                               });
  mz::Result<mz::WorkingFolder> working = mz::WorkingFolder::Create(*root, now);
  if (!working.ok()) {
    return Refuse(working.status().message());
  }
  (void)mz::RecordWorkingFolder(settings.WorkingFolderJournal(), working->path(), lock->id(),
                                mz::OpeningMode::kNormal, now);

  mz::gui::MainWindow window(std::move(*working), mz::gui::WindowSetup{settings, lock->id()});
  if (decision.choice == mz::OpenChoice::kBookFile) {
    window.OpenBookFile(decision.path);
    if (!command_line.target_entry.empty()) {
      window.ShowEntryNamed(command_line.target_entry);
    }
  }
  // Captions handed over by later starts with the same book.
  std::unique_ptr<QSocketNotifier> notifier;
  if (start.ok() && start->channel) {
    notifier = std::make_unique<QSocketNotifier>(start->channel->fd(), QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, &window, [&] {
      for (const std::string& caption : start->channel->Poll()) {
        window.raise();
        window.activateWindow();
        if (!caption.empty()) {
          window.ShowEntryNamed(caption);
        }
      }
    });
  }
  if (window.workbench().catalogue().visible_count() == 0) {
    window.showMaximized();
  } else {
    window.show();
  }
  return QApplication::exec();
}
