// A launcher for a published e-book executable: a desktop entry in the user's
// applications folder and its icon beside the user's icons, so that the desktop's menu
// starts the book.
//
// Files written ($XDG_DATA_HOME, else ~/.local/share, as `data_home`):
//   applications/mzbook-book-<name>.desktop  (Type=Application, Exec= the executable)
//   icons/hicolor/128x128/apps/mzbook-book-<name>.png  (when the book carries an icon)
// where <name> is the executable's file name with every character other than ASCII
// letters, digits, '-' and '_' replaced by '_', and a hash of its path appended, so
// that two executables of the same name keep their own launchers. Both files are
// written atomically.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"
#include "storage/carried_book.h"

namespace mz {

// The user's data folder: $XDG_DATA_HOME when it names an absolute folder, else
// $HOME/.local/share.
std::filesystem::path DefaultDataHome();

// The desktop entry's text for `executable` (an absolute path) with the icon file
// `icon` (an absolute path; empty: none).
std::string LauncherEntryText(const std::filesystem::path& executable,
                              const VersionInformation& version, std::string_view icon);

struct WrittenLauncher {
  std::filesystem::path entry;
  std::filesystem::path icon;  // empty when the book carries no icon
};

// Writes the launcher of `executable` under `data_home` (folders created).
Result<WrittenLauncher> WriteLauncher(const std::filesystem::path& data_home,
                                      const std::filesystem::path& executable,
                                      const VersionInformation& version,
                                      std::string_view icon_png);

}  // namespace mz
