/*
 * Imports files and folder trees into a book and saves it. RunImport opens the book for change and
 * fills a FileImport with the insertion point, the link options, the type filter, a problem log,
 * an office converter and a tally callback that drives ImportBar. Each EPUB path is imported
 * first, on its own, as a branch; all other paths then go through one ImportPaths call. Log lines
 * are printed after the bar is ended. The book is saved when anything was added, and the exit is
 * kExitOk only with no error and an empty log.
 */
#include "import_command.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "app/epub_import.h"
#include "app/import_files.h"
#include "app/settings_folder.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// --under and --before exclude each other, and --relative needs --link; both rules are enforced by
// CLI11 in RegisterImportCommand.
struct ImportArguments {
  fs::path book;
  std::vector<fs::path> paths;
  std::optional<size_t> under;
  std::optional<size_t> before;
  bool link = false;
  bool relative = false;
  bool no_link_processing = false;
  std::vector<std::string> types;
};

// The bar on stderr: "导入 [#####.....] 120/3000 个文件  12.5 MB/s".
class ImportBar {
 public:
  // Drawn only when stderr is a terminal. The start time is taken at construction and used for the
  // speed shown.
  ImportBar() : enabled_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}

  // Each call redraws one line: "\r" returns to the line start and "\033[K" clears it. A zero
  // total returns early, which also keeps the division below from being by zero.
  void Show(const ImportTally& tally) {
    if (!enabled_ || tally.files_total == 0) {
      return;
    }
    constexpr uint64_t kWidth = 30;
    // For example, 120 of 3000 files gives 120*30/3000 = 1 '#' and 29 dots. The min keeps the bar
    // at 30 even if done exceeds total.
    const uint64_t filled = std::min(tally.files_done, tally.files_total) * kWidth /
                            tally.files_total;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    // Speed is bytes done in millions of bytes per second since construction; at zero elapsed
    // seconds it shows 0.0.
    const double speed = seconds > 0 ? static_cast<double>(tally.bytes_done) / 1e6 / seconds : 0;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f MB/s", speed);
    std::cerr << "\r\033[K导入 [" << std::string(filled, '#') << std::string(kWidth - filled, '.')
              << "] " << tally.files_done << '/' << tally.files_total << " 个文件  " << rate
              << std::flush;
    // Records that a line is on screen, so that End knows a newline is owed.
    open_ = true;
  }

  // Ends the bar's line so later messages start on a fresh line; a second call, or a call with
  // nothing drawn, writes nothing.
  void End() {
    if (open_) {
      std::cerr << '\n' << std::flush;
      open_ = false;
    }
  }

 private:
  bool enabled_;
  bool open_ = false;
  std::chrono::steady_clock::time_point start_;
};

int RunImport(const ImportArguments& arguments) {
  Session session;
  if (!session.OpenForChange(arguments.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  FileImport import;
  if (arguments.under || arguments.before) {
    // --under is taken when given; otherwise --before supplies the index.
    const size_t index = arguments.under ? *arguments.under : *arguments.before;
    // The index is checked against the visible entries.
    if (!EntryExists(index, workbench.catalogue().visible_count())) {
      return kExitUsage;
    }
    import.reference = workbench.catalogue().NodeAtIndex(index);
    import.position = arguments.under ? AddPosition::kChild : AddPosition::kBefore;
  }
  import.options.as_outside_link = arguments.link;
  // The relative base is the absolute folder that holds the book.
  if (arguments.link && arguments.relative) {
    import.options.relative_to_folder = fs::absolute(arguments.book).parent_path();
  }
  import.options.page_links = arguments.no_link_processing ? PageLinks::kSkip : PageLinks::kProcess;
  if (!arguments.types.empty()) {
    import.filter = TypeFilter::OfExtensions(arguments.types);
  }
  // The log goes where the desktop program keeps it, when that folder can be made.
  const fs::path settings = DefaultSettingsFolder();
  std::error_code error;
  fs::create_directories(settings, error);
  // When the settings folder cannot be made, the log is given an empty path instead of the log
  // file.
  ImportLog log(error ? fs::path() : settings / kImportLogName);
  import.log = &log;
  OfficeConverter office;
  // A profile of its own in the session's working folder keeps the user's running office program
  // out of the conversion.
  office.profile = session.working_path() / "office-profile";
  import.office = &office;
  ImportBar bar;
  import.on_tally = [&bar](const ImportTally& tally) { bar.Show(tally); };

  // Passed to the import calls instead of a visible progress channel; the bar is fed from on_tally
  // instead.
  SilentProgress quiet;
  // An EPUB book becomes a branch of its own; a refused or failed one ends the import
  // before anything is saved.
  std::vector<fs::path> files;
  bool made_branch = false;
  // EPUB paths are imported in argument order at the chosen position; every other path is kept, in
  // order, for ImportPaths.
  for (const fs::path& path : arguments.paths) {
    if (!IsEpubFile(path)) {
      files.push_back(path);
      continue;
    }
    Result<std::vector<NodeHandle>> branch =
        ImportEpub(workbench, path, import.position, import.reference, quiet);
    if (!branch.ok()) {
      Fail(path.string(), branch.status());
      return kExitFailed;
    }
    made_branch = true;
  }
  // Called even when files is empty, for example when only EPUB books were given.
  const ImportedFiles imported = ImportPaths(workbench, files, import, quiet);
  bar.End();
  for (const std::string& line : log.lines()) {
    std::cerr << "mzs: " << line << '\n';
  }
  // The log keeps fewer lines than it counts; the rest are summarised with their number and the
  // log file's path.
  if (log.count() > log.lines().size()) {
    std::cerr << "mzs: ……另有 " << log.count() - log.lines().size() << " 个问题，见 "
              << log.file().string() << '\n';
  }
  // A failure after some entries were made still saves them; only an import that added nothing
  // returns here.
  if (!imported.status.ok()) {
    Fail(arguments.book.string(), imported.status);
    if (imported.entries.empty() && !made_branch) {
      return kExitFailed;
    }
  }
  if ((made_branch || !imported.entries.empty()) && !session.Save()) {
    return kExitFailed;
  }
  // Problems in the log make the exit kExitFailed even though the book was saved.
  return imported.status.ok() && log.count() == 0 ? kExitOk : kExitFailed;
}

}  // namespace

// PATH is required, and each path must exist. --types splits on commas, so "htm,pdf" gives two
// extensions.
void RegisterImportCommand(Subcommands& subcommands) {
  auto arguments = std::make_shared<ImportArguments>();
  CLI::App* command = subcommands.Add(
      "import", "Import files and folder trees as new entries and save the book",
      [arguments] { return RunImport(*arguments); });
  AddBookArgument(command, arguments->book);
  command
      ->add_option("PATH", arguments->paths,
                   "Files and folders to import (a folder becomes an entry with its files "
                   "and sub-folders under it)")
      ->required()
      ->check(ExistingPath());
  CLI::Option* under = AddEntryOption(command, "--under", arguments->under,
                                      "Import as the last children of entry N");
  AddEntryOption(command, "--before", arguments->before, "Import before entry N")
      ->excludes(under);
  CLI::Option* link = command->add_flag(
      "--link", arguments->link, "Record links to the files instead of storing them");
  command
      ->add_flag("--relative", arguments->relative,
                 "With --link: store link targets relative to the book's folder")
      ->needs(link);
  command->add_flag("--no-link-processing", arguments->no_link_processing,
                    "Store web pages as they are, without copying the files they reference "
                    "(faster; pages are then named after their files)");
  command
      ->add_option("--types", arguments->types,
                   "File types a folder takes, by extension (htm,pdf,doc,...); default all")
      ->delimiter(',');
}

}  // namespace mz::cli
