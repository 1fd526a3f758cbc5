// `mzs bookmarks BOOK [--add N | --remove N]`: the entry bookmarks kept in the book.
// Without an option it lists the bookmarked entries in catalogue order, one per line:
// the entry index and the entry name, tab-separated. --add and --remove change the
// entry's bookmark mark and write the marks into the book file in place of the old
// ones (the rest of the book stays as it is); a book open only for reading (read-only
// or browse mode) takes bookmarks too, as in the desktop program.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterBookmarksCommand(Subcommands& subcommands);

}  // namespace mz::cli
