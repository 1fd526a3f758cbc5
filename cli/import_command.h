// `mzs import BOOK PATH... [--under N | --before N] [--link [--relative]]
// [--no-link-processing] [--types htm,pdf,...]`: files and whole folder trees as new
// entries, through the same import as the desktop program's batch and folder import,
// then the book is saved. While stderr is a terminal a progress bar there shows the
// files done of all and the speed; piped, nothing but problems is written.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterImportCommand(Subcommands& subcommands);

}  // namespace mz::cli
