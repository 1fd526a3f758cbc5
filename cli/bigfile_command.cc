/*
 * Registers two subcommands for a book's big-file mode: bigfile switches the mode on or off, and
 * compact rewrites the data files and prints the bytes reclaimed. Both share one options object.
 * Each starts a Session only to reach its workbench, builds a BigFileJob from it through JobOf,
 * and hands the book path to the storage call. A failed status is reported against the book path
 * and gives kExitFailed.
 */
#include "bigfile_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "base/clock.h"
#include "session.h"
#include "storage/big_file_book.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Filled by the command-line parser; state is read only by bigfile, and the OneOf check in
// RegisterBigFileCommands limits it to "on" or "off".
struct BigFileOptions {
  fs::path book;
  std::string state;
};

// Gathers what the storage calls need: the workbench's working folder and random source as
// pointers (so the workbench must outlive the job), the current local time, and a damage report
// that prints each notice to standard error with the mzs prefix.
BigFileJob JobOf(Workbench& workbench) {
  BigFileJob job;
  job.working = &workbench.working_folder();
  job.random = &workbench.random();
  job.now = LocalTime::Now();
  job.reports.damage = [](const std::string& notice) { std::cerr << "mzs: " << notice << '\n'; };
  return job;
}

int RunBigFile(const BigFileOptions& o) {
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  const BigFileJob job = JobOf(session.workbench());
  // Any state other than "on" leaves big-file mode; the parser's check means that can only be
  // "off".
  const Status switched =
      o.state == "on" ? EnterBigFileMode(o.book, job) : LeaveBigFileMode(o.book, job);
  if (!switched.ok()) {
    Fail(o.book.string(), switched);
    return kExitFailed;
  }
  return kExitOk;
}

int RunCompact(const BigFileOptions& o) {
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  Result<uint64_t> reclaimed = CompactBigFileBook(o.book, JobOf(session.workbench()));
  if (!reclaimed.ok()) {
    Fail(o.book.string(), reclaimed.status());
    return kExitFailed;
  }
  // The reclaimed byte count is printed alone on its own line.
  std::cout << *reclaimed << '\n';
  return kExitOk;
}

}  // namespace

void RegisterBigFileCommands(Subcommands& subcommands) {
  auto o = std::make_shared<BigFileOptions>();
  CLI::App* bigfile = subcommands.Add(
      "bigfile", "Switch a book into (on) or out of (off) big-file mode",
      [o] { return RunBigFile(*o); });
  AddBookArgument(bigfile, o->book);
  bigfile->add_option("STATE", o->state, "on or off")
      ->required()
      ->check(OneOf({"on", "off"}));
  bigfile->footer(
      "In big-file mode a book's data lives for good in data files in the folder beside\n"
      "it (BOOK without .mzs, plus \"mz\"), and the book file holds only the catalogue,\n"
      "the entry records and the book settings, so that a save writes only that index.\n"
      "on copies every entry's data into the data folder; off writes the book back as one\n"
      "ordinary file and removes the data files. Either way the book file is replaced\n"
      "only once the new one is complete.");

  CLI::App* compact = subcommands.Add(
      "compact", "Rewrite a big-file book's data files with only its live data; print the bytes reclaimed",
      [o] { return RunCompact(*o); });
  AddBookArgument(compact, o->book);
  compact->footer(
      "Every edit of a big-file book appends to its data files; compact copies what the\n"
      "book still refers to into new data files and then switches the book and the data\n"
      "files together. A compaction that is interrupted is finished (or, before the new\n"
      "files were complete, undone) the next time the book is opened. Make sure there is\n"
      "free space for a second copy of the data.");
}

}  // namespace mz::cli
