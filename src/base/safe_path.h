// The one way to turn a name taken from a book into a path on disk.
//
// Names stored in a book (packed folder records, attachment names, entry ids, captions
// used as file names) are untrusted: a crafted book could name "../../.bashrc". A name
// passes only when it is relative, free of drive letters, "..", and NUL, and the joined
// path stays inside the base folder without passing through a symbolic link that
// already exists there. Both '\' and '/' separate components; empty and "." components
// are skipped. Nothing is created on disk. A refused name gives a Status whose message
// names it for the user.
//
// The check sees the disk as it is at the call; a caller that creates folders and
// files below base must not let untrusted code change them in between.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/status.h"

namespace mz {

// base joined with a name stored in a book as GBK bytes. A name that is not valid GBK
// is refused.
Result<std::filesystem::path> SafeJoin(const std::filesystem::path& base,
                                       std::string_view stored_name_gbk);

// The same for a name already in UTF-8.
Result<std::filesystem::path> SafeJoinUtf8(const std::filesystem::path& base,
                                           std::string_view name_utf8);

}  // namespace mz
