// mzs bigfile and compact: switching a book into and out of big-file mode, and
// reclaiming the space edits leave in its data files.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterBigFileCommands(Subcommands& subcommands);

}  // namespace mz::cli
