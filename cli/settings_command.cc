/*
 * Registers the settings subcommand. Run opens the book without unlocking it. With no assignments
 * it prints the current book settings. Otherwise Change reads the settings, applies each
 * KEY=VALUE, stores the result in the workbench and saves over the book's own path.
 */
#include "settings_command.h"

#include <iostream>
#include <memory>

#include "app/book_settings_keys.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct SettingsOptions {
  fs::path book;
  std::vector<std::string> assignments;
};

int Change(const SettingsOptions& options, Workbench& workbench) {
  // A read-only or browse-mode book is refused before any assignment is read, so even a malformed
  // assignment reports the refusal.
  if (workbench.read_only()) {
    Fail(options.book.string(), Status::Refused(std::string(kBookSettingsReadOnlyMessage)));
    return kExitFailed;
  }
  BookSettings settings = ReadBookSettings(workbench);
  for (const std::string& assignment : options.assignments) {
    // The first unreadable assignment exits with kExitUsage, and nothing is stored or saved.
    if (Status read = ReadBookSettingAssignment(assignment, settings); !read.ok()) {
      std::cerr << "mzs: " << read.message() << "（设置见 mzs settings --help）\n";
      return kExitUsage;
    }
  }
  // The store comes before the save, and a store failure returns before the book file is written.
  if (Status stored = StoreBookSettings(workbench, settings); !stored.ok()) {
    Fail(stored);
    return kExitFailed;
  }
  // Save-as over the book's own file writes the chosen opening mode; a plain save
  // would always write normal mode.
  if (Status saved = workbench.SaveTo(workbench.book_path(), WriterMode::kSaveAs); !saved.ok()) {
    Fail(saved);
    return kExitFailed;
  }
  return kExitOk;
}

int Run(const SettingsOptions& options) {
  Session session;
  if (!session.Open(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  if (options.assignments.empty()) {
    std::cout << PrintBookSettings(ReadBookSettings(workbench));
    return kExitOk;
  }
  return Change(options, workbench);
}

}  // namespace

void RegisterSettingsCommand(Subcommands& subcommands) {
  auto options = std::make_shared<SettingsOptions>();
  CLI::App* settings =
      subcommands.Add("settings", "Set the book settings and save the book, or show them",
                      [options]() -> int { return Run(*options); });
  AddBookArgument(settings, options->book);
  settings->add_option("KEY=VALUE", options->assignments,
                       "Settings to set; none: print the book settings as KEY=VALUE lines");
  settings->footer(BookSettingKeysHelp());
}

}  // namespace mz::cli
