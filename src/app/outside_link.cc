/*
 * Resolves a book's link target either into an http or https address or into an existing file
 * below the book or working folder. The scheme is tested on a lowercase copy, and paths are joined
 * only through SafeJoinUtf8. IsPlayableMedia checks a file's extension against the media list.
 */
#include "app/outside_link.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "app/messages.h"
#include "base/ascii.h"
#include "base/safe_path.h"

namespace mz {
namespace fs = std::filesystem;

namespace {

// The text must already be lowercase.
bool IsWebAddress(std::string_view lower) {
  return lower.starts_with("http://") || lower.starts_with("https://");
}

}  // namespace

Result<OutsideTarget> ResolveOutsideLink(std::string_view target, const OutsideLinkBases& bases,
                                         bool media) {
  const std::string_view trimmed = TrimBlanks(target);
  // The lowercase copy serves only the tests; results keep the trimmed text's own case.
  const std::string lower = AsciiLower(trimmed);
  if (lower.find("://") != std::string::npos || lower.starts_with("www.")) {
    if (lower.starts_with("www.")) {
      return OutsideTarget{true, "http://" + std::string(trimmed), {}};
    }
    if (!IsWebAddress(lower)) {
      return Status::Refused(std::string(kLinkRefusedMessage) + std::string(trimmed));
    }
    return OutsideTarget{true, std::string(trimmed), {}};
  }
  const std::array<fs::path, 3> candidates = {
      bases.book_folder,
      bases.book_folder.empty() ? fs::path() : bases.book_folder / (media ? "music" : "data"),
      bases.working_folder,
  };
  bool any_safe = false;
  for (const fs::path& base : candidates) {
    if (base.empty()) {
      continue;
    }
    // A target the safe join refuses against any base refuses the whole link at once, without
    // trying later bases.
    Result<fs::path> joined = SafeJoinUtf8(base, trimmed);
    if (!joined.ok()) {
      return Status::Refused(std::string(kLinkRefusedMessage) + std::string(trimmed));
    }
    any_safe = true;
    std::error_code error;
    // An error while checking counts as absent. For example, "pic/a.jpg" with book folder B tries
    // B/pic/a.jpg, then B/data/pic/a.jpg, then the working folder.
    if (fs::exists(*joined, error)) {
      return OutsideTarget{false, {}, *joined};
    }
  }
  // This is reached only when every base was empty.
  if (!any_safe) {
    return Status::Refused(std::string(kLinkRefusedMessage) + std::string(trimmed));
  }
  return Status::NotFound(OutsideFileMissingMessage(std::string(trimmed)));
}

bool IsPlayableMedia(const fs::path& file) {
  static constexpr std::array<std::string_view, 12> kMedia = {".rm",   ".rmvb", ".asf", ".mpg",
                                                              ".mpeg", ".wmv",  ".avi", ".wma",
                                                              ".mp4",  ".mid",  ".mp3", ".wav"};
  // Only the last extension is checked, lowercased, so "A.MP3" matches and "a.mp3.txt" does not.
  const std::string extension = AsciiLower(file.extension().string());
  return std::find(kMedia.begin(), kMedia.end(), extension) != kMedia.end();
}

}  // namespace mz
