// mzs: the command-line tool for books.
#include <CLI/CLI.hpp>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "catalogue_commands.h"
#include "commands.h"
#include "passwd_command.h"
#include "session.h"
#include "text_command.h"

namespace {

constexpr const char* kDescription =
    "mzs - 电子书命令行工具 (command-line tool for .mzs books)\n"
    "Makes, reads and checks books without the desktop program. Book texts are shown as\n"
    "UTF-8. Exit status: 0 success, 1 failure or damage found, 2 wrong arguments.\n"
    "Passwords control access in the program only; they do not encrypt the book's\n"
    "contents. A book's password is asked on the terminal (or read from standard input\n"
    "when that is not a terminal), never taken from the command line.";

}  // namespace

int main(int argc, char** argv) {
  namespace cli = mz::cli;
  CLI::App app(kDescription, "mzs");
  app.set_version_flag("--version", std::string("mzs ") + MZ_VERSION);
  app.require_subcommand(0, 1);

  std::string book;
  bool force = false;

  CLI::App* new_book = app.add_subcommand("new", "Create an empty book");
  new_book->add_option("BOOK", book, "The book file to create")->required();
  new_book->add_flag("--force", force, "Replace an existing file");

  CLI::App* info = app.add_subcommand("info", "Show a book's header fields, mode, counts, sizes");
  info->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);

  CLI::App* tree = app.add_subcommand("tree", "List the catalogue: index, document kind, name");
  tree->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);

  std::vector<std::filesystem::path> files;
  std::optional<size_t> under;
  std::optional<size_t> before;
  CLI::App* add = app.add_subcommand("add", "Store files as new entries and save the book");
  add->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);
  add->add_option("FILE", files, "Files to store, one entry each")
      ->required()
      ->check(CLI::ExistingFile);
  auto* under_option = add->add_option("--under", under, "Add as the last children of entry N");
  add->add_option("--before", before, "Add before entry N")->excludes(under_option);

  size_t index = 0;
  std::optional<std::filesystem::path> output;
  CLI::App* extract = app.add_subcommand("extract", "Write an entry's document to a file");
  extract->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);
  extract->add_option("N", index, "The entry index (as `mzs tree` shows it)")->required();
  extract->add_option("-o,--output", output,
                      "Target file (default: the entry name in the current folder)");
  extract->add_flag("--force", force, "Replace an existing file");

  CLI::App* verify =
      app.add_subcommand("verify", "Check the checksums and that every stored item decodes");
  verify->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);

  CLI::App* text = app.add_subcommand("text", "Print an entry's plain text (UTF-8)");
  text->add_option("BOOK", book, "The book file")->required()->check(CLI::ExistingFile);
  text->add_option("N", index, "The entry index (as `mzs tree` shows it)")->required();

  cli::PasswdOptions passwd_options;
  CLI::App* passwd = cli::AddPasswdCommand(app, passwd_options);

  const cli::CatalogueCommands catalogue_commands(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    const int code = app.exit(error);
    return code == 0 ? cli::kExitOk : cli::kExitUsage;
  }
  if (std::optional<int> code = catalogue_commands.Run()) {
    return *code;
  }
  if (new_book->parsed()) {
    return cli::RunNew(book, force);
  }
  if (info->parsed()) {
    return cli::RunInfo(book);
  }
  if (tree->parsed()) {
    return cli::RunTree(book);
  }
  if (add->parsed()) {
    cli::AddPlace place;
    if (under) {
      place = {cli::AddPlace::Kind::kUnder, *under};
    } else if (before) {
      place = {cli::AddPlace::Kind::kBefore, *before};
    }
    return cli::RunAdd(book, files, place);
  }
  if (extract->parsed()) {
    return cli::RunExtract(book, index, output, force);
  }
  if (text->parsed()) {
    return cli::RunText(book, index);
  }
  if (passwd->parsed()) {
    return cli::RunPasswd(passwd_options);
  }
  if (verify->parsed()) {
    return cli::RunVerify(book);
  }
  std::cout << app.help();
  return cli::kExitOk;
}
