// `mzs publish-exe BOOK OUT`: publishes a book as an e-book executable, a copy of the
// reader program `mzbook` that opens the book when started.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterPublishExeCommand(Subcommands& subcommands);

}  // namespace mz::cli
