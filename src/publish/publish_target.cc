/*
 * Turns a target path into a place to write that reaches the target only once it is complete: a
 * replacing file, a staging folder in the target's parent, or a folder staged under a fixed name
 * inside such a staging folder. Each entry point first refuses an existing target unless replace
 * is set. A TargetFolder is filled through path() and then Place moves the staged folder to the
 * target's file name.
 */
#include "publish/publish_target.h"

#include <system_error>

namespace mz {

namespace fs = std::filesystem;

namespace {

constexpr const char* kStagedName = "target";

// With replace set, nothing is checked here and an existing target is left for the final placing
// step to overwrite.
Status RefuseExisting(const fs::path& target, bool replace) {
  if (!replace && TargetPresent(target)) {
    return TargetExists(target);
  }
  return Status::Ok();
}

}  // namespace

Result<ReplacingFile> OpenTargetFile(const fs::path& target, bool replace) {
  if (Status refused = RefuseExisting(target, replace); !refused.ok()) {
    return refused;
  }
  std::error_code error;
  // A bare name such as "out.txt" has an empty parent, so "." stands in to give create_directories
  // a real path.
  const fs::path parent = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  fs::create_directories(parent, error);
  if (error) {
    return Status::IoError("无法建立文件夹 " + parent.string() + "：" + error.message());
  }
  return ReplacingFile::Create(target);
}

Result<OutputStaging> StagingBesideTarget(const fs::path& target, bool replace) {
  if (Status refused = RefuseExisting(target, replace); !refused.ok()) {
    return refused;
  }
  return OutputStaging::Create(target.parent_path().empty() ? fs::path(".") : target.parent_path());
}

Result<TargetFolder> TargetFolder::Create(const fs::path& named, bool replace) {
  // "site/" names the folder "site".
  const fs::path target = named.has_filename() ? named : named.parent_path();
  if (target.empty()) {
    return Status::InvalidArgument("没有指定导出的文件夹");
  }
  Result<OutputStaging> staging = StagingBesideTarget(target, replace);
  if (!staging.ok()) {
    return staging.status();
  }
  std::error_code error;
  // Placing moves this one name out of the staging folder, so it must exist before anything is
  // written into path().
  fs::create_directory(staging->path() / kStagedName, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  return TargetFolder(std::move(*staging), target, replace);
}

// path_ is built from staging_ after the move; this works only because staging_ is declared before
// path_ and members are initialised in declaration order.
TargetFolder::TargetFolder(OutputStaging staging, fs::path target, bool replace)
    : staging_(std::move(staging)),
      target_(std::move(target)),
      path_(staging_.path() / kStagedName),
      replace_(replace) {
}

Status TargetFolder::Place() {
  // Only the staged name is mapped, to the target's last path component.
  return staging_.Place({{kStagedName, target_.filename().string()}},
                        replace_ ? Overwrite::kReplace : Overwrite::kRefuse);
}

}  // namespace mz
