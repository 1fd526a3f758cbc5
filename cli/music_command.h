// `mzs music BOOK N [--set FILE | --clear | --extract OUT [--force]]`: an entry's
// background music or video. Without an option it prints one line: the kind (the
// extension of the stored file, "link" for a stored path or address, "none"), the
// stored length in bytes, and "inherits" when the entry plays the music of an entry
// before it. --set stores FILE as the entry's music and --clear removes it, both saving
// the book; --extract writes the music to OUT byte for byte (for a stored path, the
// file it names), refusing an existing OUT without --force.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterMusicCommand(Subcommands& subcommands);

}  // namespace mz::cli
