#include "storage/branch_writer.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/same_file.h"
#include "storage/node_text.h"
#include "storage/password_block.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The entry whose password guards entry `index`: itself when it has one, else, when it
// is under its ancestors' password, the nearest ancestor with one; npos when none.
size_t GuardOf(const std::vector<WriterEntry>& entries, size_t index) {
  const EntryRecord& record = *entries[index].record;
  if (EntryHasOwnPassword(record)) {
    return index;
  }
  if (!EntryUnderAncestorPassword(record)) {
    return std::string::npos;
  }
  uint32_t depth = entries[index].depth;
  for (size_t i = index; i-- > 0 && depth > 0;) {
    if (entries[i].depth >= depth) {
      continue;
    }
    depth = entries[i].depth;  // the next ancestor up
    if (EntryHasOwnPassword(*entries[i].record)) {
      return i;
    }
  }
  return std::string::npos;
}

// Gives `record` the password of `guard` as its own.
void TakeOverPassword(EntryRecord& record, const EntryRecord& guard) {
  const auto from = guard.reading_password_block();
  std::copy(from.begin(), from.end(), record.mutable_reading_password_block().begin());
  SetEntryUnderAncestorPassword(record, false);
}

}  // namespace

size_t BranchEnd(const std::vector<WriterEntry>& entries, size_t first) {
  size_t end = first + 1;
  while (end < entries.size() && entries[end].depth > entries[first].depth) {
    ++end;
  }
  return end;
}

Result<WrittenBook> WriteBranch(const WriteRequest& book, size_t first) {
  if (first >= book.entries.size()) {
    return Status::InvalidArgument("没有第" + std::to_string(first + 1) + "个目录");
  }
  if (!book.sources.book_file.empty() && SameFile(book.target, book.sources.book_file)) {
    return Status::Refused(std::string(kBranchOverOwnBookMessage));
  }
  const size_t end = BranchEnd(book.entries, first);
  const uint32_t root_depth = book.entries[first].depth;

  WriteRequest branch = book;
  branch.records_save = false;
  branch.recycled.clear();
  branch.blocks.header.set_big_file_mode(false);
  branch.entries.clear();
  // Stable addresses for the copies the writer points at.
  std::deque<EntryRecord> records;
  std::deque<std::string> names;
  for (size_t i = first; i < end; ++i) {
    const WriterEntry& entry = book.entries[i];
    records.push_back(*entry.record);
    std::string name = NormaliseNodeText(*entry.name);
    if (name.empty()) {
      name = "\xC4\xBF\xC2\xBC" + std::to_string(book.entries.size());  // "目录" in GBK
    }
    names.push_back(std::move(name));
    branch.entries.push_back({entry.depth - root_depth, &names.back(), &records.back()});
    // Guarded in the book but by nothing in the branch: the guard lies outside. Taken
    // over by the highest such entry only, so that the ones below stay under it.
    const size_t guard = GuardOf(book.entries, i);
    if (guard != std::string::npos && GuardOf(branch.entries, i - first) == std::string::npos) {
      TakeOverPassword(records.back(), *book.entries[guard].record);
    }
  }
  return WriteBook(branch);
}

}  // namespace mz
