// The mzs subcommands that edit a book's catalogue: mkdir, mv, rm, rename and sort.
// Each opens the book through the workbench (a read-only or browse-mode book asks for
// its edit password first), applies one command as the desktop program would, and
// saves the book with the real writer. Like every command that changes a book, they
// print nothing when they succeed. Entries are named by their index as `mzs tree`
// shows it; names on the command line are UTF-8 and stored as GBK.
#pragma once

#include <functional>

#include "app/workbench.h"
#include "subcommands.h"

namespace mz::cli {

class Session;

void RegisterCatalogueCommands(Subcommands& subcommands);

// Opens `book` for a change, runs `command` and, when it succeeds, saves the book.
// Returns the exit code.
int ChangeBook(const std::filesystem::path& book,
               const std::function<int(Session& session, Workbench& workbench)>& command);

// ChangeBook for a command on the visible entry at `index`.
int ChangeEntry(const std::filesystem::path& book, size_t index,
                const std::function<int(Session&, Workbench&, NodeHandle)>& command);

// Ends a catalogue or property command: its failure told, or Ok.
int Finish(const Status& command);

}  // namespace mz::cli
