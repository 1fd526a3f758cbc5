// How the subcommands of mzs come together. Each command file has one registration
// function that adds its subcommand(s), with their arguments, to a Subcommands and
// says what runs each of them; main.cc is the list of these functions.
#pragma once

#include <CLI/CLI.hpp>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mz::cli {

class Subcommands {
 public:
  explicit Subcommands(CLI::App& app) : app_(app) {}

  // Adds the subcommand `name`; `run` runs it when it was named and returns the exit
  // code. The options that `run` reads must outlive the parse (keep them in the lambda).
  CLI::App* Add(const std::string& name, const std::string& description, std::function<int()> run);

  // Runs the subcommand named on the command line; none when none was named.
  std::optional<int> RunParsed() const;

 private:
  CLI::App& app_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> commands_;
};

// A command file's registration function.
using Registration = void (*)(Subcommands& subcommands);

// The book argument: required, an existing file.
void AddBookArgument(CLI::App* command, std::filesystem::path& book);

// An entry number argument as `mzs tree` shows it: a whole number, never negative.
CLI::Option* AddEntryArgument(CLI::App* command, const std::string& name, size_t& entry,
                              const std::string& description);
CLI::Option* AddEntryOption(CLI::App* command, const std::string& name,
                            std::optional<size_t>& entry, const std::string& description);

// An existing file or folder; an existing file that is not a folder; an existing folder.
const CLI::Validator& ExistingPath();
const CLI::Validator& ExistingFile();
const CLI::Validator& ExistingFolder();

// One of `values`, spelled exactly; a whole number from `low` to `high`. Their refusals
// speak the tool's language, as CLI11's own checks do not.
CLI::Validator OneOf(std::vector<std::string> values);
CLI::Validator Between(long low, long high);

// The check behind AddEntryArgument, for other arguments that are entry numbers.
const CLI::Validator& EntryNumber();

// What the parser refused, as the tool says it: "mzs: " and the reason in Chinese on
// standard error, then where the usage is. Returns the exit code (0 for --help and
// --version, which print what they were asked for).
int ReportParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace mz::cli
