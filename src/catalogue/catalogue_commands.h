// Catalogue commands on the tree itself: where new entries go, moves, deletion into the
// recycle bin, sorting, numbered names, clearing stored data, finding entries without
// data or with equal names, jumps, counts and the per-entry catalogue font.
//
// These functions only change the catalogue and its records; they neither ask the
// user nor look at the opening mode. The workbench layer (app/catalogue_editor.h)
// tests the read-only flag, asks, keeps the current entry and the other entry marks
// and marks the book changed. Entry names are GBK throughout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "catalogue/catalogue.h"
#include "catalogue/icons.h"

namespace mz {

// --- Adding ---

// Where a new entry goes, relative to the selected entry.
enum class AddPosition {
  kSameLevel = 1,  // after the last sibling of the selected entry
  kChild = 2,      // as the last child of the selected entry
  kBefore = 3,     // directly before the selected entry
};

// The place of a new entry. With no selected entry (an empty catalogue) it is the end
// of the root level, whatever the position asks for.
Place PlaceForNewEntry(const Catalogue& catalogue, NodeHandle selected, AddPosition position);

// The name given to an entry that has none: "目录" + the number of entries the
// catalogue holds once the entry is in it (GBK).
std::string DefaultEntryName(size_t entry_count_after);

// A byte string whose order is the catalogue's order of entry names (Chinese
// collation, letter case ignored), for ordering other GBK names the same way.
std::string EntryNameSortKey(std::string_view gbk_name);

// A clipboard text as an entry name: trimmed, cut to 200 characters, then normalised
// as every entry name (line breaks removed, trimmed, no dangling lead byte).
std::string NameFromClipboardText(std::string_view gbk_text);

// --- Moving ---

enum class MoveDirection { kUp, kDown, kLeft, kRight, kTop, kBottom };

// Where a move command puts the branch of `node`, as a place for MoveBranch; none when
// the command does nothing there:
//  - up: before the previous sibling; none at the first position;
//  - down: one position later (the next sibling goes before it); none at the last;
//  - right: last child of the previous sibling; none without one or for an entry whose
//    hidden mark is 1;
//  - left: directly after its parent (before the parent's next sibling, else as the
//    last child of the grandparent or the last root entry); none at the root level;
//  - top: first position among its siblings; none when already first;
//  - bottom: last position among its siblings; none when already last.
std::optional<Place> MoveTarget(const Catalogue& catalogue, NodeHandle node,
                                MoveDirection direction);

// Where the dragged entry is dropped in relation to the node under the pointer.
enum class DropPoint {
  kOnLabel,     // on the label or right of it: last child of the target
  kBeforeNode,  // on the icon, the indent or the expand button: before the target
  kBelowAll,    // below every node: the last root entry
};

// The place a drop puts `dragged`; none when that place would lie on the dragged
// branch itself (the target is the dragged node or one of its descendants). The
// target is not used with kBelowAll.
std::optional<Place> DropTarget(const Catalogue& catalogue, NodeHandle dragged, NodeHandle target,
                                DropPoint point);

// The place for putting `node` right after `anchor`, counted as MoveBranch counts it
// (the list without node).
Place PlaceAfter(const Catalogue& catalogue, NodeHandle node, NodeHandle anchor);
// The same directly before `anchor`.
Place PlaceBefore(const Catalogue& catalogue, NodeHandle node, NodeHandle anchor);

// --- Deleting ---

// The entry that is current after the branch of `node` has left the catalogue: its
// next sibling, else the entry just before it in catalogue order (the last entry of
// the previous sibling's branch, or the parent); none when the branch was all there
// was. Ask before the branch is removed.
NodeHandle EntryAfterRemoval(const Catalogue& catalogue, NodeHandle node);

// Moves the branch of a visible entry, records and all, to the end of the recycle bin.
// Handles stay valid; the entries have no index while they are there.
Status MoveToRecycleBin(Catalogue& catalogue, NodeHandle node);

// Of the given entries, those whose branches a deletion must move, in catalogue order:
// an entry inside the branch of another one goes with that branch.
std::vector<NodeHandle> BranchRootsInOrder(const Catalogue& catalogue,
                                           std::span<const NodeHandle> entries);

// --- Sorting ---

enum class SortOrder { kAscending, kDescending };

// Compares two entry names as the user's language orders them (Chinese order for
// Chinese characters), ignoring letter case: < 0, 0 or > 0.
int CompareEntryNames(std::string_view a, std::string_view b);

// Sorts every sibling list by name: the root level and the children of every node, or
// with a valid `root` only the lists inside its branch. Entries with equal names keep
// their order; descending uses the reversed comparison. Records travel with their
// nodes.
void SortCatalogue(Catalogue& catalogue, SortOrder order, NodeHandle root = {});

// --- Batch rename ---

// A number box of the batch-rename panel: its value, 1 when it is not a number.
int NumberOr1(std::string_view text);

// prefix + number, the number written with leading zeros up to `digits` digits.
std::string NumberedName(std::string_view prefix, int number, int digits);

// --- Clearing stored data ---

// Forgets what an entry stores: link position and length, content length and
// location, plain-text length, the music (position, length, kind, location byte and
// inherit option), the attachment table, the summary length, the bookmark,
// reading-password, hidden, expand-on-open and web-template marks and the reserved
// bytes 41 and 65 become 0 and the compression state 1. The attachment count goes to 0
// as well (a table position of 0 would otherwise point at another entry's
// attachments), and a link entry becomes a stored document again, as its link is
// gone. The name, the document kind, the content position and the summary position
// stay.
void ClearStoredData(EntryRecord& record);

// Sets the hidden mark. Hiding leaves the icon bytes alone: a hidden entry shows
// kHiddenEntryImage because of its mark (NodeImages), and its own icon comes back when
// it is shown again. Showing an entry also clears a display icon of kHiddenEntryImage,
// which books hidden by older versions carry, so that it shows its automatic image.
void SetHiddenMark(EntryRecord& record, HiddenMark mark);

// Whether an entry stores anything: content, music, attachments, a summary, a link to
// an outside file or address, or children.
bool HoldsData(const Catalogue& catalogue, NodeHandle node);

// The visible entries without data (see HoldsData), in catalogue order. An entry that
// has children is kept, so these are all leaves.
std::vector<NodeHandle> EntriesWithoutData(const Catalogue& catalogue);

// --- Equal names ---

// One item of the index list: an entry name with its entry.
struct IndexListItem {
  std::string name;  // GBK
  NodeHandle node;
};

// The index list: every visible entry with stored content, sorted by name as
// CompareEntryNames orders them; equal texts stay together in catalogue order.
std::vector<IndexListItem> NameIndexList(const Catalogue& catalogue);

// From item `from` on, the first item whose name equals the next item's name: the
// position of that next item. Searches again from the top when nothing is found up to
// the end; none when the list holds no equal neighbours.
std::optional<size_t> FindNextDuplicate(std::span<const IndexListItem> list, size_t from);

// The entries that "delete entries with equal names" removes, in catalogue order: of
// every pair of neighbouring index-list items with equal names the first one, when it
// has no children. Of a run of equal names the last one is kept.
std::vector<NodeHandle> EntriesWithRepeatedNames(const Catalogue& catalogue);

// --- Jump and counts ---

// The entry numbered by a jump text (1-based, catalogue order); none when the text is
// not a number or the number is 0 or above the entry count.
NodeHandle EntryByNumber(const Catalogue& catalogue, std::string_view text);

// The counts message: "目录总数：" + entries, "当前目录的子目录数：" + descendants of
// the selected entry, "当前目录前面的目录数：" + its entry index, one a line (UTF-8).
std::string EntryCountsMessage(const Catalogue& catalogue, NodeHandle selected);

// The number of entries in the branch of `node` below it.
size_t DescendantCount(const Catalogue& catalogue, NodeHandle node);

// The entries of the branch of `node` in catalogue order, node first.
std::vector<NodeHandle> BranchOf(const Catalogue& catalogue, NodeHandle node);

// --- Multi-selection ---

// The entries a shift-click marks: every visible entry from `from` to `to` in
// catalogue order (either direction), except those that need the reading password.
std::vector<NodeHandle> ShiftClickRange(const Catalogue& catalogue, NodeHandle from, NodeHandle to);

// --- Catalogue font and images ---

// An entry's own font for its name in the catalogue (record offsets 80, 84, 88).
struct EntryFont {
  int32_t size = 0;  // 0: the catalogue font of the software settings
  uint32_t colour = 0;
  uint8_t style = 0;  // style bits as in the software settings
};

// The entry's own font; none when its size is 0.
std::optional<EntryFont> EntryFontOf(const EntryRecord& record);
void SetEntryFont(EntryRecord& record, const EntryFont& font);

// Image of an entry marked in a multi-selection, normal and selected alike.
inline constexpr uint8_t kMarkedEntryImage = 37;

// The images a catalogue node shows: a marked entry shows kMarkedEntryImage, a hidden
// entry kHiddenEntryImage, any other the images of its icon bytes (icons.h).
NodeIcons NodeImages(const Catalogue& catalogue, NodeHandle node, bool selected_keeps_normal_image,
                     bool marked);

}  // namespace mz
