// Files that a command writes out for the user (an extracted document, a web page with
// its files folder, an attachment) into a folder the user chose.
//
// The chosen folder is trusted as given; the names inside it are not: one may already
// be a file the user wants to keep, a folder, or a symbolic link (dangling, or to a file
// or folder elsewhere) that a plain open() would follow out of the folder. So nothing
// is ever opened at a target name. Everything is first written into a private staging
// folder created inside the chosen folder (mode 0700, a fresh name, so no link can be
// planted in it), and then each piece takes its name with a single rename, which acts
// on the name itself and never follows a link there:
//
// - without replacing, every target name is checked before anything takes a name, and
//   the rename refuses to replace what may have appeared since (RENAME_NOREPLACE), so
//   an existing file, folder or link is never touched;
// - with replacing, an existing entry (a link included, not what it points at) is
//   swapped out as a whole and removed with the staging folder; the link's target is
//   left alone.
//
// The staging folder and whatever is still in it are removed when the OutputStaging
// ends, so a refused or failed output leaves nothing behind (a killed process leaves
// its hidden staging folder, named ".mzs-output-*").
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/status.h"

namespace mz {

enum class Overwrite {
  kRefuse,   // an existing target refuses the whole output
  kReplace,  // an existing target is replaced (a link itself, never followed)
};

// The message (and Status::Refused) for a target that exists and may not be replaced.
Status TargetExists(const std::filesystem::path& target);

// Whether `target` exists in any form, a dangling symbolic link included.
bool TargetPresent(const std::filesystem::path& target);

class OutputStaging {
 public:
  // A new staging folder inside `folder`, which is created (with its parents) when
  // missing.
  static Result<OutputStaging> Create(const std::filesystem::path& folder);

  OutputStaging(OutputStaging&& other) noexcept;
  OutputStaging& operator=(OutputStaging&&) = delete;
  OutputStaging(const OutputStaging&) = delete;
  ~OutputStaging();

  // The chosen folder, and the staging folder to write into.
  const std::filesystem::path& folder() const { return folder_; }
  const std::filesystem::path& path() const { return path_; }

  // The names of everything written into the staging folder (its top level), sorted.
  Result<std::vector<std::string>> StagedNames() const;

  // Gives staged pieces their names in the chosen folder: each pair is (name in the
  // staging folder, name in the chosen folder), both single components. With kRefuse,
  // an existing target (any kind, a dangling link too) refuses the whole call before
  // any piece moves, with TargetExists; should one appear meanwhile, the pieces moved
  // so far go back. With kReplace, existing targets are replaced as described above.
  Status Place(const std::vector<std::pair<std::string, std::string>>& names, Overwrite overwrite);

 private:
  OutputStaging(std::filesystem::path folder, std::filesystem::path path)
      : folder_(std::move(folder)), path_(std::move(path)) {}

  std::filesystem::path folder_;
  std::filesystem::path path_;  // empty once moved from
};

}  // namespace mz
