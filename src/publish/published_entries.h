// The entries a target publishes, in catalogue order, and which of them are guarded.
//
// Every target walks the same list: the whole visible catalogue or one branch of it,
// with depths counted from the branch's level, entries hidden in browse mode left out
// with their branches unless asked for. A guarded entry stays in the list (its place in
// a contents tree stays) but its document is not written unless the options say so.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "publish/publisher.h"
#include "storage/book_header.h"

namespace mz {

// What a guarded entry's page, line or topic says instead of its document.
inline constexpr std::string_view kGuardedEntryText = "该目录受密码保护，未导出内容。";
inline constexpr std::string_view kGuardedReason = "受密码保护";

struct PublishedEntry {
  NodeHandle node;
  size_t index = 0;     // the entry index in the book
  size_t depth = 0;     // 0 at the level of the branch (or the root level)
  std::string caption;  // UTF-8, as stored
  const EntryRecord* record = nullptr;
  bool guarded = false;  // true: write what kGuardedEntryText says, not the document
};

// Whether the entry is kept from readers: it has an entry password or lies under an
// entry whose password covers it, or the book has a reading password and the entry is
// marked for it.
bool EntryIsGuarded(const Catalogue& catalogue, const BookHeader& header, NodeHandle node);

// The entries of options.branch (or of the whole visible catalogue) in catalogue order.
// An invalid branch handle that is not the default, or a branch not in the visible
// catalogue, gives an empty list. `guarded` is set only when !options.include_protected.
std::vector<PublishedEntry> PublishedEntries(const PublishSource& source,
                                             const PublishOptions& options);

// The report line of a guarded entry.
void NoteGuarded(const PublishedEntry& entry, PublishReport& report);

// "number:caption", the progress text of one entry.
std::string ProgressText(const PublishedEntry& entry);

}  // namespace mz
