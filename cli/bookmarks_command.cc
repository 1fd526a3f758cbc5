/*
 * Registers the bookmarks subcommand, which takes one of two paths depending on its options. With
 * neither --add nor --remove it opens the book for reading only and prints each catalogue line
 * whose record carries the bookmark mark. With one of them it opens the book through a Session,
 * changes the mark on the chosen visible entry and asks the workbench to keep the bookmark
 * changes. One options object is shared by the parser and the registered callback, so the parser
 * has filled it before the callback runs.
 */
#include "bookmarks_command.h"

#include <iostream>
#include <memory>
#include <optional>

#include "app/entry_bookmarks.h"
#include "book_reading.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

struct BookmarksOptions {
  fs::path book;
  std::optional<size_t> add;
  std::optional<size_t> remove;
};

int RunList(const BookmarksOptions& options) {
  std::optional<OpenedBook> opened = OpenForReading(options.book);
  if (!opened) {
    return kExitFailed;
  }
  const std::vector<CatalogueLine>& lines = opened->loaded.lines;
  // The printed index is the line's position in the loaded catalogue, the same number --add and
  // --remove take.
  for (size_t index = 0; index < lines.size(); ++index) {
    if (lines[index].record.bookmark_mark()) {
      std::cout << index << '\t' << TerminalText(lines[index].name) << '\n';
    }
  }
  return kExitOk;
}

int RunChange(const BookmarksOptions& options) {
  Session session;
  if (!session.Open(options.book)) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // The parser makes --add and --remove exclusive, and RunChange runs only when one of them is
  // set, so exactly one holds a value here.
  const size_t index = options.add ? *options.add : *options.remove;
  if (!EntryExists(index, workbench.catalogue().visible_count())) {
    return kExitUsage;
  }
  const NodeHandle node = workbench.catalogue().NodeAtIndex(index);
  const bool changed =
      options.add ? AddEntryBookmark(workbench, node) : RemoveEntryBookmark(workbench, node);
  if (!changed) {
    return kExitOk;  // already as asked
  }
  workbench.KeepBookmarkChanges();  // tells its own failure
  // Success is judged by the flag afterwards: if bookmarks_changed is still set once keeping has
  // been tried, the run exits as failed.
  return workbench.bookmarks_changed() ? kExitFailed : kExitOk;
}

}  // namespace

void RegisterBookmarksCommand(Subcommands& subcommands) {
  auto options = std::make_shared<BookmarksOptions>();
  CLI::App* bookmarks = subcommands.Add(
      "bookmarks", "List, add or remove the entry bookmarks kept in a book", [options] {
        return options->add || options->remove ? RunChange(*options) : RunList(*options);
      });
  AddBookArgument(bookmarks, options->book);
  CLI::Option* add = AddEntryOption(bookmarks, "--add", options->add, "Bookmark entry N");
  AddEntryOption(bookmarks, "--remove", options->remove, "Remove the bookmark of entry N")
      ->excludes(add);
}

}  // namespace mz::cli
