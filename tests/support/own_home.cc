// Every test program runs with a home, a settings folder and a temporary folder of its
// own. They are made before main() inside one folder "mztest-home-PID-XXXXXX" in the
// system's temporary folder and removed with everything in it when the program ends.
// So a test never writes into the user's real settings folder (~/.config/MZebookset),
// and whatever a test leaves in its temporary folder (a fixture folder it could not
// remove, a converter's profile) goes with it.
//
// A program killed before it could remove its folder (a time limit, a crash) leaves
// it behind; the next test program that starts removes the folders whose program is
// no longer running.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "support/temp_dir.h"

namespace mz::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFolderPrefix = "mztest-home-";

bool IsRunning(pid_t pid) {
  return kill(pid, 0) == 0 || errno == EPERM;
}

// The program that made `name` ("mztest-home-PID-XXXXXX"); 0 when the name is not one.
pid_t OwnerOf(const std::string& name) {
  if (!name.starts_with(kFolderPrefix)) {
    return 0;
  }
  const std::string rest = name.substr(kFolderPrefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || rest.find_first_not_of("0123456789") != dash) {
    return 0;
  }
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

void RemoveFoldersOfEndedRuns(const fs::path& base) {
  std::error_code error;
  for (fs::directory_iterator it(base, error), end; !error && it != end; it.increment(error)) {
    const pid_t owner = OwnerOf(it->path().filename().string());
    if (owner > 0 && !IsRunning(owner)) {
      RemoveFolderTree(it->path());
    }
  }
}

class OwnHome {
 public:
  OwnHome() {
    const fs::path base = fs::temp_directory_path();
    RemoveFoldersOfEndedRuns(base);
    std::string pattern =
        (base / (std::string(kFolderPrefix) + std::to_string(getpid()) + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
      return;  // the tests run in the environment they were given
    }
    root_ = pattern;
    owner_ = getpid();
    for (const auto& [variable, folder] :
         {std::pair{"HOME", "home"}, std::pair{"XDG_CONFIG_HOME", "home/.config"},
          std::pair{"XDG_CACHE_HOME", "home/.cache"},
          std::pair{"XDG_DATA_HOME", "home/.local/share"}, std::pair{"TMPDIR", "tmp"}}) {
      std::error_code error;
      fs::create_directories(root_ / folder, error);
      setenv(variable, (root_ / folder).c_str(), 1);
    }
  }

  // A forked child that ends through exit() leaves the folder to its parent.
  ~OwnHome() {
    if (!root_.empty() && getpid() == owner_) {
      RemoveFolderTree(root_);
    }
  }

  OwnHome(const OwnHome&) = delete;
  OwnHome& operator=(const OwnHome&) = delete;

 private:
  fs::path root_;
  pid_t owner_ = 0;
};

const OwnHome own_home;

}  // namespace
}  // namespace mz::testing
