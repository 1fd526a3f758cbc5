// Catalogue: the trees of entries that make up an open book.
//
// A Catalogue holds three trees of the same node type: the visible catalogue (the book
// as the user sees it), the hidden-entries tree (entries hidden in browse mode) and the
// recycle bin (deleted entries waiting to be restored or emptied). Every node holds
// the entry's name (GBK) and its EntryRecord by value, so a node and its record always
// travel together on insert, remove and move.
//
// Entries are addressed in two ways:
//  - by NodeHandle: an id given to a node when it enters the catalogue and kept while it
//    stays there (also when it moves between trees); ids are never reused within one
//    Catalogue, so a handle of a removed node stays invalid for good.
//  - by entry index: the 0-based position of the node in a pre-order walk of the
//    visible catalogue. An index at or above the visible count addresses the
//    hidden-entries tree at (index - visible count). Recycle-bin nodes have no index.
//    Indices change whenever the structure changes.
//
// Cost: handle -> node is a table lookup. Each tree keeps its pre-order as a vector
// with each node's position and depth; a structural change only marks the affected
// trees stale, and the next index query rebuilds a stale tree's order in O(n). So a
// run of index lookups between changes costs O(1) each.
//
// Not safe for concurrent use: even const queries may rebuild the cached order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/status.h"
#include "storage/entry_record.h"

namespace mz {

// Stable id of a catalogue node; the default value names no node.
struct NodeHandle {
  uint32_t value = 0;

  constexpr bool valid() const { return value != 0; }
  friend constexpr bool operator==(NodeHandle, NodeHandle) = default;
};

enum class CatalogueTree : uint8_t {
  kVisible = 0,
  kHidden = 1,
  kRecycleBin = 2,
};

// A branch held outside a catalogue: a node's name and record and, in order, the
// branches of its children. This is what goes into and comes out of a catalogue.
struct Branch {
  std::string name;
  EntryRecord record;
  std::vector<Branch> children;

  // Number of nodes in the branch, its root included.
  size_t NodeCount() const;
};

// Where a branch goes: at child position `position` of `parent`, or, when parent is
// not valid, at position `position` of the root level of `tree`. The tree of a place
// with a parent is the parent's tree; `tree` is then not used.
struct Place {
  static constexpr size_t kAtEnd = SIZE_MAX;

  CatalogueTree tree = CatalogueTree::kVisible;
  NodeHandle parent;
  size_t position = kAtEnd;

  static Place AtRoot(CatalogueTree tree, size_t position = kAtEnd) {
    return Place{tree, NodeHandle{}, position};
  }
  static Place Under(NodeHandle parent, size_t position = kAtEnd) {
    return Place{CatalogueTree::kVisible, parent, position};
  }
};

class Catalogue {
 public:
  Catalogue();
  ~Catalogue();
  Catalogue(Catalogue&&) noexcept;
  Catalogue& operator=(Catalogue&&) noexcept;
  Catalogue(const Catalogue&) = delete;
  Catalogue& operator=(const Catalogue&) = delete;

  // Changing the structure. Handles of the nodes that are not removed stay valid.

  // Adds one node and returns its handle. Fails (and changes nothing) when the place's
  // parent is not in the catalogue or its position is past the end of the list.
  Result<NodeHandle> Insert(const Place& place, std::string name, EntryRecord record);
  // Adds a whole branch, its root at place; returns the handle of its root.
  Result<NodeHandle> InsertBranch(const Place& place, Branch branch);
  // Takes node and its descendants out of the catalogue and returns them; their
  // handles become invalid. node must be in the catalogue.
  Branch RemoveBranch(NodeHandle node);
  // Moves node with its descendants to place, in the same tree or another one; the
  // handles stay. place.position counts the list as it is once the branch has been
  // taken out of it. Refused, with nothing changed, when the place lies on the branch
  // itself (onto node or into one of its descendants) or is not a valid place.
  Status MoveBranch(NodeHandle node, const Place& place);
  // Puts one sibling list in a new order: the children of place.parent, or the root
  // level of place.tree (place.position is not used). `order` must hold exactly the
  // nodes of that list; otherwise nothing changes and the call fails. Handles stay.
  Status ReorderList(const Place& list, std::vector<NodeHandle> order);
  // Removes every node of one tree, or of all trees.
  void Clear(CatalogueTree tree);
  void Clear();

  // Structure. Every function taking a NodeHandle requires Contains(handle).
  bool Contains(NodeHandle node) const;
  CatalogueTree TreeOf(NodeHandle node) const;
  // The parent; not valid for a node at root level.
  NodeHandle Parent(NodeHandle node) const;
  std::span<const NodeHandle> Children(NodeHandle node) const;
  bool HasChildren(NodeHandle node) const { return !Children(node).empty(); }
  std::span<const NodeHandle> RootNodes(CatalogueTree tree) const;
  // The place where node is now: its tree, parent and position among its siblings.
  Place PlaceOf(NodeHandle node) const;
  // 0 at root level.
  size_t Depth(NodeHandle node) const;
  // Whether ancestor lies strictly above node (false for the node itself).
  bool IsAncestor(NodeHandle ancestor, NodeHandle node) const;
  size_t Count(CatalogueTree tree) const { return trees_[TreeSlot(tree)].count; }
  // The nodes of a tree in pre-order. Valid until the next structural change.
  std::span<const NodeHandle> Preorder(CatalogueTree tree) const;

  // Entry indices.
  size_t visible_count() const { return Count(CatalogueTree::kVisible); }
  // Visible and hidden entries together: the range of valid entry indices.
  size_t entry_count() const { return visible_count() + Count(CatalogueTree::kHidden); }
  // The node at an entry index; not valid when index >= entry_count().
  NodeHandle NodeAtIndex(size_t index) const;
  // The entry index of a node; none for a node in the recycle bin.
  std::optional<size_t> IndexOf(NodeHandle node) const;

  // The data of a node.
  const std::string& name(NodeHandle node) const;
  void set_name(NodeHandle node, std::string name);
  const EntryRecord& record(NodeHandle node) const;
  EntryRecord& mutable_record(NodeHandle node);
  // The record at an entry index; null when index >= entry_count().
  EntryRecord* RecordAtIndex(size_t index);
  const EntryRecord* RecordAtIndex(size_t index) const;

 private:
  struct Node;
  struct TreeState {
    std::vector<NodeHandle> roots;
    size_t count = 0;
    // Pre-order of the tree and, in each node, its position and depth; rebuilt when
    // stale. Invariant: when !stale, preorder holds exactly the tree's nodes.
    mutable std::vector<NodeHandle> preorder;
    mutable bool stale = false;
  };

  static size_t TreeSlot(CatalogueTree tree) { return static_cast<size_t>(tree); }

  Node* Find(NodeHandle node) const;
  Node& Get(NodeHandle node) const;
  NodeHandle NewNode(std::string name, const EntryRecord& record, NodeHandle parent,
                     CatalogueTree tree);
  // The sibling list a place points into, or null when its parent does not exist.
  std::vector<NodeHandle>* ListAt(const Place& place);
  std::vector<NodeHandle>& SiblingList(NodeHandle node);
  CatalogueTree TreeOfPlace(const Place& place) const;
  const TreeState& FreshTree(CatalogueTree tree) const;
  void MarkStale(CatalogueTree tree) { trees_[TreeSlot(tree)].stale = true; }
  // Sets the tree of node and its descendants; returns the number of nodes.
  size_t AssignTree(NodeHandle node, CatalogueTree tree);

  // Nodes by handle: slot i holds handle first_handle_ + i, null once removed.
  std::vector<std::unique_ptr<Node>> slots_;
  uint32_t first_handle_ = 1;
  std::array<TreeState, 3> trees_;
};

}  // namespace mz
