// `mzs extract BOOK N [-o PATH] [--force]`: writes an entry's document to a file.
//
// Without -o the file goes into the current folder, named after the entry with the
// extension of its kind (".txt" for a plain-text entry, ".rtf" for rich text). -o
// naming an existing folder (or ending in "/") writes into that folder under that
// name; any other -o is the file itself. A web page comes with its files folder, under
// the folder name stored in the book (the page's links need it); -o FILE.htm names the
// page itself. An existing file is replaced only with --force.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterExtractCommand(Subcommands& subcommands);

}  // namespace mz::cli
