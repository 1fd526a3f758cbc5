/*
 * Keeps a book's navigation state as node handles: bookmarks, home, current, the history ring, the
 * multi-selection with its anchor, search results and page bookmarks. Catalogue indices are looked
 * up only when needed, through IndexOf, and handles with no index are skipped. After the catalogue
 * changes, DropMissing clears or removes every handle no longer in the visible or hidden tree, and
 * entries in the recycle bin count as gone. LoadFromBook and StoreHomeEntry convert between
 * handles and the index stored in the book's settings.
 */
#include "app/entry_marks.h"

#include <algorithm>

#include "catalogue/catalogue_commands.h"

namespace mz {
namespace {

// Whether the entry is in the visible catalogue or the hidden-entries tree. Asks the
// trees, not the indices, so that it costs no rebuild of the pre-order after a change.
bool InCatalogue(const Catalogue& catalogue, NodeHandle node) {
  // Entries moved to the recycle bin are still contained in the catalogue but count as gone.
  return node.valid() && catalogue.Contains(node) &&
         catalogue.TreeOf(node) != CatalogueTree::kRecycleBin;
}

NodeHandle KeptOrNone(const Catalogue& catalogue, NodeHandle node) {
  return InCatalogue(catalogue, node) ? node : NodeHandle{};
}

}  // namespace

void HistoryRing::Record(NodeHandle node) {
  // The position wraps to slot 0 after the last slot, overwriting the oldest step. high_water
  // remembers the highest slot ever written.
  position = (position + 1) % static_cast<int>(kSlots);
  high_water = std::max(high_water, position);
  entries[static_cast<size_t>(position)] = node;
}

std::optional<HistoryRing::Step> HistoryRing::PeekBack() const {
  // Back from slot 0 continues at the newest slot ever written.
  const int from = position == 0 && high_water > 0 ? high_water + 1 : position;
  if (from <= 0) {
    return std::nullopt;
  }
  return Step{from - 1, entries[static_cast<size_t>(from - 1)]};
}

std::optional<HistoryRing::Step> HistoryRing::PeekForward() const {
  // Forward from the newest slot continues at slot 0.
  const int from = high_water > 0 && position == high_water ? -1 : position;
  if (from >= high_water) {
    return std::nullopt;
  }
  return Step{from + 1, entries[static_cast<size_t>(from + 1)]};
}

// Resets every mark, including the history ring and the multi-selection.
void EntryMarks::Clear() {
  *this = EntryMarks();
}

void EntryMarks::LoadFromBook(const Catalogue& catalogue, const BookSettingsRecord& settings) {
  Clear();
  // Bookmarks are rebuilt from the records' flags in catalogue order.
  for (size_t index = 0; index < catalogue.entry_count(); ++index) {
    if (catalogue.RecordAtIndex(index)->bookmark_mark()) {
      bookmarks_.push_back(catalogue.NodeAtIndex(index));
    }
  }
  home_ = catalogue.NodeAtIndex(settings.home_entry_index());
  // Loading always starts at the first entry.
  current_ = catalogue.NodeAtIndex(0);
}

void EntryMarks::StoreHomeEntry(const Catalogue& catalogue, BookSettingsRecord& settings) const {
  const std::optional<size_t> index = IndexOf(catalogue, home_);
  // A home entry that is missing or gone is stored as index 0.
  settings.set_home_entry_index(static_cast<uint32_t>(index.value_or(0)));
}

std::optional<size_t> EntryMarks::IndexOf(const Catalogue& catalogue, NodeHandle node) {
  if (!node.valid() || !catalogue.Contains(node)) {
    return std::nullopt;
  }
  return catalogue.IndexOf(node);
}

std::vector<size_t> EntryMarks::IndicesOf(const Catalogue& catalogue,
                                          std::span<const NodeHandle> nodes) {
  std::vector<size_t> indices;
  indices.reserve(nodes.size());
  // Nodes without an index are skipped, so the result can be shorter than `nodes` and positions
  // need not line up.
  for (NodeHandle node : nodes) {
    if (std::optional<size_t> index = IndexOf(catalogue, node)) {
      indices.push_back(*index);
    }
  }
  return indices;
}

std::vector<NodeHandle> EntryMarks::MarkedInCatalogueOrder(const Catalogue& catalogue) const {
  std::vector<std::pair<size_t, NodeHandle>> indexed;
  // marked_ is in marking order. Nodes that have left the catalogue are dropped, and the rest are
  // sorted by their current index.
  for (NodeHandle node : marked_) {
    if (std::optional<size_t> index = IndexOf(catalogue, node)) {
      indexed.emplace_back(*index, node);
    }
  }
  std::sort(indexed.begin(), indexed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<NodeHandle> ordered;
  ordered.reserve(indexed.size());
  for (const auto& item : indexed) {
    ordered.push_back(item.second);
  }
  return ordered;
}

void EntryMarks::Mark(NodeHandle node) {
  // marked_set_ rejects a node marked twice, while marked_ keeps the order of first marking.
  if (node.valid() && marked_set_.insert(node.value).second) {
    marked_.push_back(node);
  }
}

void EntryMarks::ClearMultiSelection() {
  marked_.clear();
  marked_set_.clear();
  anchor_ = NodeHandle{};
}

void EntryMarks::DropMissing(const Catalogue& catalogue) {
  current_ = KeptOrNone(catalogue, current_);
  home_ = KeptOrNone(catalogue, home_);
  browse_window_entry_ = KeptOrNone(catalogue, browse_window_entry_);
  anchor_ = KeptOrNone(catalogue, anchor_);
  // History slots are cleared rather than removed, so the ring keeps its positions and high water
  // mark.
  for (NodeHandle& slot : history_.entries) {
    slot = KeptOrNone(catalogue, slot);
  }
  const auto gone = [&catalogue](NodeHandle node) { return !InCatalogue(catalogue, node); };
  std::erase_if(bookmarks_, gone);
  std::erase_if(search_results_, gone);
  std::erase_if(page_bookmarks_,
                [&gone](const PageBookmark& bookmark) { return gone(bookmark.entry); });
  std::erase_if(marked_, gone);
  // The set is rebuilt from the survivors so that it matches marked_ again.
  marked_set_.clear();
  for (NodeHandle node : marked_) {
    marked_set_.insert(node.value);
  }
  if (marked_.empty()) {
    anchor_ = NodeHandle{};
  }
}

void EntryMarks::NoteRestored(const Catalogue& catalogue, NodeHandle node) {
  // After a branch is restored, its flagged entries that are not bookmarked yet are appended at
  // the end, not in catalogue order.
  for (NodeHandle entry : BranchOf(catalogue, node)) {
    if (catalogue.record(entry).bookmark_mark() &&
        std::find(bookmarks_.begin(), bookmarks_.end(), entry) == bookmarks_.end()) {
      bookmarks_.push_back(entry);
    }
  }
}

void EntryMarks::DropUnmarkedBookmarks(const Catalogue& catalogue) {
  // This also drops bookmarks whose record flag has since been cleared.
  std::erase_if(bookmarks_, [&catalogue](NodeHandle node) {
    return !InCatalogue(catalogue, node) || !catalogue.record(node).bookmark_mark();
  });
}

}  // namespace mz
