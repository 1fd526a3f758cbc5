// Entry bookmarks: the bookmark mark of an entry record (kept in the book) and the list
// of marked entries in the workbench's marks, changed together.
//
// A change is noted with Workbench::MarkBookmarksChanged: a saved book without other
// changes gets its marks written into its file when it is closed (or by
// KeepBookmarkChanges), so that a reader of a read-only or browse-mode book keeps
// bookmarks too.
#pragma once

#include "app/workbench.h"

namespace mz {

// Marks `node` and lists it last; false (nothing changed) when it was marked already or
// is not an entry of the catalogue.
bool AddEntryBookmark(Workbench& workbench, NodeHandle node);

// Clears the mark of `node` and takes it off the list; false when it had none.
bool RemoveEntryBookmark(Workbench& workbench, NodeHandle node);

}  // namespace mz
