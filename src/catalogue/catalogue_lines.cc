/*
 * Converts between the line form of a book's catalogue and the catalogue tree. CatalogueFromLines
 * rebuilds the visible tree by keeping a stack of open ancestors. WriterEntriesOf and
 * RecycledRecordsOf walk a tree in pre-order and hand out pointers into the catalogue's names and
 * records. MoveLastHiddenBranch scans the visible pre-order backwards for a marked entry.
 */
#include "catalogue/catalogue_lines.h"

namespace mz {

Catalogue CatalogueFromLines(std::vector<CatalogueLine> lines) {
  Catalogue catalogue;
  // The open ancestors of the next line: parents[d] is the last node at depth d.
  std::vector<NodeHandle> parents;
  for (CatalogueLine& line : lines) {
    // Clamping to parents.size() is what lifts an over-deep line: after a depth-1 line parents
    // holds two handles, so a following line of depth 5 gets depth 2 and becomes a child of that
    // line.
    const size_t depth = std::min<size_t>(line.depth, parents.size());
    parents.resize(depth);
    const Place place =
        depth == 0 ? Place::AtRoot(CatalogueTree::kVisible) : Place::Under(parents.back());
    Result<NodeHandle> node = catalogue.Insert(place, std::move(line.name), line.record);
    // Appending under an existing node cannot fail.
    parents.push_back(*node);
  }
  return catalogue;
}

std::vector<WriterEntry> WriterEntriesOf(Catalogue& catalogue) {
  std::vector<WriterEntry> entries;
  const auto order = catalogue.Preorder(CatalogueTree::kVisible);
  entries.reserve(order.size());
  for (NodeHandle node : order) {
    entries.push_back(WriterEntry{static_cast<uint32_t>(catalogue.Depth(node)),
                                  &catalogue.name(node), &catalogue.mutable_record(node)});
  }
  return entries;
}

std::vector<EntryRecord*> RecycledRecordsOf(Catalogue& catalogue) {
  std::vector<EntryRecord*> records;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kRecycleBin)) {
    records.push_back(&catalogue.mutable_record(node));
  }
  return records;
}

bool MoveLastHiddenBranch(Catalogue& catalogue) {
  const auto order = catalogue.Preorder(CatalogueTree::kVisible);
  // Walking backwards finds the last marked entry in pre-order first, and only that one branch is
  // moved per call.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (catalogue.record(*it).hidden_mark() != HiddenMark::kShown) {
      return catalogue.MoveBranch(*it, Place::AtRoot(CatalogueTree::kHidden)).ok();
    }
  }
  return false;
}

}  // namespace mz
