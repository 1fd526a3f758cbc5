// EntryMarks: everything the program keeps pointing at entries of the open book.
//
// The current entry, the history ring, the entry bookmarks, the page bookmarks, the
// home entry, the search results, the multi-selection and the entry of the browse
// window are held by NodeHandle, not by entry index. A handle names the same entry
// whatever is inserted, moved or sorted around it, so none of these can come to name
// another entry (and an edit can never be stored into the wrong one). Indices are
// derived from the catalogue when they are needed: to show a number, or to write a
// list that is stored by index.
//
// Entries deleted into the recycle bin or removed for good drop out: DropMissing
// forgets them everywhere (a history slot keeps its place but names no entry). An
// entry that comes back from the bin is listed again among the bookmarks when its
// bookmark mark is set (NoteRestored).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <unordered_set>
#include <vector>

#include "catalogue/catalogue.h"
#include "storage/book_settings_record.h"

namespace mz {

// A bookmark at a place inside an entry's document: the caret position of rich text
// (decimal), the selected text of a web page, or empty.
struct PageBookmark {
  NodeHandle entry;
  std::string place;
};

// The history of shown entries: 51 slots, a position and the highest position ever
// written. A slot never written, or whose entry was deleted, names no entry.
//
// Recording moves the position one slot on (wrapping from the last slot to slot 0) and
// writes the entry there, so the first entry recorded lands in slot 1. Back and forward
// walk the slots written so far and wrap around them: back from slot 0 continues at the
// newest slot, forward from the newest slot continues at slot 0. Stepping is done in
// two moves, so that a caller who cannot show the entry after all (the user cancels
// leaving an edited document) leaves the ring where it was: PeekBack/PeekForward say
// where a step would go, MoveTo takes it.
struct HistoryRing {
  static constexpr size_t kSlots = 51;
  std::array<NodeHandle, kSlots> entries{};
  int position = 0;
  int high_water = 0;

  // Where a step lands: the slot's position and its entry (possibly none).
  struct Step {
    int position = 0;
    NodeHandle entry;
  };

  // Records `node` as the newest entry shown.
  void Record(NodeHandle node);
  // The step back or forward; none when there is nowhere to go (nothing recorded yet).
  std::optional<Step> PeekBack() const;
  std::optional<Step> PeekForward() const;
  // Takes a step returned by PeekBack or PeekForward.
  void MoveTo(const Step& step) { position = step.position; }
};

class EntryMarks {
 public:
  // Forgets everything (a new book, or before another book is opened).
  void Clear();

  // The marks a loaded book brings: the entry bookmarks (entries whose bookmark mark is
  // set, in catalogue order), the home entry from the book settings, and the first
  // entry as the current one.
  void LoadFromBook(const Catalogue& catalogue, const BookSettingsRecord& settings);

  // Writes the home entry's present index into the book settings (0 when the home
  // entry is gone); called before the settings are saved.
  void StoreHomeEntry(const Catalogue& catalogue, BookSettingsRecord& settings) const;

  // The entry index of a node: none for an invalid handle, a removed entry or one in
  // the recycle bin.
  static std::optional<size_t> IndexOf(const Catalogue& catalogue, NodeHandle node);
  // The indices of entries that have one, in the given order.
  static std::vector<size_t> IndicesOf(const Catalogue& catalogue,
                                       std::span<const NodeHandle> nodes);

  // The entry whose document is shown.
  NodeHandle current() const { return current_; }
  void set_current(NodeHandle node) { current_ = node; }
  std::optional<size_t> current_index(const Catalogue& catalogue) const {
    return IndexOf(catalogue, current_);
  }

  NodeHandle home() const { return home_; }
  void set_home(NodeHandle node) { home_ = node; }
  NodeHandle browse_window_entry() const { return browse_window_entry_; }
  void set_browse_window_entry(NodeHandle node) { browse_window_entry_ = node; }

  HistoryRing& history() { return history_; }
  const HistoryRing& history() const { return history_; }
  std::vector<NodeHandle>& bookmarks() { return bookmarks_; }
  const std::vector<NodeHandle>& bookmarks() const { return bookmarks_; }
  std::vector<PageBookmark>& page_bookmarks() { return page_bookmarks_; }
  const std::vector<PageBookmark>& page_bookmarks() const { return page_bookmarks_; }
  std::vector<NodeHandle>& search_results() { return search_results_; }
  const std::vector<NodeHandle>& search_results() const { return search_results_; }

  // --- Multi-selection ---

  bool multi_selection_active() const { return !marked_.empty(); }
  bool IsMarked(NodeHandle node) const { return marked_set_.contains(node.value); }
  // The marked entries in the order they were marked.
  const std::vector<NodeHandle>& marked() const { return marked_; }
  // The marked entries that are in the catalogue, in catalogue order.
  std::vector<NodeHandle> MarkedInCatalogueOrder(const Catalogue& catalogue) const;
  NodeHandle anchor() const { return anchor_; }
  void Mark(NodeHandle node);
  void set_anchor(NodeHandle node) { anchor_ = node; }
  void ClearMultiSelection();

  // --- Keeping the marks right ---

  // Forgets every entry that is no longer in the visible catalogue or the hidden-entries
  // tree: the current, home and browse-window entries become invalid, the lists lose
  // them, history slots keep their place and name no entry.
  void DropMissing(const Catalogue& catalogue);
  // After the branch of `node` came back from the recycle bin: its entries whose
  // bookmark mark is set are listed among the bookmarks again.
  void NoteRestored(const Catalogue& catalogue, NodeHandle node);
  // Removes entries from the bookmark list whose bookmark mark is no longer set.
  void DropUnmarkedBookmarks(const Catalogue& catalogue);

 private:
  NodeHandle current_;
  NodeHandle home_;
  NodeHandle browse_window_entry_;
  HistoryRing history_;
  std::vector<NodeHandle> bookmarks_;
  std::vector<PageBookmark> page_bookmarks_;
  std::vector<NodeHandle> search_results_;
  std::vector<NodeHandle> marked_;
  std::unordered_set<uint32_t> marked_set_;
  NodeHandle anchor_;
};

}  // namespace mz
