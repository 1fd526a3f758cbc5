// `mzs export BOOK TARGET [--encoding gbk|utf-8] [--under N] [--force]
// [--include-protected]`, TARGET one of --text FILE (every rich-text entry's text in
// one file), --catalogue FILE (the catalogue indented by TABs), --tree N FOLDER (entry
// N and its descendants as files in folders), --site FOLDER (a web site), --chm FILE
// (a compiled help file) and --epub FILE (an EPUB 3 e-book).
//
// Text files are UTF-8 unless --encoding gbk. --under N publishes only entry N and its
// descendants. An existing target is refused unless --force. Entries behind an entry
// password or the reading password are left out (and named on standard error) unless
// --include-protected, which asks for each password on the terminal. A browse-mode or
// read-only book is refused, as the window refuses it. Progress shows on standard
// error when it is a terminal.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterExportCommand(Subcommands& subcommands);

}  // namespace mz::cli
