// `mzs pictures BOOK [N] [--descendants] [--replace]`: renders the web pages of entry N
// (with --descendants also of every entry below it; without N, of the whole book) to
// page pictures for the page-flip view, or with --replace replaces each page by its
// picture, and saves the book. Pages are rendered by the desktop program's hidden
// browser on Qt's offscreen platform, so no display is needed.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterPicturesCommand(Subcommands& subcommands);

}  // namespace mz::cli
