/*
 * Registers backup and recover, which share one SafetyOptions. Backup fills book and folder, while
 * recover fills folder (the working folder to read) and out. Backup needs no session: it computes
 * a dated target path, copies the book there and prints the path. Recover starts a Session only
 * for its workbench's working folder and random source. It then rebuilds a book from the given
 * working folder into out and prints out.
 */
#include "safety_commands.h"

#include <iostream>
#include <memory>

#include "base/clock.h"
#include "session.h"
#include "storage/book_backup.h"
#include "storage/book_recovery.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct SafetyOptions {
  fs::path book;
  fs::path folder;
  fs::path out;
};

int RunBackup(const SafetyOptions& o) {
  // The --folder value may be empty and is passed to BackupFolder as given, together with the
  // book; the date comes from LocalTime::Now.
  const fs::path target = BackupPath(o.book, BackupFolder(o.book, o.folder), LocalTime::Now());
  if (Status copied = CopyBookFile(o.book, target); !copied.ok()) {
    Fail(o.book.string(), copied);
    return kExitFailed;
  }
  std::cout << target.string() << '\n';
  return kExitOk;
}

int RunRecover(const SafetyOptions& o) {
  Session session;
  // Start gives this run its own working folder, distinct from o.folder, and the workbench whose
  // random source RecoverBook uses.
  if (!session.Start()) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  Result<WrittenBook> written = RecoverBook(o.folder, o.out, workbench.working_folder(),
                                            workbench.random(), LocalTime::Now());
  if (!written.ok()) {
    Fail(o.folder.string(), written.status());
    return kExitFailed;
  }
  std::cout << o.out.string() << '\n';
  return kExitOk;
}

}  // namespace

bool KeepsDeadWorkingFolders(const CLI::App& app) {
  // True only when recover is the parsed subcommand, so that the sweep spares the working folder
  // recover is about to read.
  return app.got_subcommand("recover");
}

void RegisterSafetyCommands(Subcommands& subcommands) {
  // One options object can serve both subcommands because at most one of them is parsed and run
  // per command line.
  auto o = std::make_shared<SafetyOptions>();
  CLI::App* backup = subcommands.Add(
      "backup", "Copy a sound book to its dated backup file and print the backup's path",
      [o] { return RunBackup(*o); });
  AddBookArgument(backup, o->book);
  backup->add_option("--folder", o->folder,
                     "The backup folder (default: 备份文件 beside the book)");
  backup->footer(
      "The backup is named after the book's stem and today's date, with \"#.bak1\": a\n"
      "second backup on the same day replaces the first. A book whose marker or checksums\n"
      "do not match is not copied. To restore, open the .bak1 file or rename it to .mzs.");

  CLI::App* recover = subcommands.Add(
      "recover", "Rebuild the book of a working folder's last save as a new book OUT",
      [o] { return RunRecover(*o); });
  recover
      ->add_option("WORKING-FOLDER", o->folder,
                   "The working folder a killed mzbook or mzs left behind")
      ->required()
      ->check(ExistingFolder());
  recover->add_option("OUT", o->out, "The new book file (must not exist)")->required();
  recover->footer(
      "Every save leaves the saved catalogue and entry records in the working folder,\n"
      "beside the data stores. recover writes the book of that save again; the working\n"
      "folder is only read and an existing file is never replaced. Book settings that\n"
      "lived only in the book file start as a new book's. Check the result with\n"
      "mzs verify and mzs tree.");
}

}  // namespace mz::cli
