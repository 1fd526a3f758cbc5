/*
 * Picks the entries a target publishes out of the visible catalogue's preorder list and marks
 * which are guarded. PublishedEntries narrows the list to one branch's contiguous run, leaves out
 * hidden entries together with everything below them, and sets `guarded` through EntryIsGuarded.
 * NoteGuarded and ProgressText then format report and progress texts from the resulting entries.
 */
#include "publish/published_entries.h"

#include "base/gbk.h"
#include "storage/password_block.h"

namespace mz {

bool EntryIsGuarded(const Catalogue& catalogue, const BookHeader& header, NodeHandle node) {
  const EntryRecord& record = catalogue.record(node);
  if (EntryHasOwnPassword(record)) {
    return true;
  }
  if (EntryUnderAncestorPassword(record)) {
    // Walks up through every ancestor, not just the parent, and stops at the first that has its
    // own password.
    for (NodeHandle up = catalogue.Parent(node); up.valid(); up = catalogue.Parent(up)) {
      if (EntryHasOwnPassword(catalogue.record(up))) {
        return true;
      }
    }
  }
  // The reading-password mark counts only when the header's password block is not empty, so a
  // marked entry in a book with an empty block is not guarded.
  return record.reading_password_mark() &&
         InspectPasswordBlock(header.reading_password_block()) != PasswordBlockState::kEmpty;
}

std::vector<PublishedEntry> PublishedEntries(const PublishSource& source,
                                             const PublishOptions& options) {
  const Catalogue& catalogue = source.catalogue;
  std::span<const NodeHandle> order = catalogue.Preorder(CatalogueTree::kVisible);
  size_t begin = 0;
  size_t end = order.size();
  size_t base_depth = 0;
  if (options.branch.valid()) {
    if (!catalogue.Contains(options.branch) ||
        catalogue.TreeOf(options.branch) != CatalogueTree::kVisible) {
      return {};
    }
    // In preorder a branch's descendants follow it directly and are deeper than it, so the scan
    // stops at the first entry no deeper than the branch. E.g. depths 1,2,3,2,1 with the branch at
    // 0 give end 4.
    begin = *catalogue.IndexOf(options.branch);
    base_depth = catalogue.Depth(options.branch);
    end = begin + 1;
    while (end < order.size() && catalogue.Depth(order[end]) > base_depth) {
      ++end;
    }
  }
  std::vector<PublishedEntry> entries;
  entries.reserve(end - begin);
  size_t skip_below = SIZE_MAX;  // depth of a hidden entry whose branch is left out
  for (size_t i = begin; i < end; ++i) {
    const NodeHandle node = order[i];
    const size_t depth = catalogue.Depth(node);
    // An entry no deeper than the hidden one is a sibling or above, so skipping ends. E.g. a
    // hidden entry at depth 2 skips the depth-3 entries after it; the next depth-2 entry is looked
    // at again and may start a new skip.
    if (depth <= skip_below) {
      skip_below = SIZE_MAX;
    }
    if (skip_below != SIZE_MAX) {
      continue;
    }
    const EntryRecord& record = catalogue.record(node);
    if (!options.include_hidden && record.hidden_mark() != HiddenMark::kShown) {
      skip_below = depth;
      continue;
    }
    PublishedEntry entry;
    entry.node = node;
    entry.index = i;
    // The branch itself gets depth 0; for the whole book base_depth stays 0 and depths are the
    // catalogue's own.
    entry.depth = depth - base_depth;
    entry.caption = gbk::ToUtf8Lossy(catalogue.name(node));
    entry.record = &record;
    entry.guarded =
        !options.include_protected && EntryIsGuarded(catalogue, source.blocks.header, node);
    entries.push_back(std::move(entry));
  }
  return entries;
}

void NoteGuarded(const PublishedEntry& entry, PublishReport& report) {
  report.skipped.push_back({entry.node, std::string(kGuardedReason)});
}

std::string ProgressText(const PublishedEntry& entry) {
  return std::to_string(entry.index) + ":" + entry.caption;
}

}  // namespace mz
