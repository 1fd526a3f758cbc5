// mzbook: the desktop program. Start-up: the settings folder, the working folder, the
// hand-off to an instance that already shows the same book, then the main window with
// the book the command line names.
#include <unistd.h>

#include <QApplication>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSocketNotifier>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/settings_folder.h"
#include "app/settings_record.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "app/support_files.h"
#include "base/clock.h"
#include "display_hold.h"
#include "first_paint_report.h"
#include "help_window.h"
#include "main_window.h"
#include "qt_text.h"
#include "qt_translations.h"
#include "storage/executable_writer.h"
#include "storage/working_folder.h"
#include "termination_watch.h"

namespace {

namespace fs = std::filesystem;
using mz::gui::ToQString;

int Refuse(const std::string& text) {
  QMessageBox::information(nullptr, ToQString(mz::MessageBoxCaption(mz::OpeningMode::kNormal)),
                           ToQString(text));
  return 1;
}

constexpr const char* kUsage =
    "用法: mzbook [图书.mzs [目录标题]]\n"
    "mzbook - 电子书制作与阅读 (authoring tool and reader for .mzs books)\n"
    "\n"
    "  图书.mzs     打开这本图书；没有参数时显示一本新的空图书\n"
    "  目录标题     打开后显示标题为此的目录\n"
    "  -h, --help   显示本说明后退出\n"
    "  --version    显示版本后退出\n"
    "\n"
    "按F1或选择\"帮助\"菜单阅读用户指南。命令行工具见 mzs --help。\n";

// Where F1 finds the user guide (found relative to this binary), so a user can see
// which installation answers.
void ShowGuidePlace() {
  const fs::path guide = mz::FindSupportFile(mz::RunningProgramFolder(), mz::gui::kUserGuideFile);
  std::printf("用户指南: %s\n", guide.empty() ? "未找到" : guide.c_str());
}

// --help and --version answer on standard output before any window or display is
// touched. nullopt: the arguments are for the program.
std::optional<int> AnswerInformationRequest(int argc, char** argv) {
  if (argc != 2) {
    return std::nullopt;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::fputs(kUsage, stdout);
    ShowGuidePlace();
    return 0;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("mzbook %s\n", MZ_VERSION);
    return 0;
  }
  return std::nullopt;
}

// The web view's engine reports its graphics set-up on every start; that is noise for a
// user. These rules rank below QT_LOGGING_RULES, so a user who asks for it still sees it.
void QuietEngineReports() {
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

// The web engine refuses to start its sandbox for the superuser and ends the program
// with it. Run as root, the pages are shown without that sandbox; a user who set the
// engine's own switch keeps it.
void AllowEngineAsRoot() {
  if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> answered = AnswerInformationRequest(argc, argv)) {
    return *answered;
  }
  AllowEngineAsRoot();
  std::optional<mz::gui::DisplayHold> display;
  if (mz::gui::UsesXDisplay()) {
    display.emplace(std::string(), std::chrono::seconds(3));
    if (!display->reached()) {
      std::fprintf(
          stderr, "mzbook: 无法连接到图形显示 (DISPLAY=%s)\n",
          qEnvironmentVariableIsSet("DISPLAY") ? qgetenv("DISPLAY").constData() : "未设置");
      return 1;
    }
  }
  QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication application(argc, argv);
  if (display) {
    display->Release();  // Qt holds its own connection now
  }
  QApplication::setApplicationName(QStringLiteral("mzbook"));
  QuietEngineReports();
  mz::gui::InstallQtChineseTexts(application);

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

  // A copy of this program that carries a book opens it when started without a book.
  const mz::Result<std::optional<uint64_t>> carried =
      mz::CarriedBookStart(fs::path(mz::kRunningProgram));
  if (!carried.ok()) {
    return Refuse(carried.status().message());
  }
  const mz::OpenDecision decision = mz::DecideWhatToOpen(
      command_line, mz::CarriedBooks{carried->has_value(), false}, [](const fs::path& path) {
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
  mz::SweepStaleWorkingFolders(
      settings.WorkingFolderJournal(), *root, now,
      [&](std::string_view id) { return mz::IsInstanceAlive(*instances, id); });
  mz::Result<mz::WorkingFolder> working = mz::WorkingFolder::Create(*root, now);
  if (!working.ok()) {
    return Refuse(working.status().message());
  }
  (void)mz::RecordWorkingFolder(settings.WorkingFolderJournal(), working->path(), lock->id(),
                                mz::OpeningMode::kNormal, now);

  mz::gui::WindowSetup setup{settings, lock->id()};
  setup.program_settings = mz::ReadSettingsFile(settings.RecordFile());
  setup.language_file =
      fs::path(QCoreApplication::applicationDirPath().toStdString()) / "slanguage.ini";
  mz::gui::MainWindow window(std::move(*working), std::move(setup));
  if (decision.choice == mz::OpenChoice::kExecutableBook) {
    window.OpenCarriedBook(fs::path(mz::kRunningProgram), **carried);
  }
  if (decision.choice == mz::OpenChoice::kBookFile) {
    window.OpenBookFile(decision.path);
    if (!command_line.target_entry.empty()) {
      window.ShowEntryNamed(command_line.target_entry);
    }
  }
  window.SaveSettingsAtStart();
  // A termination signal or the end of the desktop session ends the program through
  // its own clean-up.
  mz::gui::TerminationWatch termination;
  QObject::connect(&termination, &mz::gui::TerminationWatch::Requested, &window,
                   [&window] { window.EndWithoutQuestions(); });
  QObject::connect(&application, &QGuiApplication::commitDataRequest, &window,
                   [&window](QSessionManager& manager) { window.AnswerSessionEnd(manager); },
                   Qt::DirectConnection);
  // Start-up measurement (bench/first_window.sh): the first paint ends the program.
  mz::gui::FirstPaintReport first_paint(&window);
  QObject::connect(&first_paint, &mz::gui::FirstPaintReport::Reported, &window,
                   [&window] { window.EndWithoutQuestions(); });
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
  // The first start (no size and place kept from an earlier one) with an empty book fills
  // the screen; later starts come back where the user left the window.
  window.ShowAtStart(window.workbench().catalogue().visible_count() == 0 &&
                     !window.placement_restored());
  return QApplication::exec();
}
