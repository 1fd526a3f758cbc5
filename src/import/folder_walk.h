// The walk over a folder tree that a folder import makes entries from.
//
// Entries of a folder are visited in name order, by the same Chinese collation the
// catalogue sorts with (letter case ignored; equal keys by their bytes), so an import
// of the same folder gives the same catalogue on every machine. Files and folders are
// sorted together.
//
// Left out: names starting with "." (hidden) or "~$" (office lock files), files the
// filter does not take, and the files folders of pages (names ending in ".files" or
// "_files", letter case ignored), which go into the book with their page.
//
// A symbolic link is followed only when its target lies inside the walked root; a
// folder that is already being walked above (a loop) is not entered again. Unreadable
// folders and files, dangling links and files that are no regular files (fifos,
// devices) are reported and left out; the walk goes on.
#pragma once

#include <filesystem>
#include <string>

#include "import/type_filter.h"

namespace mz {

enum class WalkSkip {
  kUnreadable,    // a folder that cannot be listed or a file that cannot be read
  kOutsideRoot,   // a symbolic link to somewhere outside the walked root
  kLoop,          // a symbolic link to a folder being walked above it
  kDanglingLink,  // a symbolic link to nothing
  kNotAFile,      // a fifo, socket or device
};

// The words the import log uses for a skip.
std::string_view WalkSkipText(WalkSkip reason);

class FolderVisitor {
 public:
  virtual ~FolderVisitor() = default;
  // A folder is entered (the root first); `folder` is the path as walked (through
  // links). False stops the whole walk.
  virtual bool EnterFolder(const std::filesystem::path& folder) = 0;
  // A file the filter takes, as walked. False stops the whole walk.
  virtual bool VisitFile(const std::filesystem::path& file) = 0;
  // The folder last entered is done.
  virtual void LeaveFolder() = 0;
  virtual void Skip(const std::filesystem::path& path, WalkSkip reason) = 0;
};

// Walks `root` (which must be a folder). False when a visitor call stopped the walk.
// A root that cannot be listed is reported through Skip after EnterFolder.
bool WalkFolder(const std::filesystem::path& root, const TypeFilter& filter,
                FolderVisitor& visitor);

// The number of files WalkFolder would visit (for progress), and their bytes.
struct FolderTally {
  uint64_t files = 0;
  uint64_t bytes = 0;
};
FolderTally TallyFolder(const std::filesystem::path& root, const TypeFilter& filter);

// Whether `path` is `root` or lies below it; both must be canonical.
bool LiesInside(const std::filesystem::path& path, const std::filesystem::path& root);

}  // namespace mz
