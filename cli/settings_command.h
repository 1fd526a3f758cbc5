// `mzs settings BOOK [KEY=VALUE...]`: prints the book settings as KEY=VALUE lines, or
// sets them (as the book settings dialog's OK would) and saves the book. The keys,
// their help, reading and printing come from one table (app/book_settings_keys.h).
// Printing works on every book; changing refuses read-only and browse-mode books.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterSettingsCommand(Subcommands& subcommands);

}  // namespace mz::cli
