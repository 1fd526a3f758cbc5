// `mzs search BOOK KEYWORD [--names | --content | --summary] [--pinyin] [--under N]
// [--first] [--literal | --any]`: searches entry names (the default), document
// contents or summaries and prints one line per match: the entry index and its path
// with its name; content and summary matches add an indented line of text around the
// match. All UTF-8. "+" in the keyword asks for entries holding every term (--any:
// some term; --literal: "+" is an ordinary character). Exit status 0 with matches, 1
// with none ("没有找到记录" on standard error). Entries guarded by a password are
// searched by name only.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterSearchCommand(Subcommands& subcommands);

}  // namespace mz::cli
