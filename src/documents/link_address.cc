/*
 * Reads a link address from the rich-text view into a kind, a target and a keyword. The address is
 * trimmed, lower-cased and has three percent escapes undone. It is then tested in order for the
 * two next-page names, an "http:" prefix, and the "vi-", "ml-" or "zs-" tag after it. Outside-file
 * links lose their player marker and get back a missing scheme colon. Entry and annotation links
 * split off a jump keyword after "/gjz", "##" or "%%".
 */
#include "documents/link_address.h"

#include <algorithm>
#include <array>

#include "base/ascii.h"

namespace mz {
namespace {

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  // The search resumes past the inserted text, so "%20" becomes one space even where the result
  // could form a new match.
  for (size_t pos = 0; (pos = text.find(from, pos)) != std::string::npos; pos += to.size()) {
    text.replace(pos, from.size(), to);
  }
}

void DropTrailingSlashes(std::string& text) {
  while (!text.empty() && text.back() == '/') {
    text.pop_back();
  }
}

// The earliest of `markers` in text: {position, marker length}; npos when none.
std::pair<size_t, size_t> FirstMarker(std::string_view text,
                                      std::initializer_list<std::string_view> markers) {
  std::pair<size_t, size_t> first{std::string_view::npos, 0};
  for (const std::string_view marker : markers) {
    const size_t pos = text.find(marker);
    // npos is the largest size_t, so any found marker beats the start value; when markers are at
    // different places the earliest position wins.
    if (pos < first.first) {
      first = {pos, marker.size()};
    }
  }
  return first;
}

// "http//host" written without its colon: the first "//" that is not part of "://"
// becomes "://".
void RestoreSchemeColon(std::string& path) {
  const size_t pos = path.find("//");
  if (pos != std::string::npos && pos > 0 && path[pos - 1] != ':') {
    path.insert(pos, ":");
  }
}

LinkAddress OfKind(LinkAddressKind kind) {
  LinkAddress address;
  address.kind = kind;
  return address;
}

LinkAddress OutsideFile(std::string path, bool after_slashes) {
  LinkAddress address = OfKind(LinkAddressKind::kOutsideFile);
  const auto [marker, length] = FirstMarker(path, {"##3", "%%3", "/gjz"});
  // Any player marker sets play_in_player and cuts the path there: "a.mp3##3x" gives target
  // "a.mp3".
  if (marker != std::string::npos) {
    address.play_in_player = true;
    path.resize(marker);
  }
  RestoreSchemeColon(path);
  if (after_slashes) {
    DropTrailingSlashes(path);
  }
  address.target = std::string(TrimBlanks(path));
  return address;
}

}  // namespace

std::string NormaliseLinkAddress(std::string_view address) {
  std::string text = AsciiLower(TrimBlanks(address));
  ReplaceAll(text, "%20", " ");
  ReplaceAll(text, "%7b", "{");
  ReplaceAll(text, "%7d", "}");
  return text;
}

std::pair<std::string, std::string> SplitJumpKeyword(std::string_view target) {
  const auto [marker, length] = FirstMarker(target, {"/gjz", "##", "%%"});
  if (marker == std::string_view::npos) {
    return {std::string(target), std::string()};
  }
  return {std::string(target.substr(0, marker)), std::string(target.substr(marker + length))};
}

LinkAddress ParseLinkAddress(std::string_view raw) {
  const std::string text = NormaliseLinkAddress(raw);
  // These two names win wherever they occur, even inside an http address.
  if (text.find("mzmusicnext.htm") != std::string::npos) {
    return OfKind(LinkAddressKind::kMusicNext);
  }
  if (text.find("mzswfnext.htm") != std::string::npos) {
    return OfKind(LinkAddressKind::kFlashNext);
  }
  // The "http:" may appear anywhere; text before it is ignored.
  const size_t http = text.find("http:");
  if (http == std::string::npos) {
    return {};
  }
  std::string_view rest = std::string_view(text).substr(http + 5);
  const bool after_slashes = rest.starts_with("//");
  if (after_slashes) {
    rest.remove_prefix(2);
  }
  if (rest.starts_with("vi-")) {
    return OutsideFile(std::string(rest.substr(3)), after_slashes);
  }
  const bool entry = rest.starts_with("ml-");
  // A ".htm" anywhere in the address rules out entry and annotation links, as does any unknown
  // tag, giving the default address.
  if ((!entry && !rest.starts_with("zs-")) || text.find(".htm") != std::string::npos) {
    return {};
  }
  auto [target, keyword] = SplitJumpKeyword(rest.substr(3));
  // The view adds a "/" after a bare host; an annotation name never ends in one.
  if (after_slashes || !entry) {
    DropTrailingSlashes(target);
    DropTrailingSlashes(keyword);
  }
  LinkAddress address = OfKind(entry ? LinkAddressKind::kEntry : LinkAddressKind::kAnnotation);
  address.target = std::string(TrimBlanks(target));
  address.keyword = std::string(TrimBlanks(keyword));
  return address;
}

}  // namespace mz
