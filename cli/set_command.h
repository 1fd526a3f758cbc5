// `mzs set BOOK N [KEY=VALUE...]`: sets entry properties (as the properties panel's
// OK would) and saves the book, or, without assignments, prints the entry's properties
// as KEY=VALUE lines. The keys, their help, reading and printing come from one table
// (app/entry_property_keys.h).
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterSetCommand(Subcommands& subcommands);

}  // namespace mz::cli
