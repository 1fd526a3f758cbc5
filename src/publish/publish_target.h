// Where a target writes: a file or a folder that takes its place only once it is
// complete, so that a failed or refused export leaves nothing at the target.
#pragma once

#include <filesystem>
#include <optional>

#include "base/atomic_file.h"
#include "base/output_target.h"
#include "base/status.h"

namespace mz {

// A new file for `target`, committed over it at the end. Refused (Status::Refused)
// when something is at `target` and !replace.
Result<ReplacingFile> OpenTargetFile(const std::filesystem::path& target, bool replace);

// A private staging folder beside `target` (in its parent folder), for a file built from
// several pieces before it is placed. Refused when something is at `target` and
// !replace.
Result<OutputStaging> StagingBesideTarget(const std::filesystem::path& target, bool replace);

// A folder for `target` written inside a private staging folder beside it; Place moves
// it into place as a whole (replacing what is there only when asked).
class TargetFolder {
 public:
  // Refused when something is at `target` and !replace. The target's parent folder is
  // created when missing.
  static Result<TargetFolder> Create(const std::filesystem::path& target, bool replace);

  // The folder to fill; it exists.
  const std::filesystem::path& path() const { return path_; }
  // Puts the filled folder at the target.
  Status Place();

 private:
  TargetFolder(OutputStaging staging, std::filesystem::path target, bool replace);

  OutputStaging staging_;
  std::filesystem::path target_;
  std::filesystem::path path_;
  bool replace_;
};

}  // namespace mz
