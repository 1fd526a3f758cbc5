// Where an in-book link leads: from a link's address (a page's href) or a rich-text
// link's stored target to what the program does, given the open book's catalogue, the
// marks (current entry, home entry) and the annotation list. Nothing here touches a
// window or the disk; the caller carries the action out (shows the entry and records it
// in the history, steps through the history ring, shows the annotation...).
//
// Entry targets (case and surrounding blanks do not matter):
//   "pretree"                               the parent of the current entry
//   "nexttree"                              its first child
//   "后退", "goback" / "前进", "gopre"        history back / forward
//   "返回父目录", "goparent"                  the parent; nothing at top level
//   "返回父目录6", "goparent6"                the parent; the home entry at top level
//   "--webbot-prev--", "前一页", "上一页"      the previous entry in catalogue order
//   "--webbot-next--", "后一页", "下一页"      the next entry in catalogue order
//   "顶部", "top" (and "返回顶部" in rich text) the top of the current document
//   "首页"                                   the home entry
//   "pkebook"                               the book's comment window
//   "{" + 36 characters + "}"               the entry with that entry id
//   36 or 37 characters                     the first entry whose id contains them
//   anything else                           the first entry with that name
// Ids and names are searched over the visible catalogue first, then the hidden
// entries (entry index order). Previous and next walk the tree the current entry is in
// and stop at its ends. A target that leads nowhere gives kNone: nothing happens.
#pragma once

#include <string>
#include <string_view>

#include "app/entry_marks.h"
#include "catalogue/catalogue.h"
#include "documents/rich_text_links.h"

namespace mz {

struct LinkAction {
  enum class Kind {
    kNone,            // nothing happens (target not found, or refused)
    kLoad,            // not an in-book address: the view loads it itself
    kShowEntry,       // show `entry` (only highlight `keyword` when it is the current one)
    kHistoryBack,     // step back in the history ring
    kHistoryForward,  // step forward
    kTop,             // the start of the shown document
    kCommentWindow,   // the book's comment window
    kAnnotation,      // show `text`, the annotation's content (GBK)
    kOutsideFile,     // open `text` (UTF-8 path or address) with app/outside_link.h
    kInternet,        // open `text`, an http or https address, in the desktop's browser
  };
  Kind kind = Kind::kNone;
  NodeHandle entry;
  std::string keyword;  // UTF-8, lower-cased; to highlight after the jump
  std::string text;
  bool play_in_player = false;  // kOutsideFile: play in the program's own player

  friend bool operator==(const LinkAction&, const LinkAction&) = default;
};

// What a link can reach.
struct LinkScope {
  const Catalogue& catalogue;
  const EntryMarks& marks;       // current and home entry
  std::string_view annotations;  // the book's annotation list (GBK)
};

// The action of a page's link address (see documents/link_address.h for the forms).
LinkAction ResolveLinkAddress(std::string_view address_utf8, const LinkScope& scope);

// The action of a rich-text hyperlink: `target` is its target from the link list, or
// the link text itself when it has no record (UTF-8). Entry links split a jump keyword
// at "##"; outside-file links drop anything from "!!" and read a final "##3" as "play";
// annotation links look their text up in the annotation list; internet links open
// only http and https addresses ("www." gets "http://" in front).
LinkAction ResolveRichTextLink(RichLinkType type, std::string_view target_utf8,
                               const LinkScope& scope);

// The entry an entry target (after "ml-", without keyword) leads to.
LinkAction ResolveEntryTarget(std::string_view target_utf8, const LinkScope& scope,
                              bool in_rich_text = false);

// The next entry after `current` in its tree, the tree's first after its last (the
// background music finished); the first entry when `current` is none. Invalid for an
// empty catalogue.
NodeHandle NextEntryWrapping(const Catalogue& catalogue, NodeHandle current);

// Like NextEntryWrapping, but passing over entries whose document is 160 bytes or less
// (the flash movie finished); invalid when no other entry has more.
NodeHandle NextEntryWithContent(const Catalogue& catalogue, NodeHandle current);

}  // namespace mz
