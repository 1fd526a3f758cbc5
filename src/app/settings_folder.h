// The settings folder and the files in it: everything the program remembers for the
// user across books.
//
// The folder is $XDG_CONFIG_HOME/MZebookset (else ~/.config/MZebookset). Every file in
// it is rewritten as a whole and replaced atomically; several instances share them and
// the last writer wins.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

// The settings folder of this user: $XDG_CONFIG_HOME when it names an absolute folder,
// else $HOME/.config, followed by "MZebookset". Does not create it.
std::filesystem::path DefaultSettingsFolder();

// Pictures chosen in the appearance settings, by their line in "mzsinid".
enum class PictureChoice {
  kWindowBackground = 1,     // "softbkimg"
  kBanner = 2,               // "windowtb"
  kCatalogueBackground = 3,  // "softmlimg"
  kWebBackground = 4,
  kToolbarBackground = 5,  // "softtblimg"
};

// The file name (without extension) of a chosen picture in the picture folder; empty
// for kWebBackground, whose file is written and found by the appearance settings.
std::string_view PictureBaseName(PictureChoice choice);

// Remembered folders and paths, by their line in "mzsinipz".
enum class RememberedPath {
  kExternalPageEditor = 11,
  kIconFolder = 13,
  kExternalLinkFolder = 14,
  kToolbarIconFolder = 16,
  kBackupFolder = 17,
};

class SettingsFolder {
 public:
  explicit SettingsFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // Creates the folder (and its parents) when missing.
  Status Prepare() const;

  const std::filesystem::path& path() const { return folder_; }
  std::filesystem::path RecordFile() const { return folder_ / "mzsini1.ini"; }
  std::filesystem::path PictureLines() const { return folder_ / "mzsinid"; }
  std::filesystem::path PictureFolder() const { return folder_ / "mzsinid.files"; }
  std::filesystem::path ToolbarIconFolder() const { return PictureFolder() / "btpic"; }
  std::filesystem::path AppearanceFile() const { return PictureFolder() / "bookset.ini"; }
  std::filesystem::path SummaryTemplate() const { return PictureFolder() / "mzwszy.txt"; }
  std::filesystem::path PathLines() const { return folder_ / "mzsinipz"; }
  std::filesystem::path PathsIni() const { return folder_ / "mzsinipz.ini"; }
  std::filesystem::path SignatureIni() const { return folder_ / "mzwspzfile.ini"; }
  std::filesystem::path OpenBookList() const { return folder_ / "opfileOneAfile"; }
  std::filesystem::path WorkingFolderJournal() const { return folder_ / "opfilejlA"; }
  std::filesystem::path ExecutableIcon() const { return folder_ / "exesofticon.ico"; }
  std::filesystem::path ErrorLog() const { return folder_ / "mzerror.txt"; }
  // Window and reading positions, and the recent-files list: kept in the settings
  // folder too, so that nothing of ours lies loose in the configuration folder.
  std::filesystem::path PositionsIni() const { return folder_ / "mzinif.ini"; }
  std::filesystem::path RecentFiles() const { return folder_ / "reopenf1.re"; }
  // The main window's size and place between starts (one base64 line).
  std::filesystem::path WindowPlacement() const { return folder_ / "mzwindow.geo"; }
  // Verifiers of the reading passwords the user asked to remember (mode 0600).
  std::filesystem::path RememberedReadingPasswords() const { return folder_ / "mzsreadmm.lst"; }

  // The picture file of a choice: the picture's base name in PictureFolder() with
  // ".bmp", ".jpg", ".gif" and ".swf" appended for each of them the chosen file name
  // contains; nullopt when nothing is chosen, the choice has no picture file of its own
  // (kWebBackground) or the file does not exist.
  std::optional<std::filesystem::path> ChosenPicture(PictureChoice choice) const;
  Status SetPictureChoice(PictureChoice choice, std::string_view file_name) const;

  // A remembered path; empty when none.
  std::string Remembered(RememberedPath which) const;
  Status Remember(RememberedPath which, std::string_view value) const;

 private:
  std::filesystem::path folder_;
};

// Adds a path to the open/save history in "mzsinipz.ini": a ring of 30 slots in
// section "saopfile", keys "1" to "30", with "saopnum" naming the slot written last.
Status AddToOpenSaveHistory(const std::filesystem::path& paths_ini, std::string_view path);

// The recent-files list: up to nine book paths, newest first, kept in "reopenf1.re"
// one per line and ended by a line "end" when fewer than nine are held.
class RecentFiles {
 public:
  static constexpr size_t kCapacity = 9;
  using FileExists = std::function<bool(const std::filesystem::path&)>;

  // Reads the list; a missing or unreadable file gives an empty list.
  static RecentFiles Load(const std::filesystem::path& file);

  // Moves path (trimmed) to the front, or only removes it when `add` is false. Paths
  // are compared exactly: file names differ by letter case here. An e-book executable
  // (".exe" in the name) is never added.
  void Add(std::string_view path, bool add = true);

  // Drops entries whose file no longer exists, keeping the order, and returns the menu
  // captions: "&" + position (1-based) + " " + path.
  std::vector<std::string> Rebuild(const FileExists& exists);

  // Writes the list, followed by "end" when it holds fewer than nine paths.
  Status Save(const std::filesystem::path& file) const;

  const std::vector<std::string>& entries() const { return entries_; }

 private:
  std::vector<std::string> entries_;  // at most kCapacity, none empty
};

// The whole bookkeeping of an opened or saved book: the open/save history, then the
// recent list (the path moves to the front, or is only removed when `add` is false or
// the window is read-only), the menu rebuilt, and the list file rewritten unless
// read-only. An e-book executable with `add` set changes nothing. Returns the menu
// captions.
std::vector<std::string> RememberBook(const SettingsFolder& folder, RecentFiles& recent,
                                      std::string_view path, bool add, bool read_only,
                                      const RecentFiles::FileExists& exists);

}  // namespace mz
