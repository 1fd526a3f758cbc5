// An EPUB book (EPUB 3 or 2) as a new branch of the open book.
//
// The branch's top entry carries the book's title (no document); below it each entry
// of the book's contents becomes an entry with the same caption and nesting, holding
// its XHTML document as a web page whose pictures and stylesheets lie in the page's
// files folder. The first entry that leads to a document takes it; later entries that
// lead into the same document, and entries that lead nowhere, are entries without a
// document. Links between the book's documents become in-book links by caption.
//
// The EPUB is unpacked into the working folder through the checks of epub_archive.h
// (unsafe names and ZIP bombs refuse the whole book before anything is made) and the
// unpacked files are removed afterwards. Entries are made through the import's
// per-file step, so the entry limit and the stores' rules hold as for any import.
#pragma once

#include <filesystem>
#include <vector>

#include "app/workbench.h"
#include "base/status.h"
#include "catalogue/catalogue_commands.h"
#include "platform/progress.h"

namespace mz {

// Makes the branch at `position` relative to `reference` (invalid: the end of the root
// level). The new entries in order, the top entry first; a failure leaves the entries
// made before it (each complete). Failures have not been shown.
Result<std::vector<NodeHandle>> ImportEpub(Workbench& workbench, const std::filesystem::path& epub,
                                           AddPosition position, NodeHandle reference,
                                           Progress& progress);

// Whether `file` is named as an EPUB book (".epub", any letter case).
bool IsEpubFile(const std::filesystem::path& file);

}  // namespace mz
