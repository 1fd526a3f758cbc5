/*
 * Decides what a start opens: a book file named on the command line, the help book, the book
 * carried inside the program, or an empty book. The file also maintains the working-folder
 * journal, whose lines hold a folder, an instance id, an opening mode and a date, split on
 * kListSeparator. RecordWorkingFolder appends a line when a folder is created. ForgetWorkingFolder
 * drops the line once the folder is gone. SweepStaleWorkingFolders removes the folders of dead
 * instances at start-up, while keeping recent editor folders that hold data.
 */
#include "app/startup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <system_error>

#include "app/messages.h"
#include "base/ascii.h"
#include "base/line_file.h"
#include "storage/byte_io.h"
#include "storage/carried_book.h"
#include "storage/working_folder.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A start that names this file, in any ASCII letter case, is treated as if no book were given.
constexpr std::string_view kNoBookName = "mzwsexefile.mzs";
constexpr std::string_view kHelpBookName = "mzbook帮助.mzs";
// Caps the lines the sweep examines in one run. Lines past the cap are kept unread.
constexpr int kMaxJournalLines = 200;
// How many days the folder of an editing instance that holds work is kept after its recorded date.
constexpr int kKeepCrashedDays = 10;

// A text made only of whitespace trims to an empty view.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// "yyyy-mm-dd" as a day count; nullopt when it is not a valid date.
std::optional<std::chrono::sys_days> ParseDate(std::string_view text) {
  text = Trim(text);
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  auto number = [](std::string_view digits, auto& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
  };
  if (!number(text.substr(0, 4), year) || !number(text.substr(5, 2), month) ||
      !number(text.substr(8, 2), day)) {
    return std::nullopt;
  }
  // year_month_day::ok rejects impossible values such as month 13, or day 31 in a 30-day month.
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month),
                                         std::chrono::day(day)};
  if (!date.ok()) {
    return std::nullopt;
  }
  return std::chrono::sys_days(date);
}

// Always yields at least one field. A line without a separator gives one field holding the whole
// line, and a trailing separator gives an empty last field. For example, "a,,,,b" becomes {"a",
// "b"}.
std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t at = line.find(kListSeparator);
    fields.push_back(line.substr(0, at));
    if (at == std::string_view::npos) {
      return fields;
    }
    line.remove_prefix(at + kListSeparator.size());
  }
}

// Whether `folder` lies strictly inside `root`, judged on the normalised paths and with
// no symbolic link on the way down from the root.
bool LiesUnder(const fs::path& folder, const fs::path& root) {
  const fs::path normal = folder.lexically_normal();
  const fs::path relative = normal.lexically_relative(root.lexically_normal());
  // A relative path that is empty (no common root) or "." (the root itself) means the folder does
  // not lie strictly inside the root.
  if (!folder.is_absolute() || relative.empty() || relative == ".") {
    return false;
  }
  fs::path walk = root.lexically_normal();
  // A leading ".." means the folder lies outside the root. Each step down is checked, so a
  // symbolic link anywhere on the way is refused.
  for (const fs::path& part : relative) {
    if (part == ".." || part == ".") {
      return false;
    }
    walk /= part;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(walk, error))) {
      return false;
    }
  }
  return true;
}

// Removes a working folder while holding its lock exclusively, so that no instance can
// be using it meanwhile. False when the lock is taken (a live instance holds it).
bool RemoveUnusedFolder(const fs::path& folder) {
  // The lock stays held through remove_all. When the folder cannot be opened, no lock is tried and
  // removal goes ahead.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  std::error_code error;
  fs::remove_all(folder, error);
  if (fd >= 0) {
    close(fd);
  }
  return true;
}

// Whether a working folder holds anything a recovery could want: a store with data.
// The folder of an instance that died before it stored anything holds nothing to keep.
bool HoldsWork(const fs::path& folder) {
  // Store file names come from the folder's own name, so each store is looked for under that name.
  const std::string name = folder.filename().string();
  for (Store store : kAllStores) {
    std::error_code error;
    const uintmax_t size = fs::file_size(folder / StoreFileName(store, name), error);
    if (!error && size > 0) {
      return true;
    }
  }
  return false;
}

// An empty list deletes the journal file instead of writing an empty one. A file that is already
// missing is not an error.
Status WriteJournal(const fs::path& journal, const std::vector<std::string>& lines) {
  if (lines.empty()) {
    std::error_code error;
    fs::remove(journal, error);
    return error ? Status::Error(journal.string() + ": " + error.message()) : Status::Ok();
  }
  return WriteLocalLines(journal, lines, MissingFolder::kCreate);
}

}  // namespace

// Any other failure from LocateCarriedBook is passed on to the caller.
Result<std::optional<uint64_t>> CarriedBookStart(const fs::path& program) {
  Result<FileRegion> file = FileRegion::Open(program);
  if (!file.ok()) {
    return std::optional<uint64_t>();  // a program that cannot read itself carries nothing
  }
  Result<std::optional<uint64_t>> start = LocateCarriedBook(*file);
  if (!start.ok() && start.status().IsNotABook()) {
    return std::optional<uint64_t>();  // the program as built: an empty slot
  }
  return start;
}

// Names are compared after trimming and ASCII lowering. The help book is decided from the carried
// flag alone, without looking on disk. Naming kNoBookName, or naming no book, falls through to the
// carried book or an empty book.
OpenDecision DecideWhatToOpen(const CommandLine& command_line, CarriedBooks carried,
                              const PathExists& exists) {
  OpenDecision decision;
  if (command_line.book_given()) {
    const fs::path path(std::string(Trim(command_line.book_path)));
    const std::string name = AsciiLower(Trim(path.filename().string()));
    if (name == kHelpBookName) {
      if (!carried.help) {
        decision.choice = OpenChoice::kRefuse;
        decision.message = std::string(kHelpDamaged);
      } else {
        decision.choice = OpenChoice::kHelpBook;
      }
      return decision;
    }
    if (name != kNoBookName) {
      if (!exists(path)) {
        decision.choice = OpenChoice::kRefuse;
        decision.message = MissingBookMessage(path.string());
      } else {
        decision.choice = OpenChoice::kBookFile;
        decision.path = path;
      }
      return decision;
    }
  }
  decision.choice = carried.book ? OpenChoice::kExecutableBook : OpenChoice::kEmptyBook;
  return decision;
}

Status RecordWorkingFolder(const fs::path& journal, const fs::path& folder,
                           std::string_view instance_id, OpeningMode mode, const LocalTime& date) {
  return line_file::Append(
      journal, BrowseRootJournalLine(folder, instance_id, static_cast<int>(mode), date));
}

// The path is compared exactly with the untrimmed first field. The journal is rewritten only when
// a line was actually removed.
Status ForgetWorkingFolder(const fs::path& journal, const fs::path& folder) {
  std::error_code error;
  if (fs::exists(fs::symlink_status(folder, error))) {
    return Status::Ok();  // the folder stays, and so does its line for a later sweep
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(journal);
  if (!lines.ok()) {
    return lines.status();
  }
  const size_t before = lines->size();
  std::erase_if(*lines, [&folder](const std::string& line) {
    return fs::path(std::string(SplitFields(line).front())) == folder;
  });
  return lines->size() == before ? Status::Ok() : WriteJournal(journal, *lines);
}

// Backup names sit one per line in "filebak" under the working root, and are matched after
// trimming.
Status ForgetBackupName(const fs::path& working_root, std::string_view name) {
  const fs::path list = working_root / "filebak";
  Result<std::vector<std::string>> lines = ReadLocalLines(list);
  if (!lines.ok()) {
    return lines.status();
  }
  const size_t before = lines->size();
  std::erase_if(*lines, [name](const std::string& line) { return Trim(line) == name; });
  return lines->size() == before ? Status::Ok() : WriteJournal(list, *lines);
}

SweepResult SweepStaleWorkingFolders(const fs::path& journal, const fs::path& working_root,
                                     const LocalTime& today, const InstanceAlive& alive) {
  SweepResult result;
  Result<std::vector<std::string>> lines = ReadLocalLines(journal);
  if (!lines.ok()) {
    return result;
  }
  // Today is formatted and parsed again so that it is a day count in the same terms as the journal
  // dates. If that fails, no folder qualifies as a recent editor.
  const std::optional<std::chrono::sys_days> now = ParseDate(FormatDate(today));
  std::vector<std::string> kept;
  bool changed = false;
  bool ended = false;
  int examined = 0;
  for (std::string& line : *lines) {
    if (ended || examined >= kMaxJournalLines) {
      kept.push_back(std::move(line));
      continue;
    }
    ++examined;
    const std::vector<std::string_view> fields = SplitFields(line);
    // The first line without any separator stops the sweep. That line and every later line are
    // kept untouched.
    if (fields.size() == 1) {
      ended = true;  // no separator: the sweep stops here
      kept.push_back(std::move(line));
      continue;
    }
    const std::optional<std::chrono::sys_days> date =
        fields.size() >= 4 ? ParseDate(fields[3]) : std::nullopt;
    const fs::path folder(std::string(Trim(fields[0])));
    if (fields.size() < 4 || !date || folder.empty() || !LiesUnder(folder, working_root)) {
      changed = true;  // not a line of ours: drop it, touch nothing
      continue;
    }
    // Mode "1" keeps a folder with work while its date is at most kKeepCrashedDays old. For
    // example, a difference of 10 days keeps it and 11 does not. A date later than today also
    // keeps it.
    const bool recent_editor =
        Trim(fields[2]) == "1" && now && (*now - *date).count() <= kKeepCrashedDays &&
        HoldsWork(folder);
    // The conditions run in order, so a live instance is asked about only when the recent-editor
    // test fails. Removal is tried only when the instance is not alive, and it fails when the
    // folder's lock is still held.
    if (recent_editor || alive(Trim(fields[1])) || !RemoveUnusedFolder(folder)) {
      kept.push_back(std::move(line));
      continue;
    }
    std::error_code error;
    // A folder still present after removal is reported in result.kept, and its line stays for a
    // later sweep.
    if (fs::exists(fs::symlink_status(folder, error))) {
      result.kept.push_back(folder);
      kept.push_back(std::move(line));
      continue;
    }
    (void)ForgetBackupName(working_root, folder.filename().string());
    result.removed.push_back(folder);
    changed = true;
  }
  if (changed) {
    (void)WriteJournal(journal, kept);  // dead lines left behind are swept next time
  }
  return result;
}

}  // namespace mz
