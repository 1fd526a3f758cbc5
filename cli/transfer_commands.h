// mzs branch, merge and upgrade-file: entries moved between books through the book
// format.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterTransferCommands(Subcommands& subcommands);

}  // namespace mz::cli
