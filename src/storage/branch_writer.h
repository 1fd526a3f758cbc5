// The branch writer: one entry with all its sub-entries written as a complete book.
//
// A branch is an entry and the entries that follow it in pre-order while they lie
// deeper than it. The branch book is written by the book writer (book_writer.h) from
// the whole book's request: only the branch's records, its catalogue text (the branch
// root at depth 0) and its data in every section; the book-level blocks (header fields,
// the three book passwords, settings record, annotations, pictures, text format block,
// packs) as for the whole book. Documents, link data, music, summaries and attachments
// are copied as stored bytes, so they read back byte for byte.
//
// Entry passwords keep guarding what they guarded: an entry of the branch that is under
// the password of an ancestor outside the branch gets a copy of that ancestor's
// password block as its own, since the ancestor is not in the branch book.
//
// A branch book is always an ordinary book: its big-file flag is 0. Writing it leaves
// the working backup and the save log alone (they describe the book's own last save)
// and never changes the whole book's records: the branch's records are copies.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/status.h"
#include "storage/book_writer.h"

namespace mz {

// The refusal of a branch written over the book's own file.
inline constexpr std::string_view kBranchOverOwnBookMessage = "请输入不同的文件名!";

// The entries of the branch at `first` in `entries` (the visible catalogue in
// pre-order): [first, end) of the returned end.
size_t BranchEnd(const std::vector<WriterEntry>& entries, size_t first);

// Writes the branch whose root is entry `first` of `book.entries` (the whole book's
// request, as for a save) to book.target in book.mode. Entry names are normalised; an
// empty one becomes "目录" + the whole catalogue's entry count. Refused (InvalidArgument)
// when `first` is no entry, and (Refused, kBranchOverOwnBookMessage) when the target is
// the book's own file; otherwise the book writer's results and failures.
Result<WrittenBook> WriteBranch(const WriteRequest& book, size_t first);

}  // namespace mz
