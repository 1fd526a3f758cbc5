// mzs: the command-line tool for books.
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "add_command.h"
#include "import_command.h"
#include "convert_command.h"
#include "attachment_commands.h"
#include "bigfile_command.h"
#include "book_commands.h"
#include "bookmarks_command.h"
#include "catalogue_commands.h"
#include "export_command.h"
#include "extract_command.h"
#include "link_commands.h"
#include "music_command.h"
#include "index_command.h"
#include "help_command.h"
#include "passwd_command.h"
#ifdef MZ_PAGE_PICTURES
#include "pictures_command.h"
#endif
#include "publish_exe_command.h"
#include "safety_commands.h"
#include "search_command.h"
#include "session.h"
#include "set_command.h"
#include "settings_command.h"
#include "subcommands.h"
#include "text_command.h"
#include "transfer_commands.h"

namespace {

constexpr const char* kDescription =
    "mzs - 电子书命令行工具 (command-line tool for .mzs books)\n"
    "Makes, reads and checks books without the desktop program. Book texts are shown as\n"
    "UTF-8; messages come on standard error as \"mzs: \" and the message. Commands that\n"
    "change a book print nothing when they succeed. Exit status: 0 success, 1 failure\n"
    "or damage found, 2 wrong arguments.\n"
    "Passwords control access in the program only; they do not encrypt the book's\n"
    "contents. A book's password is asked on the terminal (or read from standard input\n"
    "when that is not a terminal), never taken from the command line.";

// Every subcommand, in the order of the help.
constexpr mz::cli::Registration kCommands[] = {
    mz::cli::RegisterBookCommands,       // new, info, tree, verify
    mz::cli::RegisterAddCommand,         // add
    mz::cli::RegisterImportCommand,      // import
    mz::cli::RegisterConvertCommand,     // convert
    mz::cli::RegisterExtractCommand,     // extract
    mz::cli::RegisterTextCommand,        // text
    mz::cli::RegisterCatalogueCommands,  // mkdir, mv, rm, rename, sort
    mz::cli::RegisterSetCommand,         // set
    mz::cli::RegisterPasswdCommand,      // passwd
    mz::cli::RegisterAttachmentCommands, // attach, attachments
    mz::cli::RegisterLinkCommands,       // links, annotations
    mz::cli::RegisterMusicCommand,       // music
    mz::cli::RegisterBookmarksCommand,   // bookmarks
    mz::cli::RegisterSearchCommand,      // search
    mz::cli::RegisterIndexCommand,       // index
#ifdef MZ_PAGE_PICTURES
    mz::cli::RegisterPicturesCommand,    // pictures
#endif
    mz::cli::RegisterSettingsCommand,    // settings
    mz::cli::RegisterPublishExeCommand,  // publish-exe
    mz::cli::RegisterExportCommand,      // export
    mz::cli::RegisterTransferCommands,   // branch, merge, upgrade-file
    mz::cli::RegisterSafetyCommands,     // backup, recover
    mz::cli::RegisterBigFileCommands,    // bigfile, compact
};

}  // namespace

int main(int argc, char** argv) {
  namespace cli = mz::cli;
  CLI::App app(kDescription, "mzs");
  // --version prints "mzs " followed by the build's MZ_VERSION.
  app.set_version_flag("--version", std::string("mzs ") + MZ_VERSION);
  // At most one subcommand per run, and none is allowed, so parsing succeeds without one and the
  // run falls through to the help at the end.
  app.require_subcommand(0, 1);
  cli::Subcommands subcommands(app);
  // Each registration adds its subcommands in table order, which is the order the help lists them
  // in.
  for (cli::Registration add : kCommands) {
    add(subcommands);
  }
  cli::RegisterHelpCommand(subcommands, app);  // last: it answers for all of the above
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also reports --help and --version by throwing a ParseError, so ReportParseError
    // decides the exit status for those as well as for real errors.
    return cli::ReportParseError(app, error);
  }
  // Leftover working folders are swept only after parsing succeeds and before any command runs,
  // unless KeepsDeadWorkingFolders says otherwise for the parsed app.
  if (!cli::KeepsDeadWorkingFolders(app)) {
    cli::SweepDeadWorkingFolders();
  }
  // A value means a subcommand was parsed and run, and it is that command's exit status.
  if (std::optional<int> code = subcommands.RunParsed()) {
    return *code;
  }
  // No subcommand was given: the full help goes to standard error with the usage status.
  std::cerr << app.help();
  return cli::kExitUsage;
}
