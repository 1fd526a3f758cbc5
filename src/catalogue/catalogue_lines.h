// The catalogue as the book file holds it: lines in pre-order (depth, name, record).
//
// The reader gives a book's entries as lines and the writer takes them the same way;
// these functions turn lines into the catalogue tree and the tree back into the
// writer's entries.
#pragma once

#include <vector>

#include "catalogue/catalogue.h"
#include "storage/book_data.h"
#include "storage/book_writer.h"

namespace mz {

// The visible catalogue of a book from its lines. A line deeper than one level below
// the line before it is placed one level below it.
Catalogue CatalogueFromLines(std::vector<CatalogueLine> lines);

// The visible catalogue in pre-order as the writer takes it. The pointers stay valid
// until the catalogue's structure changes.
std::vector<WriterEntry> WriterEntriesOf(Catalogue& catalogue);

// The records of the entries waiting in the recycle bin.
std::vector<EntryRecord*> RecycledRecordsOf(Catalogue& catalogue);

// Browse mode: moves the branch of the last visible entry (in catalogue order) whose
// hidden mark is set to the end of the hidden-entries tree. Returns whether one moved.
bool MoveLastHiddenBranch(Catalogue& catalogue);

}  // namespace mz
