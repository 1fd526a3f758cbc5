// `mzs convert BOOK N --to web|text|rtf|word`: entry N's document in another form (a
// Word, WPS, rich-text or web-page document into a web page, plain text, rich text or a
// Word document), by the same conversion as the desktop program; the book is saved.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterConvertCommand(Subcommands& subcommands);

}  // namespace mz::cli
