// The mzs subcommands that edit a book's catalogue and entry properties: mkdir, mv,
// rm, rename, sort and set. Each opens the book through the workbench, applies one
// command as the desktop program would, and saves the book with the real writer.
// Entries are named by their index as `mzs tree` shows it; names on the command line
// are UTF-8 and stored as GBK.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/workbench.h"

namespace mz::cli {

class Session;

class CatalogueCommands {
 public:
  // Registers the subcommands with `app`.
  explicit CatalogueCommands(CLI::App& app);

  // Runs the subcommand that was parsed and returns its exit code; none when the
  // command line named another subcommand.
  std::optional<int> Run() const;

 private:
  int RunMkdir() const;
  int RunMv() const;
  int RunRm() const;
  int RunRename() const;
  int RunSort() const;
  int RunSet() const;
  int Set(Session& session, Workbench& workbench, NodeHandle node) const;

  CLI::App* mkdir_ = nullptr;
  CLI::App* mv_ = nullptr;
  CLI::App* rm_ = nullptr;
  CLI::App* rename_ = nullptr;
  CLI::App* sort_ = nullptr;
  CLI::App* set_ = nullptr;

  std::filesystem::path book_;
  size_t entry_ = 0;
  std::optional<size_t> sort_entry_;
  std::string name_;
  std::optional<size_t> under_;
  std::optional<size_t> before_;
  std::optional<size_t> after_;
  bool descending_ = false;
  std::vector<std::string> assignments_;
  bool with_descendants_ = false;
  bool following_siblings_ = false;
};

}  // namespace mz::cli
