// `mzs new`, `mzs info`, `mzs tree` and `mzs verify`.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterBookCommands(Subcommands& subcommands);

}  // namespace mz::cli
