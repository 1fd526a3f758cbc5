/*
 * Keeps, for each folder path, the names already given there, lowered in ASCII, so that no two
 * names in a folder differ only in case. Reserve records a name as it is. Claim builds one with
 * SafeFileName, using the index as fallback, and adds a numbered mark until Take, which also
 * records it, finds it free.
 */
#include "publish/folder_names.h"

#include <algorithm>

#include "base/ascii.h"
#include "publish/export_names.h"

namespace mz {

void FolderNames::Reserve(const std::filesystem::path& folder, std::string_view name) {
  taken_[folder].insert(AsciiLower(name));
}

bool FolderNames::Take(const std::filesystem::path& folder, const std::string& name) {
  return taken_[folder].insert(AsciiLower(name)).second;
}

std::string FolderNames::Claim(const std::filesystem::path& folder, std::string_view stem,
                               std::string_view extension, size_t index) {
  const std::string number = std::to_string(index);
  const std::string first = SafeFileName(stem, extension, number);
  // The safe stem, without the extension SafeFileName put after it.
  const std::string_view safe_stem =
      std::string_view(first).substr(0, first.size() - std::min(first.size(), extension.size()));
  std::string name = first;
  for (size_t round = 1; !Take(folder, name); ++round) {
    // With index 7 and ".htm", a taken "Notes.htm" gives "Notes (7).htm", then "Notes (7-2).htm".
    const std::string mark =
        " (" + (round == 1 ? number : number + "-" + std::to_string(round)) + ")";
    // The stem is cut (at a character boundary) so that the mark always fits whole.
    size_t room = kMaxFileNameBytes - std::min(kMaxFileNameBytes, extension.size() + mark.size());
    room = std::min(room, safe_stem.size());
    // A room equal to the stem's length keeps the stem whole; only a cut inside it backs off to a
    // lead byte.
    while (room > 0 && room < safe_stem.size() &&
           (static_cast<unsigned char>(safe_stem[room]) & 0xC0) == 0x80) {
      --room;
    }
    name = std::string(safe_stem.substr(0, room)) + mark + std::string(extension);
  }
  return name;
}

}  // namespace mz
