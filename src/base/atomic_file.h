// Whole-file reads and crash-safe whole-file replacement.
//
// Every settings and line file is rewritten as a whole. WriteFileAtomically never
// leaves a half-written target: the bytes go to a new file beside the target, reach
// the disk, and only then take the target's name. A reader sees either the old file
// or the new one, never a mixture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

enum class MissingFolder {
  kFail,    // the target's folder must exist
  kCreate,  // create the target's folder (and its parents) when missing
};

// Replaces the file at path by one holding exactly bytes.
//
// The bytes are written to a uniquely named temporary file in the target's folder
// (created with O_EXCL), flushed with fsync, renamed over the target, and the folder
// is flushed so that the new name survives a crash. A replaced file keeps its
// permission bits; a new file gets the usual 0666 less the umask.
//
// On failure the temporary file is removed and the target is as it was. The folder
// flush after the rename is best effort: the replacement has happened by then and
// cannot be undone, so a failure there is not reported. A target that is a symbolic
// link is replaced by a regular file; the link's own target is left alone.
Status WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes,
                           MissingFolder folder = MissingFolder::kFail);

// The pieces of the replacement above, for writers that stream a large file.

// Creates a new, empty file beside `target` under a unique hidden temporary name that
// nobody else has opened (O_EXCL); *temp_path names it and the descriptor is returned.
Result<int> CreateTemporaryBeside(const std::filesystem::path& target,
                                  std::filesystem::path* temp_path);

// Makes a rename in `folder` durable. Best effort: the rename has happened by then.
void SyncFolder(const std::filesystem::path& folder);

// The folder that holds path; "." for a bare file name.
std::filesystem::path FolderOf(const std::filesystem::path& path);

// The whole content of the file at path. A missing file is an error like any other.
Result<std::string> ReadFile(const std::filesystem::path& path);

// The whole content of the file at path, or nullopt when there is no file there
// (the path or one of its folders does not exist). Any other failure (no permission,
// a folder at path, a read error) is an error.
Result<std::optional<std::string>> ReadFileIfExists(const std::filesystem::path& path);

}  // namespace mz
