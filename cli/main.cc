// mzs: the command-line tool for books.
#include <CLI/CLI.hpp>
#include <iostream>

namespace {

constexpr const char* kDescription =
    "mzs - 电子书命令行工具 (command-line tool for .mzs books)\n"
    "Reads, checks and makes books without the desktop program.";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app(kDescription, "mzs");
  app.set_version_flag("--version", std::string("mzs ") + MZ_VERSION);
  app.require_subcommand(0);
  CLI11_PARSE(app, argc, argv);
  if (argc == 1) {
    std::cout << app.help();
  }
  return 0;
}
