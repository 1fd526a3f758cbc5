// `mzs add BOOK FILE... [--under N | --before N]`: stores files as new entries through
// the same import step as the desktop program, then saves the book.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterAddCommand(Subcommands& subcommands);

}  // namespace mz::cli
