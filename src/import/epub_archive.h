// Unpacking an EPUB book (a ZIP archive from outside) into a folder, refusing archives
// built to harm: every name is checked before anything is written, and nothing is
// written outside the folder.
//
// Refused, with a message naming the reason and nothing written:
// - a name that is absolute, holds a drive letter, a ".." component or NUL (the safe
//   join's rules);
// - more than kEpubEntryLimit entries;
// - declared sizes that add up to more than kEpubSizeRatio times the archive's own size
//   (plus kEpubSizeAllowance), or above kEpubSizeLimit: a ZIP bomb;
// - an archive inside the archive (an entry that is itself a ZIP, by its first bytes).
// An entry that turns out longer than it declared stops the unpacking (Damaged); the
// caller removes the folder. Only regular files and folders are made.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/status.h"

namespace mz {

inline constexpr uint64_t kEpubEntryLimit = 100000;
inline constexpr uint64_t kEpubSizeRatio = 200;
inline constexpr uint64_t kEpubSizeAllowance = uint64_t{16} << 20;
inline constexpr uint64_t kEpubSizeLimit = uint64_t{4} << 30;

// Unpacks `epub` into `folder` (which exists and is empty).
Status UnpackEpub(const std::filesystem::path& epub, const std::filesystem::path& folder);

}  // namespace mz
