#include "base/output_target.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace mz {
namespace {

namespace fs = std::filesystem;

bool IsSingleName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

Status RenameError(const fs::path& from, const fs::path& to, int error) {
  return Status::IoError("无法把 " + from.string() + " 改名为 " + to.string() + ": " +
                         std::strerror(error));
}

// rename(2) with flags; false with errno set on failure.
bool RenameWithFlags(const fs::path& from, const fs::path& to, unsigned flags) {
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) == 0;
}

// Moves `from` to the free name `to`, never replacing an entry there. File systems
// without RENAME_NOREPLACE fall back to a check just before a plain rename.
Status MoveToFreeName(const fs::path& from, const fs::path& to) {
  if (RenameWithFlags(from, to, RENAME_NOREPLACE)) {
    return Status::Ok();
  }
  if (errno == EEXIST) {
    return TargetExists(to);
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return RenameError(from, to, errno);
  }
  if (TargetPresent(to)) {
    return TargetExists(to);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    return RenameError(from, to, errno);
  }
  return Status::Ok();
}

// Puts `from` in the place of the existing entry `to` and leaves that entry at `from`
// (a link moves as a link). File systems without RENAME_EXCHANGE move the old entry to
// `from` first and the new one to its place second.
Status Swap(const fs::path& from, const fs::path& to) {
  if (RenameWithFlags(from, to, RENAME_EXCHANGE)) {
    return Status::Ok();
  }
  if (errno == ENOENT) {
    return MoveToFreeName(from, to);  // gone meanwhile
  }
  if (errno != EINVAL && errno != ENOSYS) {
    return RenameError(from, to, errno);
  }
  fs::path aside = from;
  aside += ".replaced";
  if (::rename(to.c_str(), aside.c_str()) != 0) {
    return RenameError(to, aside, errno);
  }
  return MoveToFreeName(from, to);
}

}  // namespace

Status TargetExists(const fs::path& target) {
  return Status::Refused("文件已存在: " + target.string() + "（用 --force 替换它）");
}

bool TargetPresent(const fs::path& target) {
  struct stat info;
  return ::lstat(target.c_str(), &info) == 0 || errno != ENOENT;
}

Result<OutputStaging> OutputStaging::Create(const fs::path& folder) {
  const fs::path chosen = folder.empty() ? fs::path(".") : folder;
  std::error_code error;
  fs::create_directories(chosen, error);
  if (error) {
    return Status::IoError("无法创建目录 " + chosen.string() + ": " + error.message());
  }
  std::string pattern = (chosen / ".mzs-output-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return Status::IoError("无法在 " + chosen.string() + " 中写入: " + std::strerror(errno));
  }
  return OutputStaging(chosen, fs::path(pattern));
}

OutputStaging::OutputStaging(OutputStaging&& other) noexcept
    : folder_(std::move(other.folder_)), path_(std::move(other.path_)) {
  other.path_.clear();
}

OutputStaging::~OutputStaging() {
  if (!path_.empty()) {
    std::error_code ignored;
    fs::remove_all(path_, ignored);  // never follows a link inside
  }
}

Result<std::vector<std::string>> OutputStaging::StagedNames() const {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  if (error) {
    return Status::IoError(path_.string() + ": " + error.message());
  }
  std::sort(names.begin(), names.end());
  return names;
}

Status OutputStaging::Place(const std::vector<std::pair<std::string, std::string>>& names,
                            Overwrite overwrite) {
  for (const auto& [from, to] : names) {
    if (!IsSingleName(from) || !IsSingleName(to)) {
      return Status::InvalidArgument("不是单个文件名: " + to);
    }
  }
  if (overwrite == Overwrite::kRefuse) {
    for (const auto& [from, to] : names) {
      if (TargetPresent(folder_ / to)) {
        return TargetExists(folder_ / to);
      }
    }
  }
  std::vector<std::pair<fs::path, fs::path>> placed;
  for (const auto& [from, to] : names) {
    const fs::path source = path_ / from;
    const fs::path target = folder_ / to;
    const Status moved = overwrite == Overwrite::kReplace && TargetPresent(target)
                             ? Swap(source, target)
                             : MoveToFreeName(source, target);
    if (!moved.ok()) {
      if (overwrite == Overwrite::kRefuse) {
        for (const auto& [back, at] : placed) {
          (void)::rename(at.c_str(), back.c_str());  // the staging names are still free
        }
      }
      return moved;
    }
    placed.emplace_back(source, target);
  }
  return Status::Ok();
}

}  // namespace mz
