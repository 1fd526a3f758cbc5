/*
 * Implements the catalogue commands on top of Catalogue. Most functions only read the catalogue
 * and return a Place, a handle or a list of handles, which the caller then hands to
 * Catalogue::Insert, MoveBranch or removal. A Place meant for MoveBranch counts its position in
 * the sibling list with the moved node taken out, so PlaceBefore and PlaceAfter correct for that.
 * Sorting, CompareEntryNames, EntryNameSortKey and the index list all order names by the same
 * SortKey bytes. EntryAfterRemoval reads the node's current place, so it must be called before the
 * branch leaves the catalogue.
 */
#include "catalogue/catalogue_commands.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <unordered_set>

#include "base/ascii.h"
#include "base/gbk.h"
#include "catalogue/messages.h"
#include "storage/node_text.h"

namespace mz {
namespace {

// The limit counts characters, not bytes: a lead byte followed by a trail byte counts once, so a
// name may take up to twice this many bytes.
constexpr size_t kClipboardNameCharacters = 200;

// The first `characters` characters of a GBK text (a double-byte character counts once).
std::string_view FirstCharacters(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; at < text.size() && count < characters; ++count) {
    // A lead byte counts as a two-byte character only when a trail byte follows it. A lead byte at
    // the end of the text, or one followed by a non-trail byte, counts as one byte. Example: lead,
    // trail, ASCII with characters = 2 gives 3 bytes.
    const bool pair = gbk::IsLeadByte(static_cast<uint8_t>(text[at])) && at + 1 < text.size() &&
                      gbk::IsTrailByte(static_cast<uint8_t>(text[at + 1]));
    at += pair ? 2 : 1;
  }
  return text.substr(0, at);
}

std::span<const NodeHandle> SiblingsOf(const Catalogue& catalogue, NodeHandle node) {
  const NodeHandle parent = catalogue.Parent(node);
  // A root-level node's siblings are the root list of its own tree, not always the visible tree.
  return parent.valid() ? catalogue.Children(parent) : catalogue.RootNodes(catalogue.TreeOf(node));
}

// The last entry of the branch of `node` in catalogue order.
NodeHandle LastOfBranch(const Catalogue& catalogue, NodeHandle node) {
  // Following the last child down reaches the node that comes last in pre-order within the branch.
  while (catalogue.HasChildren(node)) {
    node = catalogue.Children(node).back();
  }
  return node;
}

// --- Collation ---

// The collator for entry names: Chinese order, letter case ignored (secondary
// strength). Null when ICU cannot provide one; names are then compared by their
// lower-cased bytes.
const icu::Collator* NameCollator() {
  // The static is built once, on first use. A failed creation is kept as null and never retried,
  // so every later key falls back to lower-cased bytes.
  static const std::unique_ptr<icu::Collator> collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("zh"), status));
    if (U_FAILURE(status) || made == nullptr) {
      return std::unique_ptr<icu::Collator>();
    }
    // At secondary strength, case differences (tertiary) are ignored; differences in base letters
    // and accents still count.
    made->setStrength(icu::Collator::SECONDARY);
    return made;
  }();
  return collator.get();
}

// A byte string whose order is the order of the names.
std::string SortKey(std::string_view gbk_name) {
  const icu::Collator* collator = NameCollator();
  if (collator == nullptr) {
    return gbk::ToLower(gbk_name);
  }
  // The GBK name is turned into UTF-16 through a lossy UTF-8 conversion, so bytes that cannot be
  // converted do not stop the key from being built.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(gbk::ToUtf8Lossy(gbk_name));
  std::string key(64, '\0');
  // When the buffer is too small, ICU reports the size it needs; the key is grown to that size and
  // built again, so the loop ends on its second pass at most.
  for (;;) {
    const int32_t needed = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()),
                                                static_cast<int32_t>(key.size()));
    if (needed <= static_cast<int32_t>(key.size())) {
      key.resize(static_cast<size_t>(needed));
      return key;
    }
    key.resize(static_cast<size_t>(needed));
  }
}

void SortList(Catalogue& catalogue, const Place& list, std::span<const NodeHandle> nodes,
              SortOrder order) {
  // Each key is computed once per node rather than once per comparison.
  struct Keyed {
    std::string key;
    NodeHandle node;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(nodes.size());
  for (NodeHandle node : nodes) {
    keyed.push_back(Keyed{SortKey(catalogue.name(node)), node});
  }
  // The stable sort keeps entries with equal keys in their current order. Descending swaps the
  // operands of a strict less-than, so ties keep their order there too rather than being reversed.
  std::stable_sort(keyed.begin(), keyed.end(), [order](const Keyed& a, const Keyed& b) {
    return order == SortOrder::kAscending ? a.key < b.key : b.key < a.key;
  });
  std::vector<NodeHandle> sorted;
  sorted.reserve(keyed.size());
  for (const Keyed& item : keyed) {
    sorted.push_back(item.node);
  }
  // The list holds exactly these nodes, so the new order is always accepted.
  (void)catalogue.ReorderList(list, std::move(sorted));
}

}  // namespace

std::string EntryNameSortKey(std::string_view gbk_name) {
  return SortKey(gbk_name);
}

// --- Adding ---

Place PlaceForNewEntry(const Catalogue& catalogue, NodeHandle selected, AddPosition position) {
  // An invalid handle, or one that is not in the catalogue, always leads to the end of the visible
  // root level, whatever the position asks for.
  if (!selected.valid() || !catalogue.Contains(selected)) {
    return Place::AtRoot(CatalogueTree::kVisible);
  }
  switch (position) {
    case AddPosition::kChild:
      return Place::Under(selected);
    case AddPosition::kBefore:
      // The selected entry's own place; inserting there pushes the selected entry one position
      // later.
      return catalogue.PlaceOf(selected);
    case AddPosition::kSameLevel:
      break;
  }
  // Same tree and parent as the selected entry, at the end of that list.
  Place place = catalogue.PlaceOf(selected);
  place.position = Place::kAtEnd;
  return place;
}

std::string DefaultEntryName(size_t entry_count_after) {
  return "\xC4\xBF\xC2\xBC" + std::to_string(entry_count_after);  // "目录" + n
}

std::string NameFromClipboardText(std::string_view gbk_text) {
  // Blanks are trimmed before cutting, so leading blanks do not use up any of the 200 characters.
  return NormaliseNodeText(FirstCharacters(TrimBlanks(gbk_text), kClipboardNameCharacters));
}

// --- Moving ---

std::optional<Place> MoveTarget(const Catalogue& catalogue, NodeHandle node,
                                MoveDirection direction) {
  const Place here = catalogue.PlaceOf(node);
  const std::span<const NodeHandle> siblings = SiblingsOf(catalogue, node);
  const bool first = here.position == 0;
  // A single-entry list is both first and last, so up, down, top, bottom and right all give none
  // for it.
  const bool last = here.position + 1 == siblings.size();
  Place target = here;
  switch (direction) {
    case MoveDirection::kUp:
      if (first) {
        return std::nullopt;
      }
      // MoveBranch counts the list without node, so position - 1 lands before the previous
      // sibling. Example: in A,B,C, moving C from 2 gives A,B without C, and position 1 gives
      // A,C,B.
      target.position = here.position - 1;
      return target;
    case MoveDirection::kDown:
      if (last) {
        return std::nullopt;
      }
      // Counted without node, position + 1 lands after the next sibling. Example: in A,B,C, moving
      // A from 0 gives B,C without A, and position 1 gives B,A,C.
      target.position = here.position + 1;
      return target;
    case MoveDirection::kTop:
      if (first) {
        return std::nullopt;
      }
      target.position = 0;
      return target;
    case MoveDirection::kBottom:
      if (last) {
        return std::nullopt;
      }
      target.position = Place::kAtEnd;
      return target;
    case MoveDirection::kRight:
      if (first || catalogue.record(node).hidden_mark() == HiddenMark::kHidden) {
        return std::nullopt;
      }
      // The previous sibling becomes the parent; Under defaults to kAtEnd, so node becomes its
      // last child.
      return Place::Under(siblings[here.position - 1]);
    case MoveDirection::kLeft:
      if (!here.parent.valid()) {
        return std::nullopt;
      }
      // The parent lies in a different list from node, so PlaceAfter makes no correction for node
      // and simply takes the parent's position + 1.
      return PlaceAfter(catalogue, node, here.parent);
  }
  return std::nullopt;
}

Place PlaceBefore(const Catalogue& catalogue, NodeHandle node, NodeHandle anchor) {
  // The position is lowered only when node stands earlier in the anchor's own list, because taking
  // node out shifts the anchor down by one. Example: in A,B,C,D, putting A before C (position 2)
  // gives position 1 in B,C,D.
  Place place = catalogue.PlaceOf(anchor);
  if (catalogue.Parent(node) == place.parent && catalogue.TreeOf(node) == place.tree &&
      catalogue.PlaceOf(node).position < place.position) {
    --place.position;  // counted without node, which stands earlier in the same list
  }
  return place;
}

Place PlaceAfter(const Catalogue& catalogue, NodeHandle node, NodeHandle anchor) {
  Place place = PlaceBefore(catalogue, node, anchor);
  // When node is the anchor, PlaceBefore returns node's own position and it is kept, so the branch
  // stays where it is. Example: in A,B,C,D, putting A after C gives 1 + 1 = 2, that is B,C,A,D.
  if (node != anchor) {
    ++place.position;
  }
  return place;
}

std::optional<Place> DropTarget(const Catalogue& catalogue, NodeHandle dragged, NodeHandle target,
                                DropPoint point) {
  if (point == DropPoint::kBelowAll) {
    // kBelowAll ignores the target and always appends at the visible root level.
    return Place::AtRoot(CatalogueTree::kVisible);
  }
  // Dropping onto the dragged node or any of its descendants would place the branch inside itself.
  if (!target.valid() || target == dragged || catalogue.IsAncestor(dragged, target)) {
    return std::nullopt;
  }
  if (point == DropPoint::kOnLabel) {
    return Place::Under(target);
  }
  return PlaceBefore(catalogue, dragged, target);
}

// --- Deleting ---

NodeHandle EntryAfterRemoval(const Catalogue& catalogue, NodeHandle node) {
  // The order is: next sibling, else the last pre-order entry of the previous sibling's branch,
  // else the parent. The parent is invalid at root level, which means none.
  const std::span<const NodeHandle> siblings = SiblingsOf(catalogue, node);
  const size_t position = catalogue.PlaceOf(node).position;
  if (position + 1 < siblings.size()) {
    return siblings[position + 1];
  }
  if (position > 0) {
    return LastOfBranch(catalogue, siblings[position - 1]);
  }
  return catalogue.Parent(node);
}

Status MoveToRecycleBin(Catalogue& catalogue, NodeHandle node) {
  // Contains is tested first because TreeOf requires a node in the catalogue. Hidden-tree and
  // recycle-bin nodes are refused.
  if (!catalogue.Contains(node) || catalogue.TreeOf(node) != CatalogueTree::kVisible) {
    return Status::InvalidArgument(std::string(kOnlyCatalogueEntriesDeleted));
  }
  return catalogue.MoveBranch(node, Place::AtRoot(CatalogueTree::kRecycleBin));
}

std::vector<NodeHandle> BranchRootsInOrder(const Catalogue& catalogue,
                                           std::span<const NodeHandle> entries) {
  std::vector<std::pair<size_t, NodeHandle>> indexed;
  std::unordered_set<uint32_t> chosen;
  for (NodeHandle node : entries) {
    // Unknown, non-visible and repeated handles are skipped, so each node counts once. IndexOf is
    // always set for a visible node, so the dereference holds.
    if (!catalogue.Contains(node) || catalogue.TreeOf(node) != CatalogueTree::kVisible ||
        !chosen.insert(node.value).second) {
      continue;
    }
    indexed.emplace_back(*catalogue.IndexOf(node), node);
  }
  // Sorting by entry index puts the entries in pre-order, that is catalogue order.
  std::sort(indexed.begin(), indexed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NodeHandle> roots;
  for (const auto& [index, node] : indexed) {
    bool inside = false;
    // An entry is dropped when any ancestor, at any depth, is also chosen. Example: with A and its
    // grandchild C chosen, only A is kept.
    for (NodeHandle up = catalogue.Parent(node); up.valid() && !inside; up = catalogue.Parent(up)) {
      inside = chosen.contains(up.value);
    }
    if (!inside) {
      roots.push_back(node);
    }
  }
  return roots;
}

// --- Sorting ---

int CompareEntryNames(std::string_view a, std::string_view b) {
  // Each call builds two keys. Ties in the keys, such as names differing only in case, compare as
  // 0.
  const std::string key_a = SortKey(a);
  const std::string key_b = SortKey(b);
  return key_a < key_b ? -1 : (key_b < key_a ? 1 : 0);
}

void SortCatalogue(Catalogue& catalogue, SortOrder order, NodeHandle root) {
  std::vector<NodeHandle> pending;
  // With a valid root, only the lists inside its branch are sorted; the list holding root itself
  // keeps its order.
  if (root.valid()) {
    pending.push_back(root);
  } else {
    SortList(catalogue, Place::AtRoot(CatalogueTree::kVisible),
             catalogue.RootNodes(CatalogueTree::kVisible), order);
    const auto sorted = catalogue.RootNodes(CatalogueTree::kVisible);
    pending.assign(sorted.begin(), sorted.end());
  }
  // Each sibling list is sorted on its own, so the stack order in which nodes are visited does not
  // change the result.
  while (!pending.empty()) {
    const NodeHandle node = pending.back();
    pending.pop_back();
    const auto children = catalogue.Children(node);
    if (children.empty()) {
      continue;
    }
    SortList(catalogue, Place::Under(node), children, order);
    const auto sorted = catalogue.Children(node);
    pending.insert(pending.end(), sorted.begin(), sorted.end());
  }
}

// --- Batch rename ---

int NumberOr1(std::string_view text) {
  // Blanks and one leading '+' are removed; from_chars itself accepts only a leading '-'. Example:
  // " +07 " gives 7, while "12a", "" and "+" give 1; "0" gives 0, not 1.
  text = TrimBlanks(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
  }
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Trailing characters, an empty text and values out of int range all give 1.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return 1;
  }
  return value;
}

std::string NumberedName(std::string_view prefix, int number, int digits) {
  std::string written = std::to_string(number);
  // Padding applies only to non-negative numbers, and longer numbers are never cut. Example: ("x",
  // 7, 3) gives "x007", ("x", 1234, 3) gives "x1234" and ("x", -5, 3) gives "x-5".
  if (number >= 0 && digits > 0 && written.size() < static_cast<size_t>(digits)) {
    written.insert(0, static_cast<size_t>(digits) - written.size(), '0');
  }
  return std::string(prefix) + written;
}

// --- Clearing stored data ---

void ClearStoredData(EntryRecord& record) {
  record.set_link_pos(0);
  record.set_link_length(0);
  record.set_content_length(0);
  record.set_content_location(0);
  record.set_content_form(ContentForm::kStored);
  record.set_plain_text_length(0);
  record.set_music_pos(0);
  record.set_music_length(0);
  record.set_music_kind(MusicKind::kNone);
  record.set_music_location_and_word_wrap(0);
  record.set_inherit_music(false);
  record.set_attachment_count(0);
  record.set_attachment_table_pos(0);
  record.set_attachment_location(0);
  record.set_summary_length(0);
  record.set_bookmark_mark(false);
  record.set_reading_password_mark(false);
  record.set_expand_on_open(false);
  record.set_use_web_template(false);
  // Going through SetHiddenMark also resets a display icon equal to kHiddenEntryImage.
  SetHiddenMark(record, HiddenMark::kShown);
  record.mutable_bytes()[41] = 0;  // reserved
  record.mutable_bytes()[65] = 0;  // reserved
  record.set_compression_state(CompressionState::kDocumentCompressed);
}

void SetHiddenMark(EntryRecord& record, HiddenMark mark) {
  record.set_hidden_mark(mark);
  // Only showing touches the icon; hiding changes just the mark.
  if (mark == HiddenMark::kShown && record.display_icon() == kHiddenEntryImage) {
    record.set_display_icon(0);
  }
}

bool HoldsData(const Catalogue& catalogue, NodeHandle node) {
  const EntryRecord& record = catalogue.record(node);
  // A content form other than kStored counts as data even when every length is 0, which is how a
  // link entry is detected.
  return record.content_length() != 0 || record.music_length() != 0 ||
         record.attachment_count() != 0 || record.summary_length() != 0 ||
         record.content_form() != ContentForm::kStored || catalogue.HasChildren(node);
}

std::vector<NodeHandle> EntriesWithoutData(const Catalogue& catalogue) {
  std::vector<NodeHandle> empty;
  // Only the visible tree is searched, in pre-order.
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    if (!HoldsData(catalogue, node)) {
      empty.push_back(node);
    }
  }
  return empty;
}

// --- Equal names ---

std::vector<IndexListItem> NameIndexList(const Catalogue& catalogue) {
  struct Keyed {
    std::string key;
    IndexListItem item;
  };
  std::vector<Keyed> keyed;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    // Only entries whose content length is above 0 enter the index list.
    if (catalogue.record(node).content_length() > 0) {
      keyed.push_back(Keyed{SortKey(catalogue.name(node)), {catalogue.name(node), node}});
    }
  }
  // Equal keys (names differing only in letter case) are ordered by their bytes, so
  // that equal names always stand together; a stable sort keeps catalogue order.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    return a.key != b.key ? a.key < b.key : a.item.name < b.item.name;
  });
  std::vector<IndexListItem> list;
  list.reserve(keyed.size());
  for (Keyed& entry : keyed) {
    list.push_back(std::move(entry.item));
  }
  return list;
}

std::optional<size_t> FindNextDuplicate(std::span<const IndexListItem> list, size_t from) {
  const auto search = [&list](size_t begin) -> std::optional<size_t> {
    // The result is the index of the second item of a pair. Names are compared by their exact
    // bytes, so names differing only in case are not duplicates here.
    for (size_t i = begin; i + 1 < list.size(); ++i) {
      if (list[i].name == list[i + 1].name) {
        return i + 1;
      }
    }
    return std::nullopt;
  };
  // When nothing is found from `from` on, the search wraps to the top. Example: names [a,b,b,c,c]
  // with from 4 find nothing before the end, so the wrap returns 2. A `from` past the end goes
  // straight to the wrap.
  if (std::optional<size_t> found = search(from)) {
    return found;
  }
  return search(0);
}

std::vector<NodeHandle> EntriesWithRepeatedNames(const Catalogue& catalogue) {
  const std::vector<IndexListItem> list = NameIndexList(catalogue);
  std::vector<NodeHandle> repeated;
  for (size_t i = 0; i + 1 < list.size(); ++i) {
    // The last item of a run has no equal next item, so it is never added and is the one kept.
    if (list[i].name == list[i + 1].name && !catalogue.HasChildren(list[i].node)) {
      repeated.push_back(list[i].node);
    }
  }
  // The collected entries are all childless, so none lies inside another's branch; this call only
  // puts them in catalogue order.
  return BranchRootsInOrder(catalogue, repeated);
}

// --- Jump and counts ---

NodeHandle EntryByNumber(const Catalogue& catalogue, std::string_view text) {
  text = TrimBlanks(text);
  size_t number = 0;
  // from_chars for size_t rejects any sign. Only the visible range is accepted, although
  // NodeAtIndex also covers hidden entries. Example: "3" gives the node at index 2.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || number == 0 ||
      number > catalogue.visible_count()) {
    return NodeHandle{};
  }
  return catalogue.NodeAtIndex(number - 1);
}

size_t DescendantCount(const Catalogue& catalogue, NodeHandle node) {
  size_t count = 0;
  // The stack starts from the children, so node itself is not counted; the visiting order does not
  // matter for a count.
  std::vector<NodeHandle> pending(catalogue.Children(node).begin(), catalogue.Children(node).end());
  while (!pending.empty()) {
    const NodeHandle next = pending.back();
    pending.pop_back();
    ++count;
    const auto children = catalogue.Children(next);
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return count;
}

std::vector<NodeHandle> BranchOf(const Catalogue& catalogue, NodeHandle node) {
  std::vector<NodeHandle> branch;
  std::vector<NodeHandle> pending = {node};
  while (!pending.empty()) {
    const NodeHandle next = pending.back();
    pending.pop_back();
    branch.push_back(next);
    const auto children = catalogue.Children(next);
    // Children are pushed in reverse so that the first child is popped first, which gives
    // pre-order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return branch;
}

std::string EntryCountsMessage(const Catalogue& catalogue, NodeHandle selected) {
  const bool known = selected.valid() && catalogue.Contains(selected);
  const size_t descendants = known ? DescendantCount(catalogue, selected) : 0;
  // The entry index equals the number of visible entries before the entry in catalogue order. An
  // unknown selection gives 0 descendants and index 0, and a recycle-bin node gets index 0 from
  // value_or.
  const size_t index = known ? catalogue.IndexOf(selected).value_or(0) : 0;
  return EntryCountsText(catalogue.visible_count(), descendants, index);
}

// --- Multi-selection ---

std::vector<NodeHandle> ShiftClickRange(const Catalogue& catalogue, NodeHandle from,
                                        NodeHandle to) {
  std::vector<NodeHandle> range;
  const std::optional<size_t> a = catalogue.IndexOf(from);
  const std::optional<size_t> b = catalogue.IndexOf(to);
  const size_t visible = catalogue.visible_count();
  // Both ends must be visible entries; a hidden-tree node has an index at or above the visible
  // count and gives an empty range.
  if (!a || !b || *a >= visible || *b >= visible) {
    return range;
  }
  // The range is inclusive and runs either way. Example: from index 5 to 2 covers 2, 3, 4 and 5.
  for (size_t index = std::min(*a, *b); index <= std::max(*a, *b); ++index) {
    const NodeHandle node = catalogue.NodeAtIndex(index);
    if (!catalogue.record(node).reading_password_mark()) {
      range.push_back(node);
    }
  }
  return range;
}

// --- Catalogue font and images ---

std::optional<EntryFont> EntryFontOf(const EntryRecord& record) {
  // A size of 0 means the entry uses the catalogue font of the settings, so colour and style are
  // not read.
  if (record.catalogue_font_size() == 0) {
    return std::nullopt;
  }
  return EntryFont{record.catalogue_font_size(), record.catalogue_font_colour(),
                   record.catalogue_font_style()};
}

void SetEntryFont(EntryRecord& record, const EntryFont& font) {
  record.set_catalogue_font_size(font.size);
  record.set_catalogue_font_colour(font.colour);
  record.set_catalogue_font_style(font.style);
}

NodeIcons NodeImages(const Catalogue& catalogue, NodeHandle node, bool selected_keeps_normal_image,
                     bool marked) {
  // Marking takes priority over the hidden mark and over the icon bytes.
  if (marked) {
    return NodeIcons{kMarkedEntryImage, kMarkedEntryImage};
  }
  const EntryRecord& record = catalogue.record(node);
  const NodeIconInputs inputs{record.display_icon(), record.selected_icon(), record.document_kind(),
                              catalogue.HasChildren(node), selected_keeps_normal_image};
  // Any mark other than kShown shows the hidden image. The selected image stays hidden only when
  // the selected node keeps its normal image; otherwise it comes from the icon bytes.
  if (record.hidden_mark() != HiddenMark::kShown) {
    return NodeIcons{kHiddenEntryImage,
                     selected_keeps_normal_image ? kHiddenEntryImage : SelectedImage(inputs)};
  }
  return ChooseNodeIcons(inputs);
}

}  // namespace mz
