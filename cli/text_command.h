// `mzs text BOOK N`: prints the text of entry N as UTF-8 on standard output: rich text
// through the RTF reader (one paragraph per line), a plain-text document as stored, a
// web page by its text. Other document kinds and link entries are refused.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterTextCommand(Subcommands& subcommands);

}  // namespace mz::cli
