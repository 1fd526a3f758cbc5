// `mzs index BOOK [--web] [--word] [--clear]`: makes the plain-text copies that
// content search reads, for web pages (--web) and Word documents (--word; both when
// neither is named), or clears them (--clear), and saves the book. Word documents are
// read by LibreOffice headless (`soffice` on the PATH).
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterIndexCommand(Subcommands& subcommands);

}  // namespace mz::cli
