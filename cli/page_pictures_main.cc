// mzs-pictures: the program `mzs pictures` hands its work to (page_pictures_run.h).
// Arguments: BOOK [N] [--descendants] [--replace], as checked by mzs.
#include <CLI/CLI.hpp>

#include "page_pictures_run.h"
#include "session.h"
#include "subcommands.h"

int main(int argc, char** argv) {
  namespace cli = mz::cli;
  CLI::App app("mzs-pictures - renders a book's web pages to page pictures (run by mzs pictures)",
               "mzs-pictures");
  cli::PicturesArguments arguments;
  cli::AddBookArgument(&app, arguments.book);
  app.add_option("N", arguments.index, "The entry index (default: every entry)")
      ->check(cli::EntryNumber());
  app.add_flag("--descendants", arguments.descendants, "Also the entries below entry N");
  app.add_flag("--replace", arguments.replace, "Replace each page by its picture");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : cli::kExitUsage;
  }
  return cli::RunPictures(arguments);
}
