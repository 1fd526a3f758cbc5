/*
 * Walks a folder tree depth first for a folder import and hands each folder and each accepted file
 * to a FolderVisitor. Walker lists a folder through ListSorted, which orders the entries by the
 * catalogue's name key. WalkEntries then resolves links, recurses into subfolders through Walk and
 * filters files. A false from EnterFolder or VisitFile unwinds every level at once. Walker keeps
 * the canonical root for the link containment check and the set of canonical folders open above
 * the current one, which is how link loops are caught. TallyFolder runs the same walk with a
 * visitor that only counts, so its numbers match what an import visits.
 */
#include "import/folder_walk.h"

#include <unistd.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <vector>

#include "catalogue/catalogue_commands.h"
#include "import/store_document.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Only the last six characters are compared, case folded, so "Page.FILES" and "page_files" both
// match; a name shorter than six, such as "files", never does.
bool EndsWithFilesFolderMark(const std::string& name) {
  if (name.size() < 6) {
    return false;
  }
  std::string tail = name.substr(name.size() - 6);
  std::transform(tail.begin(), tail.end(), tail.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return tail == ".files" || tail == "_files";
}

// These names are dropped before sorting, so they are neither visited nor reported as skipped.
bool IsLeftOutByName(const std::string& name) {
  return name.starts_with(".") || name.starts_with("~$");
}

// One folder entry: key orders entries, name is the raw file name used as tie-break and for the
// filter, path is the entry as listed.
struct Listed {
  std::string key;
  std::string name;
  fs::path path;
};

class Walker {
 public:
  Walker(const fs::path& root, const TypeFilter& filter, FolderVisitor& visitor)
      : filter_(filter), visitor_(visitor) {
    std::error_code error;
    // A root that cannot be resolved falls back to its absolute form, so LiesInside still has a
    // root to compare link targets against.
    root_ = fs::canonical(root, error);
    if (error) {
      root_ = fs::absolute(root);
    }
  }

  // EnterFolder comes before any entry and LeaveFolder after all of them, even when an entry
  // stopped the walk, so the two stay paired; a refused EnterFolder returns without LeaveFolder.
  bool Walk(const fs::path& folder) {
    std::error_code error;
    fs::path canonical = fs::canonical(folder, error);
    if (error) {
      canonical = folder;
    }
    if (!visitor_.EnterFolder(folder)) {
      return false;
    }
    // A folder stays in walking_ only while its own entries are walked, so a link back to it from
    // below is a loop, while the same folder reached again on a sibling path is walked again.
    walking_.insert(canonical);
    const bool finished = WalkEntries(folder);
    walking_.erase(canonical);
    visitor_.LeaveFolder();
    return finished;
  }

 private:
  // The folder's entries in collation order; unreadable: reported, none.
  std::vector<Listed> ListSorted(const fs::path& folder) {
    std::vector<Listed> listed;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    // The access test catches folders that open but cannot be read or searched; either way the
    // folder is reported once and yields no entries.
    if (error || access(folder.c_str(), R_OK | X_OK) != 0) {
      visitor_.Skip(folder, WalkSkip::kUnreadable);
      return listed;
    }
    // An error while advancing stops the listing but keeps the entries read so far.
    for (; it != fs::directory_iterator(); it.increment(error)) {
      if (error) {
        visitor_.Skip(folder, WalkSkip::kUnreadable);
        break;
      }
      std::string name = it->path().filename().string();
      if (IsLeftOutByName(name)) {
        continue;
      }
      listed.push_back(Listed{EntryNameSortKey(GbkFromUtf8Lossy(name)), std::move(name),
                              it->path()});
    }
    // When two names share a key, their raw bytes decide, so the order is total and the same on
    // every run.
    std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) {
      return a.key != b.key ? a.key < b.key : a.name < b.name;
    });
    return listed;
  }

  bool WalkEntries(const fs::path& folder) {
    for (const Listed& entry : ListSorted(folder)) {
      std::error_code error;
      const fs::file_status link = fs::symlink_status(entry.path, error);
      fs::path target = entry.path;
      if (fs::is_symlink(link)) {
        // A link is resolved fully; its canonical target is what both the root check and the loop
        // check compare against.
        target = fs::canonical(entry.path, error);
        if (error) {
          visitor_.Skip(entry.path, WalkSkip::kDanglingLink);
          continue;
        }
        if (!LiesInside(target, root_)) {
          visitor_.Skip(entry.path, WalkSkip::kOutsideRoot);
          continue;
        }
      }
      // status follows links, so a link to a folder inside the root is walked as a folder under
      // the link's own path.
      const fs::file_status status = fs::status(entry.path, error);
      if (fs::is_directory(status)) {
        if (EndsWithFilesFolderMark(entry.name)) {
          continue;
        }
        // Only links are checked for loops; a real subfolder cannot already be open above itself.
        if (fs::is_symlink(link) && walking_.contains(target)) {
          visitor_.Skip(entry.path, WalkSkip::kLoop);
          continue;
        }
        if (!Walk(entry.path)) {
          return false;
        }
        continue;
      }
      // The filter runs before the file-type check, so a fifo whose name the filter rejects is
      // left out without a report.
      if (!filter_.Accepts(entry.name)) {
        continue;
      }
      if (!fs::is_regular_file(status)) {
        visitor_.Skip(entry.path, WalkSkip::kNotAFile);
        continue;
      }
      if (access(entry.path.c_str(), R_OK) != 0) {
        visitor_.Skip(entry.path, WalkSkip::kUnreadable);
        continue;
      }
      if (!visitor_.VisitFile(entry.path)) {
        return false;
      }
    }
    return true;
  }

  const TypeFilter& filter_;
  FolderVisitor& visitor_;
  fs::path root_;
  std::set<fs::path> walking_;  // canonical folders on the way down to this one
};

// Counts each visited file and adds its size; a size that cannot be read adds zero bytes, and
// skips are ignored.
class TallyVisitor final : public FolderVisitor {
 public:
  bool EnterFolder(const fs::path&) override { return true; }
  bool VisitFile(const fs::path& file) override {
    ++tally.files;
    std::error_code error;
    const uintmax_t size = fs::file_size(file, error);
    tally.bytes += error ? 0 : size;
    return true;
  }
  void LeaveFolder() override {}
  void Skip(const fs::path&, WalkSkip) override {}

  FolderTally tally;
};

}  // namespace

std::string_view WalkSkipText(WalkSkip reason) {
  switch (reason) {
    case WalkSkip::kUnreadable:
      return "不能读取，已跳过";
    case WalkSkip::kOutsideRoot:
      return "符号链接指向导入的文件夹以外，已跳过";
    case WalkSkip::kLoop:
      return "符号链接构成循环，已跳过";
    case WalkSkip::kDanglingLink:
      return "符号链接的目标不存在，已跳过";
    case WalkSkip::kNotAFile:
      return "不是普通文件，已跳过";
  }
  return "已跳过";
}

// Compares components pairwise: each component of root must equal the one at the same place in
// path. E.g. root /a/b contains /a/b/c, but not /a/bc, since "bc" differs from "b". An empty last
// component of root, left by a trailing slash, ends the match as a success.
bool LiesInside(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (r->empty() && std::next(r) == root.end()) {
      return true;  // a root given with a trailing '/'
    }
    if (p == path.end() || *p != *r) {
      return false;
    }
  }
  return true;
}

bool WalkFolder(const fs::path& root, const TypeFilter& filter, FolderVisitor& visitor) {
  Walker walker(root, filter, visitor);
  return walker.Walk(root);
}

FolderTally TallyFolder(const fs::path& root, const TypeFilter& filter) {
  TallyVisitor visitor;
  // The walk's result is not needed, since this visitor never stops it.
  WalkFolder(root, filter, visitor);
  return visitor.tally;
}

}  // namespace mz
