// mzs backup and recover: a dated backup copy of a book, and a book rebuilt from the
// working folder a killed program left behind.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterSafetyCommands(Subcommands& subcommands);

// The command named on the command line reads a working folder that the sweep of dead
// working folders must leave alone.
bool KeepsDeadWorkingFolders(const CLI::App& app);

}  // namespace mz::cli
