// `mzs passwd BOOK (--open | --edit | --reading)`: sets, changes or clears a book
// password. Passwords are never command-line arguments: they are asked on the terminal
// without echo, or read line by line from standard input when that is not a terminal.
//
// The lines it reads, in this order (an empty new password removes the password):
//   1. the open password, when the book has one (it is also the old password of
//      --open, which is not asked again);
//   2. the edit password, when the book is read-only or in browse mode and has one;
//   3. the old password, for --edit on a normal-mode book that has an edit password
//      (a password given in 1 or 2 is not asked again as the old one);
//   4. the new password;
//   5. the new password again.
#pragma once

#include "subcommands.h"

namespace mz::cli {

void RegisterPasswdCommand(Subcommands& subcommands);

}  // namespace mz::cli
