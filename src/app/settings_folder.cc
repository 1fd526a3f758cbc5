/*
 * Keeps the program's state in its settings folder. Chosen picture names and remembered paths are
 * numbered lines of line files. The open/save history is a ring of 30 slots in an ini file. The
 * recent-files list is a plain line file. RememberBook ties the last three together: it records
 * the path in the history, updates the recent list, rebuilds the menu captions without files that
 * no longer exist, and saves the list unless the book is read-only.
 */
#include "app/settings_folder.h"

#include <cstdlib>
#include <system_error>

#include "app/messages.h"
#include "base/gbk.h"
#include "base/ini_file.h"
#include "base/line_file.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHistorySection = "saopfile";
constexpr std::string_view kHistoryCounter = "saopnum";
// The counter cycles through slots 1 to 30, each a key named by its number.
constexpr int kHistorySlots = 30;
// Marks the end of a list shorter than its capacity.
constexpr std::string_view kListEnd = "end";

// Text that is all whitespace gives an empty view.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}


// A case-insensitive match anywhere in the path, so ".exe" inside a folder name also counts.
bool IsExecutableName(std::string_view path) {
  return gbk::ContainsIgnoreCase(path, ".exe");
}

}  // namespace

std::string_view PictureBaseName(PictureChoice choice) {
  switch (choice) {
    case PictureChoice::kWindowBackground:
      return "softbkimg";
    case PictureChoice::kBanner:
      return "windowtb";
    case PictureChoice::kCatalogueBackground:
      return "softmlimg";
    case PictureChoice::kToolbarBackground:
      return "softtblimg";
    case PictureChoice::kWebBackground:
      break;
  }
  // kWebBackground has no base name, so ChosenPicture gives none for it.
  return {};
}

fs::path DefaultSettingsFolder() {
  // XDG_CONFIG_HOME is used only when it is absolute. Otherwise HOME/.config is used; with HOME
  // unset the path is relative.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && fs::path(config).is_absolute()) {
    return fs::path(config) / "MZebookset";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".config" / "MZebookset";
}

Status SettingsFolder::Prepare() const {
  std::error_code error;
  // An existing folder is not an error.
  fs::create_directories(folder_, error);
  if (error) {
    return Status::IoError(CannotMakeSettingsFolderMessage(folder_.string(), error.message()));
  }
  return Status::Ok();
}

std::optional<fs::path> SettingsFolder::ChosenPicture(PictureChoice choice) const {
  const std::string_view base = PictureBaseName(choice);
  if (base.empty()) {
    return std::nullopt;
  }
  // The line at the choice's number holds the chosen file's name; only its extension is used.
  Result<std::string> chosen = line_file::Read(PictureLines(), static_cast<int>(choice));
  if (!chosen.ok() || chosen->empty()) {
    return std::nullopt;
  }
  std::string name(base);
  // Every extension found is appended in this order, so "a.jpg.bmp" gives "softbkimg.bmp.jpg".
  for (std::string_view extension : {".bmp", ".jpg", ".gif", ".swf"}) {
    if (gbk::ContainsIgnoreCase(*chosen, extension)) {
      name += extension;
    }
  }
  const fs::path picture = PictureFolder() / name;
  std::error_code error;
  if (!fs::is_regular_file(picture, error)) {
    return std::nullopt;
  }
  return picture;
}

Status SettingsFolder::SetPictureChoice(PictureChoice choice, std::string_view file_name) const {
  return line_file::Replace(PictureLines(), static_cast<int>(choice), file_name);
}

std::string SettingsFolder::Remembered(RememberedPath which) const {
  Result<std::string> value = line_file::Read(PathLines(), static_cast<int>(which));
  return value.ok() ? *value : std::string();
}

Status SettingsFolder::Remember(RememberedPath which, std::string_view value) const {
  return line_file::Replace(PathLines(), static_cast<int>(which), value);
}

Status AddToOpenSaveHistory(const fs::path& paths_ini, std::string_view path) {
  // A missing counter reads 0, so slot 1 comes first. A counter of 30 becomes 31 and wraps to 1.
  // The counter is written before the path.
  int slot = IniReadInteger(paths_ini, kHistorySection, kHistoryCounter, 0) + 1;
  if (slot < 1 || slot > kHistorySlots) {
    slot = 1;  // the ring wraps; a damaged counter starts it again
  }
  if (Status counter =
          IniWriteString(paths_ini, kHistorySection, kHistoryCounter, std::to_string(slot));
      !counter.ok()) {
    return counter;
  }
  return IniWriteString(paths_ini, kHistorySection, std::to_string(slot), path);
}

RecentFiles RecentFiles::Load(const fs::path& file) {
  RecentFiles recent;
  Result<std::vector<std::string>> lines = ReadLocalLines(file);
  if (!lines.ok()) {
    return recent;
  }
  for (const std::string& line : *lines) {
    // Reading stops at capacity or at an "end" line. Lines are trimmed and blank ones skipped.
    if (recent.entries_.size() == kCapacity || Trim(line) == kListEnd) {
      break;
    }
    if (!Trim(line).empty()) {
      recent.entries_.emplace_back(Trim(line));
    }
  }
  return recent;
}

void RecentFiles::Add(std::string_view path, bool add) {
  const std::string trimmed(Trim(path));
  // Executable names are refused only when adding. With `add` false the path is just removed.
  if (add && IsExecutableName(trimmed)) {
    return;
  }
  // Removing the path first means it appears once, at the front.
  std::erase(entries_, trimmed);
  if (add && !trimmed.empty()) {
    entries_.insert(entries_.begin(), trimmed);
    // The oldest entries past kCapacity are dropped.
    if (entries_.size() > kCapacity) {
      entries_.resize(kCapacity);
    }
  }
}

std::vector<std::string> RecentFiles::Rebuild(const FileExists& exists) {
  // Missing files are dropped from the list itself, not only from the captions. The captions are
  // numbered from "&1" as menu accelerators.
  std::erase_if(entries_, [&exists](const std::string& entry) { return !exists(entry); });
  std::vector<std::string> captions;
  for (size_t i = 0; i < entries_.size(); ++i) {
    captions.push_back("&" + std::to_string(i + 1) + " " + entries_[i]);
  }
  return captions;
}

Status RecentFiles::Save(const fs::path& file) const {
  std::vector<std::string> lines = entries_;
  // "end" is written only when the list is not full, matching where Load stops.
  if (lines.size() < kCapacity) {
    lines.emplace_back(kListEnd);
  }
  return WriteLocalLines(file, lines, MissingFolder::kCreate);
}

std::vector<std::string> RememberBook(const SettingsFolder& folder, RecentFiles& recent,
                                      std::string_view path, bool add, bool read_only,
                                      const RecentFiles::FileExists& exists) {
  // Executable paths are recorded nowhere; only the captions are rebuilt.
  if (add && IsExecutableName(path)) {
    return recent.Rebuild(exists);
  }
  (void)AddToOpenSaveHistory(folder.PathsIni(), Trim(path));  // a lost history line is harmless
  // A read-only book is still written to the history but is removed from the recent list, and that
  // list is not saved.
  recent.Add(path, add && !read_only);
  std::vector<std::string> captions = recent.Rebuild(exists);
  if (!read_only) {
    (void)recent.Save(folder.RecentFiles());  // the list is rewritten again at exit
  }
  return captions;
}

}  // namespace mz
