/*
 * Sets up the per-user working root and the per-instance working folders in it, where an open
 * book's data stores live. PrepareWorkingRoot must come first; CreateBrowseRoot and
 * WorkingFolder::Create then make folders under the root it returns. Every folder is made through
 * MakeFolder, whose "created by this call" answer lets two instances racing for one name each end
 * up with a folder of their own. A WorkingFolder keeps a shared flock on its directory for as long
 * as it lives. IsWorkingFolderInUse probes for that lock with a non-blocking exclusive flock.
 */
#include "storage/working_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <utility>

#include "storage/data_store.h"

namespace mz {
namespace {

std::string ErrnoText() {
  return std::strerror(errno);
}

// mkdir with mode 0700; true when this call created the folder.
Result<bool> MakeFolder(const std::filesystem::path& path) {
  if (mkdir(path.c_str(), 0700) == 0) {
    return true;
  }
  // An existing folder is not an error. Callers tell "made now" from "was there" by the false
  // result and decide for themselves whether that is acceptable.
  if (errno == EEXIST) {
    return false;
  }
  return Status::Error("无法创建工作目录 " + path.string() + ": " + ErrnoText());
}

// An existing folder is only used when it is a real folder (not a link) of this user.
Status CheckOwnFolder(const std::filesystem::path& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link at this path fails the S_ISDIR test below
  // even when it points at a folder of this user.
  if (lstat(path.c_str(), &info) != 0) {
    return Status::Error("无法读取工作目录 " + path.string() + ": " + ErrnoText());
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != getuid()) {
    return Status::Error("工作目录不属于当前用户，拒绝使用: " + path.string());
  }
  // Any group or other permission bit (mask 077) is removed, so a folder left at 0755 becomes
  // 0700. A folder that already has mode 0700 is not passed to chmod.
  if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
    return Status::Error("无法设置工作目录权限 " + path.string() + ": " + ErrnoText());
  }
  return Status::Ok();
}

}  // namespace

std::filesystem::path SystemTempFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  // A relative or empty TMPDIR is ignored, so the working root never depends on the current
  // directory.
  if (tmpdir != nullptr && tmpdir[0] == '/') {
    return tmpdir;
  }
  return "/tmp";
}

Result<std::filesystem::path> PrepareWorkingRoot(const std::filesystem::path& temp_folder) {
  std::error_code error;
  // create_directories reports no error when temp_folder already exists. Only a failure to create
  // a missing level stops here.
  std::filesystem::create_directories(temp_folder, error);
  if (error) {
    return Status::Error("无法创建临时目录 " + temp_folder.string() + ": " + error.message());
  }
  const std::filesystem::path root = temp_folder / ("mztmp1-" + std::to_string(getuid()));
  Result<bool> created = MakeFolder(root);
  if (!created.ok()) {
    return created.status();
  }
  // A root made just now by mkdir with mode 0700 belongs to this user and needs no check. Only a
  // root that was already there is checked for type, owner and mode.
  if (!*created) {
    if (Status own = CheckOwnFolder(root); !own.ok()) {
      return own;
    }
  }
  return root;
}

std::string WorkingNameFromTime(const LocalTime& time) {
  // Each field is written without padding, so different times can give the same text. For example,
  // day 1 with second 12 and day 11 with second 2 both begin "112". WorkingFolder::Create handles
  // a taken name by adding a counter. Example: day 5, second 7, hour 14, minute 3, millisecond 42
  // gives "5714342".
  return std::to_string(time.day) + std::to_string(time.second) + std::to_string(time.hour) +
         std::to_string(time.minute) + std::to_string(time.millisecond);
}

std::string StoreFileName(Store store, std::string_view name) {
  // The table is indexed by the Store enumerator's value, so its order must match the enum. With
  // name "5714342", kLink gives "lk5714342.tmp" and kContent gives "5714342.tmp".
  static constexpr const char* kPrefixes[] = {"", "lk", "mu", "fj", "sx"};
  return kPrefixes[static_cast<int>(store)] + std::string(name) + ".tmp";
}

Result<std::filesystem::path> CreateBrowseRoot(const std::filesystem::path& working_root,
                                               RandomSource& random) {
  // A handful of draws is plenty: the space holds 810 million roots.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::filesystem::path path = working_root;
    // The three draws give ranges 11234..21233, 3421..12420 and 7865..16864.
    const uint32_t levels[] = {11234 + random.Below(10000), 3421 + random.Below(9000),
                               7865 + random.Below(9000)};
    Result<bool> created = false;
    for (uint32_t level : levels) {
      path /= std::to_string(level);
      // An inner level that already exists is reused (false is fine there). Only the result for
      // the last level is left in `created` when the loop ends.
      created = MakeFolder(path);
      if (!created.ok()) {
        return created.status();
      }
    }
    // When the deepest folder already existed, another browse root owns it, so a fresh triple is
    // drawn.
    if (*created) {
      return path;
    }
  }
  return Status::Error("无法创建浏览模式的工作目录: " + working_root.string());
}

std::string BrowseRootJournalLine(const std::filesystem::path& browse_root,
                                  std::string_view instance_id, int opening_mode,
                                  const LocalTime& date) {
  return browse_root.string() + ",,,," + std::string(instance_id) + ",,,," +
         std::to_string(opening_mode) + ",,,," + FormatDate(date);
}

std::filesystem::path ResourceFolder(bool browse_mode, const std::filesystem::path& settings_folder,
                                     const std::filesystem::path& working_root) {
  return (browse_mode ? working_root : settings_folder) / "mzsinid.files";
}

Result<WorkingFolder> WorkingFolder::Create(const std::filesystem::path& root,
                                            const LocalTime& started) {
  const std::string base = WorkingNameFromTime(started);
  for (int counter = 0; counter < 100000; ++counter) {
    // The counter is appended directly: base "5714342" is followed by "57143421", "57143422", and
    // so on.
    const std::string name = counter == 0 ? base : base + std::to_string(counter);
    const std::filesystem::path path = root / name;
    Result<bool> created = MakeFolder(path);
    if (!created.ok()) {
      return created.status();
    }
    if (!*created) {
      continue;  // taken by another instance, or left behind: try the next name
    }
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 || flock(fd, LOCK_SH | LOCK_NB) != 0) {
      // errno is copied before close, which may overwrite it. The message then gives the reason
      // open or flock failed.
      const std::string reason = ErrnoText();
      if (fd >= 0) {
        close(fd);
      }
      return Status::Error("无法锁定工作目录 " + path.string() + ": " + reason);
    }
    return WorkingFolder(root, name, fd);
  }
  return Status::Error("无法在 " + root.string() + " 中创建工作目录");
}

WorkingFolder::WorkingFolder(std::filesystem::path root, std::string name, int lock_fd)
    : root_(std::move(root)), name_(std::move(name)), path_(root_ / name_), lock_fd_(lock_fd) {
}

WorkingFolder::WorkingFolder(WorkingFolder&& other) noexcept
    : root_(std::move(other.root_)),
      name_(std::move(other.name_)),
      path_(std::move(other.path_)),
      lock_fd_(std::exchange(other.lock_fd_, -1)),
      redirected_(std::move(other.redirected_)),
      is_redirected_(other.is_redirected_) {
}

WorkingFolder& WorkingFolder::operator=(WorkingFolder&& other) noexcept {
  if (this != &other) {
    // Closing the old descriptor gives up the lock on this object's previous folder before the
    // other folder's state is taken over.
    if (lock_fd_ >= 0) {
      close(lock_fd_);
    }
    root_ = std::move(other.root_);
    name_ = std::move(other.name_);
    path_ = std::move(other.path_);
    lock_fd_ = std::exchange(other.lock_fd_, -1);
    redirected_ = std::move(other.redirected_);
    is_redirected_ = other.is_redirected_;
  }
  return *this;
}

WorkingFolder::~WorkingFolder() {
  if (lock_fd_ >= 0) {
    close(lock_fd_);  // releases the lock
  }
}

std::filesystem::path WorkingFolder::StorePath(Store store) const {
  if (is_redirected_) {
    // The redirect table is indexed by the enumerator value, in kAllStores order.
    return redirected_[static_cast<size_t>(store)];
  }
  return path_ / StoreFileName(store, name_);
}

Status WorkingFolder::TruncateStores() const {
  for (Store store : kAllStores) {
    // path_ is used directly rather than StorePath, so an active redirect is ignored here.
    if (Status status = DataStore(path_ / StoreFileName(store, name_)).Truncate(); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

bool IsWorkingFolderInUse(const std::filesystem::path& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that is missing or cannot be opened counts as not in use.
  if (fd < 0) {
    return false;
  }
  // Any live instance holds a shared lock, and that makes the exclusive attempt fail with
  // EWOULDBLOCK. Any other failure of flock is reported as not in use.
  const bool in_use = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);  // drops the probe's lock, if it got one
  return in_use;
}

}  // namespace mz
