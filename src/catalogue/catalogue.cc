/*
 * Keeps the entries of a book as trees, one per CatalogueTree (visible, hidden, recycle bin).
 * Nodes are owned by a slot vector and addressed by handles: a handle is first_handle_ plus its
 * slot index. A removed node leaves an empty slot, so other handles stay valid and a stale handle
 * finds nothing. Insert, remove, move and reorder edit a parent's children or a tree's root list,
 * keep each tree's count, and mark the tree stale. FreshTree rebuilds the preorder list, positions
 * and depths lazily on the next read. Flat indexes number the visible preorder first, then the
 * hidden one.
 */
#include "catalogue/catalogue.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "catalogue/messages.h"

namespace mz {

// One entry. Its parent (invalid for a root) and tree always match the list that holds it;
// children lists its handles in display order.
struct Catalogue::Node {
  std::string name;
  EntryRecord record;
  NodeHandle parent;
  CatalogueTree tree = CatalogueTree::kVisible;
  std::vector<NodeHandle> children;
  // Valid while the node's tree is not stale.
  size_t preorder_position = 0;
  size_t depth = 0;
};

// Counts this branch and every descendant with an explicit stack instead of recursion; a branch
// without children counts 1.
size_t Branch::NodeCount() const {
  size_t count = 0;
  std::vector<const Branch*> pending = {this};
  while (!pending.empty()) {
    const Branch* branch = pending.back();
    pending.pop_back();
    ++count;
    for (const Branch& child : branch->children) {
      pending.push_back(&child);
    }
  }
  return count;
}

Catalogue::Catalogue() = default;
Catalogue::~Catalogue() = default;
Catalogue::Catalogue(Catalogue&&) noexcept = default;
Catalogue& Catalogue::operator=(Catalogue&&) noexcept = default;

// Handles below first_handle_ belong to nodes dropped by a full Clear. E.g. with first_handle_ 100
// and five slots, handle 103 is slot 3, while 99, 105 and any handle of an emptied slot give null.
Catalogue::Node* Catalogue::Find(NodeHandle node) const {
  if (node.value < first_handle_) {
    return nullptr;
  }
  const size_t slot = node.value - first_handle_;
  return slot < slots_.size() ? slots_[slot].get() : nullptr;
}

// For handles the caller knows are live; Find is the checking form.
Catalogue::Node& Catalogue::Get(NodeHandle node) const {
  Node* found = Find(node);
  assert(found != nullptr && "catalogue node handle is not valid");
  return *found;
}

bool Catalogue::Contains(NodeHandle node) const {
  return Find(node) != nullptr;
}

// Appends a slot and returns its handle. The node is not yet linked into any list; the caller does
// that.
NodeHandle Catalogue::NewNode(std::string name, const EntryRecord& record, NodeHandle parent,
                              CatalogueTree tree) {
  auto node = std::make_unique<Node>();
  node->name = std::move(name);
  node->record = record;
  node->parent = parent;
  node->tree = tree;
  const NodeHandle handle{first_handle_ + static_cast<uint32_t>(slots_.size())};
  slots_.push_back(std::move(node));
  return handle;
}

// A place under a parent takes the parent's tree; place.tree counts only for root-level places.
CatalogueTree Catalogue::TreeOfPlace(const Place& place) const {
  return place.parent.valid() ? Get(place.parent).tree : place.tree;
}

// Gives null only when a parent handle is set but no longer live.
std::vector<NodeHandle>* Catalogue::ListAt(const Place& place) {
  if (!place.parent.valid()) {
    return &trees_[TreeSlot(place.tree)].roots;
  }
  Node* parent = Find(place.parent);
  return parent != nullptr ? &parent->children : nullptr;
}

std::vector<NodeHandle>& Catalogue::SiblingList(NodeHandle node) {
  const Node& found = Get(node);
  return found.parent.valid() ? Get(found.parent).children : trees_[TreeSlot(found.tree)].roots;
}

Result<NodeHandle> Catalogue::Insert(const Place& place, std::string name, EntryRecord record) {
  return InsertBranch(place, Branch{std::move(name), record, {}});
}

Result<NodeHandle> Catalogue::InsertBranch(const Place& place, Branch branch) {
  std::vector<NodeHandle>* list = ListAt(place);
  if (list == nullptr) {
    return Status::NotFound(std::string(kNoParentToInsertUnder));
  }
  // The position may equal the list size (an append) but not exceed it: in a list of three,
  // positions 0 to 3 pass and 4 is refused.
  if (place.position != Place::kAtEnd && place.position > list->size()) {
    return Status::InvalidArgument(std::string(kInsertPastTheEnd));
  }
  const CatalogueTree tree = TreeOfPlace(place);
  const size_t position = place.position == Place::kAtEnd ? list->size() : place.position;

  // Walk the branch without recursion, so that a deep branch cannot exhaust the stack.
  // Each pending item is a branch to add and the handle of its parent in the catalogue.
  const NodeHandle root = NewNode(std::move(branch.name), branch.record, place.parent, tree);
  // Counts the root and every descendant, so the tree's count grows by the whole branch.
  size_t added = 1;
  std::vector<std::pair<Branch*, NodeHandle>> pending = {{&branch, root}};
  while (!pending.empty()) {
    auto [source, handle] = pending.back();
    pending.pop_back();
    std::vector<NodeHandle> children;
    children.reserve(source->children.size());
    for (Branch& child : source->children) {
      const NodeHandle child_handle = NewNode(std::move(child.name), child.record, handle, tree);
      children.push_back(child_handle);
      pending.emplace_back(&child, child_handle);
      ++added;
    }
    // All children of a node get handles before any of them is visited, so each list keeps the
    // branch's order.
    Get(handle).children = std::move(children);
  }

  // list still points to the right vector after the NewNode calls: it lies in trees_ or in a heap
  // Node, and growing slots_ moves only the unique_ptrs.
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(position), root);
  trees_[TreeSlot(tree)].count += added;
  MarkStale(tree);
  return root;
}

// Detaches the node from its siblings, then moves names and records into a Branch of the same
// shape and empties each slot. The handles are never given out again. The result can be handed
// back to InsertBranch.
Branch Catalogue::RemoveBranch(NodeHandle node) {
  Node& top = Get(node);
  const CatalogueTree tree = top.tree;
  std::vector<NodeHandle>& siblings = SiblingList(node);
  std::erase(siblings, node);

  Branch result;
  size_t removed = 0;
  // Each pending item is a node to take out and the branch that receives it. A branch's
  // children vector is sized before pointers into it are taken and never resized after.
  std::vector<std::pair<NodeHandle, Branch*>> pending = {{node, &result}};
  while (!pending.empty()) {
    auto [handle, target] = pending.back();
    pending.pop_back();
    std::unique_ptr<Node>& slot = slots_[handle.value - first_handle_];
    target->name = std::move(slot->name);
    target->record = slot->record;
    target->children.resize(slot->children.size());
    for (size_t i = 0; i < slot->children.size(); ++i) {
      pending.emplace_back(slot->children[i], &target->children[i]);
    }
    slot.reset();
    ++removed;
  }
  trees_[TreeSlot(tree)].count -= removed;
  MarkStale(tree);
  return result;
}

Status Catalogue::MoveBranch(NodeHandle node, const Place& place) {
  if (!Contains(node)) {
    return Status::NotFound(std::string(kNoNodeToMove));
  }
  if (place.parent.valid()) {
    if (!Contains(place.parent)) {
      return Status::NotFound(std::string(kNoParentToMoveUnder));
    }
    // Moving a node under itself or one of its descendants would cut the branch off from every
    // root.
    if (place.parent == node || IsAncestor(node, place.parent)) {
      return Status::InvalidArgument(std::string(kNotIntoItselfMessage));
    }
  }
  std::vector<NodeHandle>& source = SiblingList(node);
  std::vector<NodeHandle>* target = ListAt(place);
  // Within one list the node is erased before it is inserted, so valid positions are counted
  // without it: in a list of four, the node can go to positions 0 through 3.
  const size_t target_size = target == &source ? source.size() - 1 : target->size();
  if (place.position != Place::kAtEnd && place.position > target_size) {
    return Status::InvalidArgument(std::string(kMovePastTheEnd));
  }

  Node& moving = Get(node);
  const CatalogueTree from_tree = moving.tree;
  const CatalogueTree to_tree = TreeOfPlace(place);
  std::erase(source, node);
  const size_t position = place.position == Place::kAtEnd ? target->size() : place.position;
  target->insert(target->begin() + static_cast<std::ptrdiff_t>(position), node);
  moving.parent = place.parent;
  // Only a move across trees relabels the branch and shifts its node count. Both trees are marked
  // stale because either preorder may have changed.
  if (from_tree != to_tree) {
    const size_t moved = AssignTree(node, to_tree);
    trees_[TreeSlot(from_tree)].count -= moved;
    trees_[TreeSlot(to_tree)].count += moved;
  }
  MarkStale(from_tree);
  MarkStale(to_tree);
  return Status::Ok();
}

// Accepts the new order only if it is a permutation of the current list. The sorted handle values
// must match, so a missing, extra or doubled handle is refused.
Status Catalogue::ReorderList(const Place& list, std::vector<NodeHandle> order) {
  std::vector<NodeHandle>* current = ListAt(list);
  if (current == nullptr) {
    return Status::NotFound(std::string(kNoListToReorder));
  }
  std::vector<uint32_t> have;
  std::vector<uint32_t> want;
  for (NodeHandle node : *current) {
    have.push_back(node.value);
  }
  for (NodeHandle node : order) {
    want.push_back(node.value);
  }
  std::sort(have.begin(), have.end());
  std::sort(want.begin(), want.end());
  if (have != want) {
    return Status::InvalidArgument(std::string(kOrderNotOfTheList));
  }
  *current = std::move(order);
  MarkStale(TreeOfPlace(list));
  return Status::Ok();
}

// Sets the tree of the node and all its descendants, and returns how many nodes that was.
size_t Catalogue::AssignTree(NodeHandle node, CatalogueTree tree) {
  size_t count = 0;
  std::vector<NodeHandle> pending = {node};
  while (!pending.empty()) {
    Node& current = Get(pending.back());
    pending.pop_back();
    current.tree = tree;
    ++count;
    pending.insert(pending.end(), current.children.begin(), current.children.end());
  }
  return count;
}

// Frees the slots of every node in one tree, found through its preorder, which FreshTree rebuilds
// first if needed. Other trees and first_handle_ are untouched.
void Catalogue::Clear(CatalogueTree tree) {
  for (NodeHandle handle : FreshTree(tree).preorder) {
    slots_[handle.value - first_handle_].reset();
  }
  TreeState& state = trees_[TreeSlot(tree)];
  state.roots.clear();
  state.preorder.clear();
  state.count = 0;
  state.stale = false;
}

void Catalogue::Clear() {
  // Handles are never reused: the next node gets the handle after the last one given.
  first_handle_ += static_cast<uint32_t>(slots_.size());
  // E.g. first_handle_ 0 with 7 slots: after Clear the next node gets handle 7, and old handles 0
  // to 6 find nothing.
  slots_.clear();
  trees_ = {};
}

CatalogueTree Catalogue::TreeOf(NodeHandle node) const {
  return Get(node).tree;
}

NodeHandle Catalogue::Parent(NodeHandle node) const {
  return Get(node).parent;
}

std::span<const NodeHandle> Catalogue::Children(NodeHandle node) const {
  return Get(node).children;
}

std::span<const NodeHandle> Catalogue::RootNodes(CatalogueTree tree) const {
  return trees_[TreeSlot(tree)].roots;
}

// A linear search of the sibling list; the node is in its own list, so the loop ends.
Place Catalogue::PlaceOf(NodeHandle node) const {
  const Node& found = Get(node);
  const std::vector<NodeHandle>& siblings =
      found.parent.valid() ? Get(found.parent).children : trees_[TreeSlot(found.tree)].roots;
  size_t position = 0;
  while (siblings[position] != node) {
    ++position;
  }
  return Place{found.tree, found.parent, position};
}

// Refreshes the node's tree first, because depth is only brought up to date by FreshTree.
size_t Catalogue::Depth(NodeHandle node) const {
  const Node& found = Get(node);
  FreshTree(found.tree);
  return found.depth;
}

// Walks up from the node's parent, so a node is never its own ancestor.
bool Catalogue::IsAncestor(NodeHandle ancestor, NodeHandle node) const {
  for (NodeHandle current = Get(node).parent; current.valid(); current = Get(current).parent) {
    if (current == ancestor) {
      return true;
    }
  }
  return false;
}

std::span<const NodeHandle> Catalogue::Preorder(CatalogueTree tree) const {
  return FreshTree(tree).preorder;
}

// Rebuilds the preorder, each node's position and its depth only when the tree is stale. E.g.
// roots A and B, with C a child of A, give A at 0 (depth 0), C at 1 (depth 1), B at 2 (depth 0).
const Catalogue::TreeState& Catalogue::FreshTree(CatalogueTree tree) const {
  const TreeState& state = trees_[TreeSlot(tree)];
  if (!state.stale) {
    return state;
  }
  state.preorder.clear();
  state.preorder.reserve(state.count);
  // Pending nodes with their depth; children are pushed last-first so that the first
  // child is visited next.
  std::vector<std::pair<NodeHandle, size_t>> pending;
  for (auto root = state.roots.rbegin(); root != state.roots.rend(); ++root) {
    pending.emplace_back(*root, 0);
  }
  while (!pending.empty()) {
    auto [handle, depth] = pending.back();
    pending.pop_back();
    Node& node = Get(handle);
    node.preorder_position = state.preorder.size();
    node.depth = depth;
    state.preorder.push_back(handle);
    for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
      pending.emplace_back(*child, depth + 1);
    }
  }
  // The kept count must equal the number of nodes actually reached from the roots.
  assert(state.preorder.size() == state.count);
  state.stale = false;
  return state;
}

// Indexes 0 to visible-1 are the visible preorder, the next ones the hidden. With 5 visible and 2
// hidden nodes, index 6 is the second hidden node and index 7 gives an invalid handle.
NodeHandle Catalogue::NodeAtIndex(size_t index) const {
  const size_t visible = visible_count();
  if (index < visible) {
    return FreshTree(CatalogueTree::kVisible).preorder[index];
  }
  if (index - visible < Count(CatalogueTree::kHidden)) {
    return FreshTree(CatalogueTree::kHidden).preorder[index - visible];
  }
  return NodeHandle{};
}

// The inverse of NodeAtIndex; recycle bin nodes have no flat index.
std::optional<size_t> Catalogue::IndexOf(NodeHandle node) const {
  const Node& found = Get(node);
  switch (found.tree) {
    case CatalogueTree::kVisible:
      FreshTree(CatalogueTree::kVisible);
      return found.preorder_position;
    case CatalogueTree::kHidden:
      FreshTree(CatalogueTree::kHidden);
      return visible_count() + found.preorder_position;
    case CatalogueTree::kRecycleBin:
      break;
  }
  return std::nullopt;
}

const std::string& Catalogue::name(NodeHandle node) const {
  return Get(node).name;
}

void Catalogue::set_name(NodeHandle node, std::string name) {
  Get(node).name = std::move(name);
}

const EntryRecord& Catalogue::record(NodeHandle node) const {
  return Get(node).record;
}

EntryRecord& Catalogue::mutable_record(NodeHandle node) {
  return Get(node).record;
}

// Null when the index lies past both the visible and the hidden tree.
EntryRecord* Catalogue::RecordAtIndex(size_t index) {
  const NodeHandle node = NodeAtIndex(index);
  return node.valid() ? &Get(node).record : nullptr;
}

const EntryRecord* Catalogue::RecordAtIndex(size_t index) const {
  const NodeHandle node = NodeAtIndex(index);
  return node.valid() ? &Get(node).record : nullptr;
}

}  // namespace mz
