// mzs help [COMMAND]: the tool's help, or one command's help, on standard output (the
// same text as `mzs --help` and `mzs COMMAND --help`).
#pragma once

#include <CLI/CLI.hpp>

#include "subcommands.h"

namespace mz::cli {

// Adds `help`. Register it after every other command: it answers for the commands of
// `app` as they stand when it runs.
void RegisterHelpCommand(Subcommands& subcommands, const CLI::App& app);

}  // namespace mz::cli
