/*
 * Registers and carries out three commands that move entries between books: branch writes one
 * entry with its sub-entries as a new book, merge appends whole other books to BOOK, and
 * upgrade-file writes BOOK's entries as an upgrade file for a published book. All three read a
 * single TransferOptions, and the parse fills only the fields of the command that was named. Each
 * run opens BOOK for change through a Session (or ChangeBook), checks any entry number against the
 * catalogue's visible count, and hands the work to BookTransfer. An entry out of range returns
 * kExitUsage; other failures return kExitFailed.
 */
#include "transfer_commands.h"

#include <iostream>
#include <memory>
#include <vector>

#include "app/book_transfer.h"
#include "book_reading.h"
#include "catalogue_commands.h"
#include "session.h"
#include "storage/book_reader.h"
#include "storage/upgrade_file.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// One set of fields for all three commands; each field keeps its default when its command is not
// the one named.
struct TransferOptions {
  fs::path book;
  size_t entry = 0;
  fs::path out;
  std::vector<fs::path> others;
  std::optional<size_t> under;
  fs::path main;
  int level = 1;
};

int RunBranch(const TransferOptions& o) {
  std::error_code error;
  // An existing OUT is refused before the book is even opened. The error_code form does not throw;
  // a path whose existence cannot be determined counts as absent.
  if (fs::exists(o.out, error)) {
    std::cerr << "mzs: 目标文件已存在，不能覆盖: " << o.out.string() << '\n';
    return kExitFailed;
  }
  Session session;
  if (!session.OpenForChange(o.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // Entry numbers count the visible catalogue lines, as `mzs tree` shows them; anything from
  // visible_count on is out of range.
  if (!EntryExists(o.entry, workbench.catalogue().visible_count())) {
    return kExitUsage;
  }
  BookTransfer transfer(workbench);
  // Finish turns SaveBranch's result into the exit code.
  return Finish(transfer.SaveBranch(workbench.catalogue().NodeAtIndex(o.entry), o.out));
}

int RunMerge(const TransferOptions& o) {
  return ChangeBook(o.book, [&](Session&, Workbench& workbench) {
    // parent stays default-constructed when --under is not given, which the option's help
    // describes as the end of the top level.
    NodeHandle parent;
    if (o.under) {
      if (!EntryExists(*o.under, workbench.catalogue().visible_count())) {
        return kExitUsage;
      }
      parent = workbench.catalogue().NodeAtIndex(*o.under);
    }
    BookTransfer transfer(workbench);
    // Books are merged in command-line order, and the first one that fails stops the loop, so the
    // books after it are not merged.
    for (const fs::path& other : o.others) {
      if (Result<NodeHandle> merged = transfer.Merge(other, parent); !merged.ok()) {
        Fail(other.string(), merged.status());
        return kExitFailed;
      }
    }
    return kExitOk;
  });
}

// The settings of the published book `main` (a book file or a reader executable).
std::optional<BookSettingsRecord> PublishedSettings(const fs::path& main) {
  // LocateBook finds where the book starts inside `main`, which may be a book file or a reader
  // executable. A failure to locate is carried into `header`, so one check and one message cover
  // both steps.
  Result<uint64_t> start = LocateBook(main);
  Result<BookHeader> header =
      start.ok() ? CheckBook(main, *start) : Result<BookHeader>(start.status());
  if (!header.ok()) {
    Fail(main.string(), header.status());
    return std::nullopt;
  }
  LoadOptions options;
  // Loading starts at the located offset, not at the start of the file.
  options.start = *start;
  Result<LoadedBook> loaded = LoadBook(main, options);
  if (!loaded.ok()) {
    Fail(main.string(), loaded.status());
    return std::nullopt;
  }
  return loaded->blocks.settings;
}

int RunUpgradeFile(const TransferOptions& o) {
  Session session;
  if (!session.OpenForChange(o.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  std::optional<BookSettingsRecord> main =
      o.main.empty() ? workbench.blocks().settings : PublishedSettings(o.main);
  if (!main) {
    return kExitFailed;
  }
  fs::path target = o.out;
  std::error_code error;
  // A folder as OUT gets a name from the notes file name, and NextUpgradeFileName picks the first
  // free numbered one. A path that is not a folder and already exists is refused, as branch
  // refuses it.
  if (fs::is_directory(target, error)) {
    Result<fs::path> next =
        NextUpgradeFileName(UpgradeStem(target / "book", main->notes_file_name()));
    if (!next.ok()) {
      Fail(next.status());
      return kExitFailed;
    }
    target = *next;
  } else if (fs::exists(target, error)) {
    std::cerr << "mzs: 目标文件已存在，不能覆盖: " << target.string() << '\n';
    return kExitFailed;
  }
  BookTransfer transfer(workbench);
  // --level is checked to be between 1 and 255, so the narrowing to uint8_t never wraps.
  if (Status written = transfer.SaveUpgradeFile(target, *main, static_cast<uint8_t>(o.level));
      !written.ok()) {
    Fail(written);
    return kExitFailed;
  }
  // Prints the path that was written, which is the only way to learn the name chosen for a folder
  // target.
  std::cout << target.string() << '\n';
  return kExitOk;
}

}  // namespace

void RegisterTransferCommands(Subcommands& subcommands) {
  // A single shared object is captured by all three lambdas; the parser fills only the fields of
  // the command it meets.
  auto o = std::make_shared<TransferOptions>();
  CLI::App* branch =
      subcommands.Add("branch", "Write entry N with all its sub-entries as a new book OUT",
                      [o] { return RunBranch(*o); });
  AddBookArgument(branch, o->book);
  AddEntryArgument(branch, "N", o->entry, "The entry whose branch to write (as mzs tree shows it)");
  branch->add_option("OUT", o->out, "The new book file (must not exist)")->required();
  branch->footer(
      "The new book holds the branch's documents, link data, music, summaries and\n"
      "attachments byte for byte and the book's own settings and passwords. An entry\n"
      "that was under the password of an entry outside the branch carries that password\n"
      "itself.");

  CLI::App* merge =
      subcommands.Add("merge", "Append the entries of other books to BOOK and save it",
                      [o] { return RunMerge(*o); });
  AddBookArgument(merge, o->book);
  // OTHER takes one or more paths, kept in command-line order in `others`.
  merge->add_option("OTHER", o->others, "The books to append, in order")
      ->required()
      ->check(ExistingPath());
  AddEntryOption(merge, "--under", o->under,
                 "Append as the last children of entry N (default: at the end of the top level)");
  merge->footer(
      "The other books must be in normal mode, without open or edit password, written by\n"
      "version 7.3.1 or later and not in big-file mode. A merged entry whose id is taken\n"
      "gets a new id; the links in its rich text and web pages that named the old id\n"
      "follow it.");

  CLI::App* upgrade = subcommands.Add(
      "upgrade-file", "Write BOOK's entries as an upgrade file for a published book",
      [o] { return RunUpgradeFile(*o); });
  AddBookArgument(upgrade, o->book);
  upgrade
      ->add_option("OUT", o->out,
                   "The upgrade file (.wsj), or the published book's folder: then it is\n"
                   "named by the rule, the first free <notes name>-N.wsj")
      ->required();
  upgrade
      ->add_option("--main", o->main,
                   "The published book or executable (default: BOOK itself); its upgrade\n"
                   "password is the tie")
      ->check(ExistingPath());
  upgrade
      ->add_option("--level", o->level,
                   "Where the entries go: 1 after the last top-level entry, N > 1 as the\n"
                   "last children N - 1 levels down the last entries")
      ->check(Between(1, 255));
  upgrade->footer(
      "The published book must have an upgrade password (mzs passwd --upgrade). When it opens in\n"
      "read-only or browse mode, the upgrade files beside it whose password matches are\n"
      "appended; one whose password does not match is left out with a message.");
}

}  // namespace mz::cli
