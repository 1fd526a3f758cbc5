// Start-up decisions that need no window: what to open, and the working-folder journal
// with the sweep of folders left behind by instances that died. (The opening-mode
// command table is in mode_commands.h.)
#pragma once

#include <filesystem>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/mode_commands.h"
#include "app/single_instance.h"
#include "base/clock.h"
#include "base/status.h"
#include "storage/book_settings_record.h"

namespace mz {

// --- What to open at start ---

enum class OpenChoice {
  kEmptyBook,       // nothing given, nothing carried
  kBookFile,        // the command-line book
  kHelpBook,        // the help book carried in the executable
  kExecutableBook,  // the book carried in the executable
  kRefuse,          // show `message`, then end the program
};

struct OpenDecision {
  OpenChoice choice = OpenChoice::kEmptyBook;
  std::filesystem::path path;  // kBookFile
  std::string message;         // kRefuse
};

// What the executable carries.
struct CarriedBooks {
  bool book = false;
  bool help = false;
};

// Where the book carried by the program file `program` starts: nullopt when it carries
// none (no slot, or an empty one). A slot whose locator points outside the file or into
// the program is refused with its message, as a damaged book is.
Result<std::optional<uint64_t>> CarriedBookStart(const std::filesystem::path& program);

using PathExists = std::function<bool(const std::filesystem::path&)>;

// The command-line book "mzwsexefile.mzs" counts as no book; "mzbook帮助.mzs" asks
// for the help book; any other book must exist.
OpenDecision DecideWhatToOpen(const CommandLine& command_line, CarriedBooks carried,
                              const PathExists& exists);

// --- Working-folder journal: "folder,,,,id,,,,mode,,,,yyyy-mm-dd" ---

Status RecordWorkingFolder(const std::filesystem::path& journal,
                           const std::filesystem::path& folder, std::string_view instance_id,
                           OpeningMode mode, const LocalTime& date);

// Removes the journal line of `folder` when the folder no longer exists (exit).
Status ForgetWorkingFolder(const std::filesystem::path& journal,
                           const std::filesystem::path& folder);

// Removes `name`'s line from the list "filebak" of folders that hold unsaved data.
Status ForgetBackupName(const std::filesystem::path& working_root, std::string_view name);

struct SweepResult {
  std::vector<std::filesystem::path> removed;
  std::vector<std::filesystem::path> kept;  // lines kept because their folder stays
};

// Removes working folders of dead instances named in the journal (at most 200 lines):
// a normal-mode line at most 10 days old stays while its folder holds stored data (a
// crashed editor's unsaved work); a line of a live instance stays; otherwise the folder goes, but only
// when it lies under working_root and its lock can be taken exclusively. A line is
// deleted once its folder is gone; a line that cannot be parsed, or names a folder
// outside the working root, is deleted without touching anything on disk. A line
// without the separator ends the sweep.
SweepResult SweepStaleWorkingFolders(const std::filesystem::path& journal,
                                     const std::filesystem::path& working_root,
                                     const LocalTime& today, const InstanceAlive& alive);

}  // namespace mz
