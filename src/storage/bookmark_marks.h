// Writing the bookmark marks back into a saved book.
//
// When only the bookmarks of a book changed, the book is not saved anew: the marks
// (entry record byte 12) go into a copy of the file, the file checksum is recomputed,
// and the copy replaces the book (ReplacingFile). Not in place: the marks and the
// checksum lie apart, and a book whose marks were written but whose checksum was not (a
// crash, a full disk) would be refused as damaged when it is next opened, losing the
// whole book for a bookmark.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "base/status.h"

namespace mz {

// Writes one mark per entry, in catalogue order, into the entry table of the book
// starting at `start` of `book_file`; the header and every section stay as they are.
// Refused (Damaged) when the book does not check out or its entry count differs from
// marks.size(); refused (Refused) when the file is read-only.
Status WriteBookmarkMarks(const std::filesystem::path& book_file, uint64_t start,
                          std::span<const uint8_t> marks);

}  // namespace mz
