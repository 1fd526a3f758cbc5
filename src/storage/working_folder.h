// The working folder: where an open book's changes live until it is saved.
//
// Every instance of the program works in its own folder under a per-user working root
// in the temporary folder. The book file itself is only read; each change is appended
// to one of five data stores in the working folder, and saving merges the book file's
// unchanged data with the stores' new data. The folder is named from the time the
// instance started (the working name) and holds a shared lock for as long as the
// instance lives, so that another instance's sweep of dead folders leaves it alone.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"

namespace mz {

// The five append-only data stores of a working folder.
enum class Store { kContent, kLink, kMusic, kAttachment, kSummary };
inline constexpr std::array<Store, 5> kAllStores = {Store::kContent, Store::kLink, Store::kMusic,
                                                    Store::kAttachment, Store::kSummary};

// $TMPDIR when it names an absolute folder, otherwise /tmp.
std::filesystem::path SystemTempFolder();

// The per-user working root temp_folder/"mztmp1-<uid>": created with mode 0700 when
// missing (with any missing levels above it); an existing one must be a real folder
// owned by this user (its mode is tightened to 0700), otherwise it is refused: another
// user could read or plant files there.
Result<std::filesystem::path> PrepareWorkingRoot(const std::filesystem::path& temp_folder);

// The working name of an instance started at `time`: day, seconds, hour, minutes and
// milliseconds, each without leading zeros, run together ("dshnz").
std::string WorkingNameFromTime(const LocalTime& time);

// The file name of a store inside a working folder named `name`.
std::string StoreFileName(Store store, std::string_view name);

// A randomly nested root for a book opened in browse mode, under the working root:
// (11234 + r1) / (3421 + r2) / (7865 + r3) with r1 < 10000 and r2, r3 < 9000. The last
// level is always newly created, so two instances never share one.
Result<std::filesystem::path> CreateBrowseRoot(const std::filesystem::path& working_root,
                                               RandomSource& random);

// The line that records a browse root in the working-folder journal, so that a later
// start can remove it: root, instance id, opening mode and date joined by ",,,,".
std::string BrowseRootJournalLine(const std::filesystem::path& browse_root,
                                  std::string_view instance_id, int opening_mode,
                                  const LocalTime& date);

// The resource folder: loose files of the book as a whole. A book in browse mode has
// its own, unpacked into its root; otherwise it is the program-wide one in the
// settings folder.
std::filesystem::path ResourceFolder(bool browse_mode, const std::filesystem::path& settings_folder,
                                     const std::filesystem::path& working_root);

class WorkingFolder {
 public:
  // Creates root/N, N being the working name of `started`; when that folder exists
  // already, 1, 2, 3 ... are appended to N until a new folder could be created. The
  // creation itself decides, so two instances started in the same millisecond get two
  // folders. The folder is created with mode 0700 and locked (shared) at once.
  static Result<WorkingFolder> Create(const std::filesystem::path& root, const LocalTime& started);

  WorkingFolder(WorkingFolder&& other) noexcept;
  WorkingFolder& operator=(WorkingFolder&& other) noexcept;
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder();

  const std::filesystem::path& root() const { return root_; }
  const std::string& name() const { return name_; }
  const std::filesystem::path& path() const { return path_; }

  // Where edits of the open book append: the folder's own store files, or the data
  // files of a big-file book while its stores are redirected there.
  std::filesystem::path StorePath(Store store) const;
  // Points StorePath at other files (a big-file book's data files) until
  // ClearStoreRedirect. TruncateStores always empties the folder's own files.
  void RedirectStores(const std::array<std::filesystem::path, kAllStores.size()>& files) {
    redirected_ = files;
    is_redirected_ = true;
  }
  void ClearStoreRedirect() { is_redirected_ = false; }
  std::filesystem::path FilePath(std::string_view file_name) const { return path_ / file_name; }

  // Empties all five stores (creating missing ones), as when a book is created or
  // opened.
  Status TruncateStores() const;

 private:
  WorkingFolder(std::filesystem::path root, std::string name, int lock_fd);

  std::filesystem::path root_;
  std::string name_;
  std::filesystem::path path_;
  int lock_fd_ = -1;  // the folder itself, held with a shared flock
  std::array<std::filesystem::path, kAllStores.size()> redirected_;
  bool is_redirected_ = false;
};

// Whether some live instance holds the working folder at `path`. Takes no lock that
// outlives the call.
bool IsWorkingFolderInUse(const std::filesystem::path& path);

}  // namespace mz
