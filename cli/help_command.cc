#include "help_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "session.h"

namespace mz::cli {

namespace {

// The subcommand of `app` called `name`; nullptr when there is none.
const CLI::App* FindCommand(const CLI::App& app, const std::string& name) {
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->get_name() == name) {
      return command;
    }
  }
  return nullptr;
}

// The help as --help prints it. app.help() would answer for the subcommand being run
// (this one), so the formatter is asked directly.
std::string HelpText(const CLI::App& command, const std::string& parents) {
  const std::string usage_name =
      parents.empty() ? command.get_name() : parents + " " + command.get_name();
  return command.get_formatter()->make_help(&command, usage_name, CLI::AppFormatMode::Normal);
}

}  // namespace

void RegisterHelpCommand(Subcommands& subcommands, const CLI::App& app) {
  auto command = std::make_shared<std::string>();
  CLI::App* help =
      subcommands.Add("help", "Show the help of mzs or of one command", [&app, command] {
        if (command->empty()) {
          std::cout << HelpText(app, "");
          return 0;
        }
        const CLI::App* named = FindCommand(app, *command);
        if (named == nullptr) {
          std::cerr << "mzs: 没有这个命令: " << *command << "（命令见 mzs --help）\n";
          return kExitUsage;
        }
        std::cout << HelpText(*named, "mzs");
        return 0;
      });
  help->add_option("COMMAND", *command, "The command whose help to show (default: the tool's)");
}

}  // namespace mz::cli
