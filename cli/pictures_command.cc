/*
 * Implements `mzs pictures`, which parses the same book, index and flags as mzs-pictures and then
 * replaces this process with that program through execv. The arguments are rebuilt as a word list
 * in the form page_pictures_main.cc parses, so the exit status the user sees is the helper's. Only
 * when the helper cannot be found or started does this process report the error and return a
 * failure.
 */
#include "pictures_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/support_files.h"
#include "page_pictures_run.h"
#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPicturesProgram = "mzs-pictures";

// Runs mzs-pictures in this process's place: it alone loads the browser engine, so the
// other commands start without it. The exit status is the program's.
int HandOverToPicturesProgram(const PicturesArguments& arguments) {
  // The helper is looked for relative to the running program's folder, and an empty path means it
  // was not found.
  const fs::path program = FindHelperProgram(RunningProgramFolder(), kPicturesProgram);
  if (program.empty()) {
    std::cerr << "mzs: 找不到生成网页翻页图片的程序 " << kPicturesProgram << '\n';
    return kExitFailed;
  }
  // The first word is the program path. N is passed as a decimal number, and each flag only when
  // set.
  std::vector<std::string> words{program.string(), arguments.book.string()};
  if (arguments.index) {
    words.push_back(std::to_string(*arguments.index));
  }
  if (arguments.descendants) {
    words.push_back("--descendants");
  }
  if (arguments.replace) {
    words.push_back("--replace");
  }
  // The pointers point into the strings of `words`, which stay alive through the call. execv needs
  // the closing null pointer.
  std::vector<char*> argv;
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  ::execv(program.c_str(), argv.data());
  // execv returns only when it fails, with errno telling why.
  std::cerr << "mzs: " << program.string() << ": " << std::strerror(errno) << '\n';
  return kExitFailed;
}

}  // namespace

// The options match those of mzs-pictures, so wrong arguments are caught here before the browser
// engine is started.
void RegisterPicturesCommand(Subcommands& subcommands) {
  auto arguments = std::make_shared<PicturesArguments>();
  CLI::App* pictures =
      subcommands.Add("pictures", "Render web pages to page pictures for the page-flip view",
                      [arguments] { return HandOverToPicturesProgram(*arguments); });
  AddBookArgument(pictures, arguments->book);
  pictures->add_option("N", arguments->index, "The entry index (default: every entry)")
      ->check(EntryNumber());
  pictures->add_flag("--descendants", arguments->descendants, "Also the entries below entry N");
  pictures->add_flag("--replace", arguments->replace,
                     "Replace each page by its picture (the entry becomes a picture)");
}

}  // namespace mz::cli
