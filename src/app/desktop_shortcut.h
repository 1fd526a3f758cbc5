// The desktop shortcut a published book may ask for when it opens in browse mode: a
// desktop entry file ("<name>.desktop") in the user's applications folder, which starts
// this program with the book. Nothing is run to make it; an existing entry of that
// name is left alone.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

// "$XDG_DATA_HOME/applications", else "~/.local/share/applications".
std::filesystem::path DesktopEntryFolder();

// The command line of an entry: the program and the book, each quoted as desktop entry
// files require (inside double quotes, '"', '`', '$' and '\' escaped with '\', and '%'
// doubled, so that no part reads as a field code).
std::string DesktopEntryExec(const std::filesystem::path& program,
                             const std::filesystem::path& book);

// Writes "<file_name>.desktop" into `folder` (made when missing), named `title` (UTF-8),
// unless a file of that name exists: true when one was written. `file_name` is the
// book's file stem; a name that is not a plain file name is refused (InvalidArgument).
Result<bool> CreateBookShortcut(const std::filesystem::path& folder, std::string_view file_name,
                                std::string_view title, const std::filesystem::path& program,
                                const std::filesystem::path& book);

}  // namespace mz
