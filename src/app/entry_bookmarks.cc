/*
 * Keeps an entry record's bookmark flag and the workbench's bookmark list in step. Both functions
 * first check, through EntryMarks::IndexOf, that the node is an entry, and check the flag's
 * current state before changing anything. They report each change through MarkBookmarksChanged.
 */
#include "app/entry_bookmarks.h"

#include <algorithm>

namespace mz {

bool AddEntryBookmark(Workbench& workbench, NodeHandle node) {
  Catalogue& catalogue = workbench.catalogue();
  if (!EntryMarks::IndexOf(catalogue, node) || catalogue.record(node).bookmark_mark()) {
    return false;
  }
  catalogue.mutable_record(node).set_bookmark_mark(true);
  std::vector<NodeHandle>& list = workbench.marks().bookmarks();
  // The list is checked as well, so a node listed without its flag is not listed twice.
  if (std::find(list.begin(), list.end(), node) == list.end()) {
    list.push_back(node);
  }
  workbench.MarkBookmarksChanged();
  return true;
}

bool RemoveEntryBookmark(Workbench& workbench, NodeHandle node) {
  Catalogue& catalogue = workbench.catalogue();
  if (!EntryMarks::IndexOf(catalogue, node) || !catalogue.record(node).bookmark_mark()) {
    return false;
  }
  catalogue.mutable_record(node).set_bookmark_mark(false);
  // std::erase drops every occurrence of the node, not only the first.
  std::erase(workbench.marks().bookmarks(), node);
  workbench.MarkBookmarksChanged();
  return true;
}

}  // namespace mz
