// In-book link addresses: how pages and rich text point at entries, annotations and
// outside files of the same book.
//
// An address uses a pseudo host after "http://" (or "http:"):
//   "ml-" + target   an entry (see app/link_targets.h for the targets)
//   "zs-" + name     the annotation called name
//   "vi-" + path     an outside file (or a web address)
// and two pages the program generates end their play by navigating to a fixed name:
// "mzmusicnext.htm" (background music finished) and "mzswfnext.htm" (flash movie
// finished). Everything else is an ordinary address the view loads itself.
//
// Parsing works on UTF-8 text. The address is trimmed and lower-cased (ASCII letters
// only, so Chinese text keeps its bytes), "%20", "%7b" and "%7d" become " ", "{", "}",
// and anything before "http:" is cut off. A target may carry a keyword to highlight
// after the jump: the text after "/gjz", "##" or "%%" (the first of these found).
#pragma once

#include <string>
#include <string_view>

namespace mz {

enum class LinkAddressKind {
  kOrdinary,     // not an in-book address: the view loads it
  kEntry,        // "ml-": target (+ keyword)
  kAnnotation,   // "zs-": target is the annotation name (+ keyword)
  kOutsideFile,  // "vi-": target is a path or a web address
  kMusicNext,    // the music page finished: the next entry, wrapping to the first
  kFlashNext,    // the flash page finished: the next entry that has content
};

struct LinkAddress {
  LinkAddressKind kind = LinkAddressKind::kOrdinary;
  std::string target;   // UTF-8, lower-cased, without keyword or marker
  std::string keyword;  // UTF-8; empty when none
  // "vi-" only: the marker "##3", "%%3" or "/gjz" asks to play a media file (or an
  // address) in the program's own player.
  bool play_in_player = false;

  friend bool operator==(const LinkAddress&, const LinkAddress&) = default;
};

// What `address` (an href as written in the page, UTF-8) asks for.
LinkAddress ParseLinkAddress(std::string_view address);

// The trimmed, lower-cased address with "%20", "%7b" and "%7d" replaced.
std::string NormaliseLinkAddress(std::string_view address);

// Splits `target` at the first "/gjz", "##" or "%%": {text before, keyword after}. The
// keyword is empty when there is no marker.
std::pair<std::string, std::string> SplitJumpKeyword(std::string_view target);

}  // namespace mz
