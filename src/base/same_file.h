// Whether two paths name one file: the question a writer asks before it replaces a
// file that it may also be reading (the open book, the reader program it copies).
#pragma once

#include <filesystem>

namespace mz {

// True when `a` and `b` are the same existing file (same device and inode: a link, a
// relative and an absolute path, "x/../y" all count), or, for a file that does not
// exist (yet), when both spell the same absolute path once normalised. An empty path is
// never the same file as anything.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace mz
