// `mzs extract BOOK N [-o PATH] [--force]`: writes an entry's document to a file.
//
// Without -o the file goes into the current folder, named after the entry with the
// extension of its kind (".txt" for a plain-text entry, ".rtf" for rich text). -o
// naming an existing folder (a real one, or any -o ending in "/") writes into that
// folder under that name; any other -o is the file itself. A web page comes with its
// files folder, under the folder name stored in the book (the page's links need it);
// -o FILE.htm names the page itself.
//
// Every target goes through OutputStaging: when any target name exists (a file, a
// folder, a symbolic link, a dangling one too) the command is refused before anything
// is written, unless --force; --force replaces the entry itself, a link included,
// never what a link points at.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterExtractCommand(Subcommands& subcommands);

}  // namespace mz::cli
