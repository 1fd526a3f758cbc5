// `mzs passwd BOOK (--open | --edit | --reading)`: sets, changes or clears a book
// password. Passwords are never command-line arguments: they are asked on the terminal
// without echo, or read line by line from standard input when that is not a terminal.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <string>

namespace mz::cli {

// The subcommand's options, filled in by the parser.
struct PasswdOptions {
  std::filesystem::path book;
  bool open = false;
  bool edit = false;
  bool reading = false;
};

// Adds the subcommand to `app`.
CLI::App* AddPasswdCommand(CLI::App& app, PasswdOptions& options);

// Runs it; returns the exit code. The questions come in this order: the open password
// (when the book has one), the edit password (a read-only or browse-mode book that has
// one), the old password (open and edit passwords, when set), the new password and the
// new password again. An empty new password removes the password.
int RunPasswd(const PasswdOptions& options);

}  // namespace mz::cli
