// Tidying many rich-text entries at once: the batch form of the tidy-up, for all rich-text
// entries of a book or those below one entry.
#pragma once

#include <cstddef>
#include <vector>

#include "base/status.h"
#include "catalogue/catalogue.h"
#include "platform/progress.h"

namespace mz {

class Workbench;

// The rich-text entries (stored, not links) of the visible catalogue in catalogue order:
// all of them, or, with a valid `below`, the descendants of `below` (not itself).
std::vector<NodeHandle> RichTextEntries(const Catalogue& catalogue, NodeHandle below = {});

// Tidies each entry's document (TidyDocument) and stores it through the workbench,
// reporting progress. Nothing happens in a read-only book. Stops at the first entry that
// cannot be read or stored; the entries before it stay tidied. Returns how many were
// tidied.
Result<size_t> TidyEntries(Workbench& workbench, const std::vector<NodeHandle>& entries,
                           Progress& progress);

}  // namespace mz
