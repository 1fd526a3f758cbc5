// Opening an outside file that a link of the book names, in the safe form.
//
// A book is untrusted: its links may reach files only below the book's own folder or
// the working folder, never by an absolute path or "..", and addresses only when they
// are http or https. Every path goes through the safe join (base/safe_path.h). The
// caller opens the result with the desktop's opener as an argument, never through a
// shell, and asks the user before anything that is a program runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/status.h"

namespace mz {

// The folders a link may reach into; an empty one is skipped.
struct OutsideLinkBases {
  std::filesystem::path book_folder;     // the folder of the book file
  std::filesystem::path working_folder;  // the instance's working folder
};

struct OutsideTarget {
  bool is_address = false;     // an http or https address, in `address`
  std::string address;         // UTF-8
  std::filesystem::path file;  // otherwise the existing file or folder
};

// Where the link target `target` (UTF-8, "\" or "/" separated) leads. Tried in order:
// book folder + target, book folder + "data" (or "music" when `media`) + target,
// working folder + target; the first that exists wins. Refused (Refused) for an
// absolute path, a drive letter, "..", or an address that is not http or https;
// NotFound, with the message the user sees, when none exists.
Result<OutsideTarget> ResolveOutsideLink(std::string_view target, const OutsideLinkBases& bases,
                                         bool media = false);

// Whether a file is played in the program's own player when the link asks for that.
bool IsPlayableMedia(const std::filesystem::path& file);

}  // namespace mz
