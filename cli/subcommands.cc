/*
 * Wraps CLI11 for the tool. Subcommands keeps each registered subcommand beside its run callback
 * and runs the one that was parsed. The validators turn bad option values into Chinese messages,
 * and the Add helpers attach the book and entry arguments with their checks. When parsing throws,
 * ReportParseError prints a one-line reason pointing to the right help and returns kExitUsage.
 * Help and version requests are instead left to CLI11's own exit handling.
 */
#include "subcommands.h"

#include <algorithm>
#include <charconv>
#include <iostream>

#include "session.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// The subcommand the failed command line named; null when it named none.
const CLI::App* NamedSubcommand(const CLI::App& app) {
  // An empty filter lists every subcommand; the first one marked parsed is taken.
  for (const CLI::App* command : app.get_subcommands({})) {
    if (command->parsed()) {
      return command;
    }
  }
  return nullptr;
}

// The required arguments of `command` that the command line left out.
std::string MissingArguments(const CLI::App& command) {
  std::string names;
  for (const CLI::Option* option : command.get_options()) {
    // count() is how often the option appeared, so a required option with count 0 was left out;
    // names are joined by spaces, e.g. "BOOK OUT".
    if (option->get_required() && option->count() == 0) {
      names += (names.empty() ? "" : " ") + option->get_name();
    }
  }
  return names;
}

// The reason in the tool's language; CLI11's own texts are English.
std::string Reason(const CLI::App& app, const CLI::ParseError& error) {
  const CLI::App* named = NamedSubcommand(app);
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    // Without a named subcommand the missing names cannot be listed, so the bare reason is given.
    const std::string missing = named != nullptr ? MissingArguments(*named) : std::string();
    return missing.empty() ? "缺少参数" : "缺少参数: " + missing;
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    std::string extras;
    // Leftover arguments are taken from the named subcommand when there is one, else from the
    // top-level app; when none are recorded the message ends in " ?".
    for (const std::string& extra : (named != nullptr ? *named : app).remaining()) {
      extras += " " + extra;
    }
    return "多余或不认识的参数:" + (extras.empty() ? std::string(" ?") : extras);
  }
  if (dynamic_cast<const CLI::ExcludesError*>(&error) != nullptr) {
    return "这些选项不能一起使用";
  }
  if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr) {
    return error.what();  // our validators speak Chinese: "BOOK: 文件不存在: x"
  }
  if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr ||
      dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    return "参数的值不对";
  }
  return "参数不对";
}

// Accepts only a non-empty run of decimal digits that fits in size_t: from_chars takes no sign for
// an unsigned type and fails on overflow, and the end check rejects trailing text, so "12" gives
// 12 while "12a", "-3" and "" give nullopt.
std::optional<size_t> WholeNumber(std::string_view text) {
  size_t value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || failure != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

CLI::App* Subcommands::Add(const std::string& name, const std::string& description,
                           std::function<int()> run) {
  CLI::App* command = app_.add_subcommand(name, description);
  // The command stays owned by app_; the list keeps registration order, which RunParsed walks.
  commands_.emplace_back(command, std::move(run));
  return command;
}

std::optional<int> Subcommands::RunParsed() const {
  for (const auto& [command, run] : commands_) {
    if (command->parsed()) {
      // Only the first parsed command runs; nullopt tells the caller that the line named no
      // subcommand.
      return run();
    }
  }
  return std::nullopt;
}

const CLI::Validator& ExistingFile() {
  static const CLI::Validator check(
      [](std::string& path) -> std::string {
        std::error_code error;
        // With an error_code, exists returns false when the path cannot be examined, so such a
        // path is reported as missing.
        if (!fs::exists(fs::path(path), error)) {
          return "文件不存在: " + path;
        }
        if (fs::is_directory(fs::path(path), error)) {
          return "是文件夹，不是文件: " + path;
        }
        return std::string();
      },
      "FILE");
  return check;
}

const CLI::Validator& ExistingFolder() {
  static const CLI::Validator check(
      [](std::string& path) -> std::string {
        std::error_code error;
        if (!fs::exists(fs::path(path), error)) {
          return "文件夹不存在: " + path;
        }
        return fs::is_directory(fs::path(path), error) ? std::string()
                                                       : "是文件，不是文件夹: " + path;
      },
      "FOLDER");
  return check;
}

CLI::Validator OneOf(std::vector<std::string> values) {
  std::string names;
  for (const std::string& value : values) {
    // The values are joined with 、 for both the error message and the type text shown in help,
    // e.g. {browse、readonly、normal}.
    names += (names.empty() ? "" : "、") + value;
  }
  return CLI::Validator(
      [values = std::move(values), names](std::string& text) -> std::string {
        return std::find(values.begin(), values.end(), text) != values.end()
                   ? std::string()
                   : "只能是 " + names + " 之一: " + text;
      },
      "{" + names + "}");
}

CLI::Validator Between(long low, long high) {
  return CLI::Validator(
      [low, high](std::string& text) -> std::string {
        long value = 0;
        // For long, from_chars accepts a leading minus, so Between(-5, 5) takes "-3"; trailing
        // text or overflow fails with the same message as an out-of-range value.
        const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (failure != std::errc() || end != text.data() + text.size() || value < low ||
            value > high) {
          return "应是 " + std::to_string(low) + " 到 " + std::to_string(high) +
                 " 之间的整数: " + text;
        }
        return std::string();
      },
      std::to_string(low) + "-" + std::to_string(high));
}

const CLI::Validator& ExistingPath() {
  static const CLI::Validator check(
      [](std::string& path) -> std::string {
        std::error_code error;
        return fs::exists(fs::path(path), error) ? std::string() : "文件不存在: " + path;
      },
      "PATH");
  return check;
}

const CLI::Validator& EntryNumber() {
  static const CLI::Validator check(
      [](std::string& text) -> std::string {
        // Negative numbers get their own message: "-3" loses its minus, and the remaining "3"
        // passes WholeNumber; "-x" falls through to the general message.
        if (text.starts_with('-') && WholeNumber(std::string_view(text).substr(1))) {
          return "目录号不能是负数: " + text;
        }
        return WholeNumber(text) ? std::string() : "目录号应是整数: " + text;
      },
      "N");
  return check;
}

void AddBookArgument(CLI::App* command, fs::path& book) {
  // Every book argument is required and must name an existing path that is not a folder.
  command->add_option("BOOK", book, "The book file")->required()->check(ExistingFile());
}

CLI::Option* AddEntryArgument(CLI::App* command, const std::string& name, size_t& entry,
                              const std::string& description) {
  return command->add_option(name, entry, description)->required()->check(EntryNumber());
}

CLI::Option* AddEntryOption(CLI::App* command, const std::string& name,
                            std::optional<size_t>& entry, const std::string& description) {
  return command->add_option(name, entry, description)->check(EntryNumber());
}

int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  if (dynamic_cast<const CLI::CallForHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) != nullptr ||
      dynamic_cast<const CLI::CallForVersion*>(&error) != nullptr) {
    // Help and version text is printed by CLI11's exit, whose result 0 maps to kExitOk and
    // anything else to kExitUsage.
    return app.exit(error) == 0 ? kExitOk : kExitUsage;
  }
  const CLI::App* named = NamedSubcommand(app);
  // The help hint names the parsed subcommand when there is one, e.g. "mzs search --help".
  const std::string help = named != nullptr ? "mzs " + named->get_name() + " --help" : "mzs --help";
  std::cerr << "mzs: " << Reason(app, error) << "（用法见 " << help << "）\n";
  return kExitUsage;
}

}  // namespace mz::cli
