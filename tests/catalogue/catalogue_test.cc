// The catalogue trees: pre-order indices, records travelling with their nodes, the
// hidden-entries tree, the recycle bin and stable handles.
#include "catalogue/catalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace mz {
namespace {

// A record that names its node: content pos holds the tag.
EntryRecord Tagged(uint32_t tag) {
  // The tag goes into the content position so that NamesByIndex can later tell whether a record is
  // still attached to the node it was created with.
  EntryRecord record;
  record.set_content_pos(tag);
  return record;
}

// Drops the first character of the name and parses the rest: "n12" gives 12. std::stoul throws on
// a name with no digits after the first character, so this fits only names built as "n" plus a
// number.
uint32_t TagOf(const std::string& name) {
  return static_cast<uint32_t>(std::stoul(name.substr(1)));
}

// Names of the visible and hidden entries in entry-index order, read through the
// index lookups; and a check that every record still belongs to its node.
std::vector<std::string> NamesByIndex(const Catalogue& catalogue) {
  std::vector<std::string> names;
  // entry_count covers the visible and hidden trees but not the recycle bin, as the recycle-bin
  // test shows: it drops to 3 when three nodes go there.
  for (size_t index = 0; index < catalogue.entry_count(); ++index) {
    const NodeHandle node = catalogue.NodeAtIndex(index);
    EXPECT_TRUE(node.valid()) << "index " << index;
    // Each index must round-trip: the node found at an index must report that same index.
    EXPECT_EQ(catalogue.IndexOf(node), index);
    const std::string& name = catalogue.name(node);
    // Compares the tag stored in the record with the number in the node's name. After a move or
    // removal, a mismatch means the records and the nodes have slipped out of step.
    EXPECT_EQ(catalogue.RecordAtIndex(index)->content_pos(), TagOf(name))
        << "record at index " << index << " does not belong to " << name;
    names.push_back(name);
  }
  // One past the last index must give an invalid handle and a null record, not the first hidden or
  // binned entry.
  EXPECT_FALSE(catalogue.NodeAtIndex(catalogue.entry_count()).valid());
  EXPECT_EQ(catalogue.RecordAtIndex(catalogue.entry_count()), nullptr);
  return names;
}

// Fixture:
//   n1
//     n2
//     n3
//   n4
//     n5
//   n6
class CatalogueTest : public ::testing::Test {
 protected:
  // A Place made without a position appends at the end: n2 and then n3 under n1 come out in that
  // order, and the same holds at root level.
  void SetUp() override {
    n1_ = Add(Place::AtRoot(CatalogueTree::kVisible), 1);
    n2_ = Add(Place::Under(n1_), 2);
    n3_ = Add(Place::Under(n1_), 3);
    n4_ = Add(Place::AtRoot(CatalogueTree::kVisible), 4);
    n5_ = Add(Place::Under(n4_), 5);
    n6_ = Add(Place::AtRoot(CatalogueTree::kVisible), 6);
  }

  // On a failed insert the test is marked failed but keeps running with a default handle, which is
  // not valid.
  NodeHandle Add(const Place& place, uint32_t tag) {
    Result<NodeHandle> added = catalogue_.Insert(place, "n" + std::to_string(tag), Tagged(tag));
    EXPECT_TRUE(added.ok()) << added.status().message();
    return added.ok() ? *added : NodeHandle{};
  }

  using Names = std::vector<std::string>;

  Catalogue catalogue_;
  NodeHandle n1_, n2_, n3_, n4_, n5_, n6_;
};

// In pre-order a parent comes before its children, so the fixture reads n1..n6 in the order it was
// built.
TEST_F(CatalogueTest, EntryIndicesFollowPreorder) {
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n3", "n4", "n5", "n6"}));
  EXPECT_EQ(catalogue_.visible_count(), 6u);
  EXPECT_EQ(catalogue_.Depth(n1_), 0u);
  EXPECT_EQ(catalogue_.Depth(n3_), 1u);
  EXPECT_EQ(catalogue_.Parent(n5_), n4_);
  EXPECT_FALSE(catalogue_.Parent(n4_).valid());
  EXPECT_TRUE(catalogue_.HasChildren(n1_));
  EXPECT_FALSE(catalogue_.HasChildren(n6_));
}

TEST_F(CatalogueTest, InsertAtPositionShiftsLaterIndices) {
  // Position 1 under n1 turns its children [n2, n3] into [n2, n7, n3]. That puts n7 at pre-order
  // index 3 once n8 has taken index 0.
  const NodeHandle n7 = Add(Place::Under(n1_, 1), 7);  // between n2 and n3
  const NodeHandle n8 = Add(Place::AtRoot(CatalogueTree::kVisible, 0), 8);
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n8", "n1", "n2", "n7", "n3", "n4", "n5", "n6"}));
  EXPECT_EQ(catalogue_.IndexOf(n7), 3u);
  EXPECT_EQ(catalogue_.IndexOf(n8), 0u);
  EXPECT_EQ(catalogue_.IndexOf(n6_), 7u);
}

TEST_F(CatalogueTest, MovedBranchTakesItsRecordsAlong) {
  // Without n1, the roots are [n4, n6]. Position 1 falls between them, giving n4, n5, n1, n2, n3,
  // n6, so n2 lands at index 3.
  ASSERT_TRUE(catalogue_.MoveBranch(n1_, Place::AtRoot(CatalogueTree::kVisible, 1)).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n1", "n2", "n3", "n6"}));
  EXPECT_EQ(catalogue_.IndexOf(n2_), 3u);
  EXPECT_EQ(catalogue_.Depth(n2_), 1u);
  EXPECT_EQ(catalogue_.Parent(n2_), n1_);
}

TEST_F(CatalogueTest, MoveUnderAnotherNodeChangesDepthAndOrder) {
  // The depth chain becomes n1 0, n2 1, n4 2, n5 3, and n4's branch is placed before n3, the
  // sibling that follows n2.
  ASSERT_TRUE(catalogue_.MoveBranch(n4_, Place::Under(n2_)).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n4", "n5", "n3", "n6"}));
  EXPECT_EQ(catalogue_.Depth(n5_), 3u);
  EXPECT_EQ(catalogue_.Parent(n4_), n2_);
}

TEST_F(CatalogueTest, MovePositionCountsTheListWithoutTheMovedBranch) {
  // n1 is first at root level; position 2 of the remaining [n4, n6] is the end.
  ASSERT_TRUE(catalogue_.MoveBranch(n1_, Place::AtRoot(CatalogueTree::kVisible, 2)).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n6", "n1", "n2", "n3"}));
  // Past the end of the remaining list is refused.
  EXPECT_FALSE(catalogue_.MoveBranch(n6_, Place::AtRoot(CatalogueTree::kVisible, 3)).ok());
}

TEST_F(CatalogueTest, MoveOntoItselfOrItsDescendantIsRefusedAndChangesNothing) {
  const Names before = NamesByIndex(catalogue_);
  EXPECT_FALSE(catalogue_.MoveBranch(n1_, Place::Under(n1_)).ok());
  // n3 is a child of n1, so this target lies inside the branch being moved.
  EXPECT_FALSE(catalogue_.MoveBranch(n1_, Place::Under(n3_, 0)).ok());
  const NodeHandle deep = Add(Place::Under(n3_), 7);
  EXPECT_FALSE(catalogue_.MoveBranch(n1_, Place::Under(deep)).ok());
  // The extra node is removed so that the name list can be compared with the one taken before any
  // change.
  catalogue_.RemoveBranch(deep);
  EXPECT_EQ(NamesByIndex(catalogue_), before);
  EXPECT_EQ(catalogue_.Parent(n1_), NodeHandle{});
}

TEST_F(CatalogueTest, RemoveReturnsTheBranchWithItsRecords) {
  // RemoveBranch returns the subtree by value, with names, records and child order kept. NodeCount
  // counts the root plus every descendant: n1, n2 and n3 give 3.
  const Branch branch = catalogue_.RemoveBranch(n1_);
  EXPECT_EQ(branch.name, "n1");
  EXPECT_EQ(branch.record.content_pos(), 1u);
  ASSERT_EQ(branch.children.size(), 2u);
  EXPECT_EQ(branch.children[1].name, "n3");
  EXPECT_EQ(branch.children[1].record.content_pos(), 3u);
  EXPECT_EQ(branch.NodeCount(), 3u);

  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n6"}));
  EXPECT_FALSE(catalogue_.Contains(n1_));
  EXPECT_FALSE(catalogue_.Contains(n2_));
  EXPECT_TRUE(catalogue_.Contains(n4_));
}

TEST_F(CatalogueTest, ReinsertedBranchKeepsItsShapeUnderNewHandles) {
  Branch branch = catalogue_.RemoveBranch(n1_);
  // Under n5 the depths run n4 0, n5 1, n1 2, so n1's first child, n2, ends up at depth 3.
  Result<NodeHandle> root = catalogue_.InsertBranch(Place::Under(n5_), std::move(branch));
  ASSERT_TRUE(root.ok());
  EXPECT_NE(*root, n1_);  // handles are never reused
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n1", "n2", "n3", "n6"}));
  EXPECT_EQ(catalogue_.Depth(catalogue_.Children(*root)[0]), 3u);
}

TEST_F(CatalogueTest, HandlesAreNeverReused) {
  // These are the raw handle values handed out before the removal and the Clear.
  std::vector<uint32_t> seen = {n1_.value, n2_.value, n3_.value, n4_.value, n5_.value, n6_.value};
  catalogue_.RemoveBranch(n6_);
  seen.push_back(Add(Place::AtRoot(CatalogueTree::kVisible), 7).value);
  // Clear with no tree argument empties the catalogue, yet new handles still must not repeat
  // earlier values.
  catalogue_.Clear();
  EXPECT_EQ(catalogue_.entry_count(), 0u);
  const NodeHandle after_clear = Add(Place::AtRoot(CatalogueTree::kVisible), 8);
  for (uint32_t old : seen) {
    EXPECT_NE(after_clear.value, old);
    EXPECT_FALSE(catalogue_.Contains(NodeHandle{old}));
  }
}

TEST_F(CatalogueTest, IndexAtOrAboveVisibleCountAddressesTheHiddenTree) {
  // Moving n4 to the hidden tree takes n4 and n5 out of visible_count (now 4) but not out of
  // entry_count (still 6). Hidden entries are numbered after the visible ones, so n4 is 4 and n5
  // is 5.
  ASSERT_TRUE(catalogue_.MoveBranch(n4_, Place::AtRoot(CatalogueTree::kHidden)).ok());
  EXPECT_EQ(catalogue_.visible_count(), 4u);
  EXPECT_EQ(catalogue_.entry_count(), 6u);
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n3", "n6", "n4", "n5"}));
  EXPECT_EQ(catalogue_.NodeAtIndex(4), n4_);
  EXPECT_EQ(catalogue_.IndexOf(n5_), 5u);
  EXPECT_EQ(catalogue_.TreeOf(n5_), CatalogueTree::kHidden);
  EXPECT_EQ(catalogue_.RecordAtIndex(5)->content_pos(), 5u);

  // A change in the visible tree shifts the hidden entries' indices.
  catalogue_.RemoveBranch(n1_);
  // Removing n1's branch of three leaves a visible count of 1, so the first hidden node moves from
  // index 4 to index 1.
  EXPECT_EQ(catalogue_.IndexOf(n4_), 1u);
}

TEST_F(CatalogueTest, RecycleBinEntriesHaveNoIndexAndComeBackWithTheirRecords) {
  // Nodes in the recycle bin leave entry_count and have no index, shown by an empty optional.
  // Their depth inside the bin is still kept.
  ASSERT_TRUE(catalogue_.MoveBranch(n1_, Place::AtRoot(CatalogueTree::kRecycleBin)).ok());
  EXPECT_EQ(catalogue_.entry_count(), 3u);
  EXPECT_FALSE(catalogue_.IndexOf(n2_).has_value());
  EXPECT_EQ(catalogue_.Count(CatalogueTree::kRecycleBin), 3u);
  EXPECT_EQ(catalogue_.Depth(n2_), 1u);
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n6"}));

  // Back under n6, the branch takes indices 3..5 and the bin is empty again.
  ASSERT_TRUE(catalogue_.MoveBranch(n1_, Place::Under(n6_)).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n4", "n5", "n6", "n1", "n2", "n3"}));
  EXPECT_EQ(catalogue_.Count(CatalogueTree::kRecycleBin), 0u);
}

TEST_F(CatalogueTest, ClearingOneTreeLeavesTheOthers) {
  ASSERT_TRUE(catalogue_.MoveBranch(n4_, Place::AtRoot(CatalogueTree::kRecycleBin)).ok());
  // Clearing the bin drops n4's branch for good while the visible tree stays as it was.
  catalogue_.Clear(CatalogueTree::kRecycleBin);
  EXPECT_FALSE(catalogue_.Contains(n5_));
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n3", "n6"}));
}

TEST_F(CatalogueTest, InvalidPlacesAreRefused) {
  const NodeHandle gone = n6_;
  catalogue_.RemoveBranch(n6_);
  // A removed parent is refused. So is position 3 under n1, which has two children and therefore
  // accepts positions 0..2.
  EXPECT_FALSE(catalogue_.Insert(Place::Under(gone), "x", EntryRecord()).ok());
  EXPECT_FALSE(catalogue_.Insert(Place::Under(n1_, 3), "x", EntryRecord()).ok());
  EXPECT_FALSE(catalogue_.MoveBranch(n2_, Place::Under(gone)).ok());
  EXPECT_FALSE(catalogue_.MoveBranch(gone, Place::Under(n1_)).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n3", "n4", "n5"}));
}

TEST_F(CatalogueTest, PlaceOfAllowsPuttingABranchBack) {
  // PlaceOf returns n3's parent and its position among its siblings. By the time it is used, n3
  // sits at root level, so n1 has only [n2], and position 1 is its end.
  const Place place = catalogue_.PlaceOf(n3_);
  EXPECT_EQ(place.parent, n1_);
  EXPECT_EQ(place.position, 1u);
  ASSERT_TRUE(catalogue_.MoveBranch(n3_, Place::AtRoot(CatalogueTree::kVisible)).ok());
  ASSERT_TRUE(catalogue_.MoveBranch(n3_, place).ok());
  EXPECT_EQ(NamesByIndex(catalogue_), (Names{"n1", "n2", "n3", "n4", "n5", "n6"}));
}

// Pre-order and depths by a plain recursive walk of the structure, to compare the
// cached indices against.
void WalkReference(const Catalogue& catalogue, std::span<const NodeHandle> nodes, size_t depth,
                   std::vector<std::pair<NodeHandle, size_t>>& out) {
  // Appends each node with its depth, then recurses into its children one level deeper, which
  // yields pre-order.
  for (NodeHandle node : nodes) {
    out.emplace_back(node, depth);
    WalkReference(catalogue, catalogue.Children(node), depth + 1, out);
  }
}

TEST(CatalogueRandomTest, IndicesAgreeWithAPlainWalkAfterManyChanges) {
  Catalogue catalogue;
  std::mt19937 engine(20240305);
  std::vector<NodeHandle> live;
  uint32_t next_tag = 1;
  // Returns a uniform value in [0, bound). Every call site passes at least 1: sizes plus one,
  // constants, and live.size() only when live holds nodes.
  auto pick = [&](size_t bound) {
    return std::uniform_int_distribution<size_t>(0, bound - 1)(engine);
  };
  auto random_place = [&]() {
    // With no live nodes, or in one draw out of four, a root place is chosen in one of the three
    // trees. Its position runs from 0 to the current root count inclusive, so an insert there is
    // always in range.
    if (live.empty() || pick(4) == 0) {
      const auto tree = static_cast<CatalogueTree>(pick(3));
      return Place::AtRoot(tree, pick(catalogue.RootNodes(tree).size() + 1));
    }
    const NodeHandle parent = live[pick(live.size())];
    return Place::Under(parent, pick(catalogue.Children(parent).size() + 1));
  };

  for (int step = 0; step < 2000; ++step) {
    const size_t action = pick(10);
    // Inserting whenever fewer than three nodes are live means moves and removals always have a
    // node to pick.
    if (action < 5 || live.size() < 3) {
      const uint32_t tag = next_tag++;
      Result<NodeHandle> added =
          catalogue.Insert(random_place(), "n" + std::to_string(tag), Tagged(tag));
      ASSERT_TRUE(added.ok());
      live.push_back(*added);
    } else if (action < 9) {
      const NodeHandle node = live[pick(live.size())];
      Place place = random_place();
      // Positions are counted without the moving branch; keep them in range.
      if (place.position > 0) {
        --place.position;
      }
      // The only refusal expected is a move under the node itself or under one of its descendants;
      // every other move must succeed.
      const bool onto_itself = place.parent.valid() &&
                               (place.parent == node || catalogue.IsAncestor(node, place.parent));
      EXPECT_EQ(catalogue.MoveBranch(node, place).ok(), !onto_itself);
    } else {
      catalogue.RemoveBranch(live[pick(live.size())]);
      // Removing a branch also takes away its descendants, so every handle the catalogue no longer
      // contains is dropped from live.
      std::erase_if(live, [&](NodeHandle node) { return !catalogue.Contains(node); });
    }

    // The check runs every 50 steps, starting at step 0.
    if (step % 50 == 0) {
      for (CatalogueTree tree :
           {CatalogueTree::kVisible, CatalogueTree::kHidden, CatalogueTree::kRecycleBin}) {
        std::vector<std::pair<NodeHandle, size_t>> reference;
        WalkReference(catalogue, catalogue.RootNodes(tree), 0, reference);
        ASSERT_EQ(catalogue.Count(tree), reference.size());
        // Hidden indices start after the visible count. Visible ones start at 0, and the recycle
        // bin has none, so NodeAtIndex is checked only for the first two trees.
        const size_t first_index = tree == CatalogueTree::kHidden ? catalogue.visible_count() : 0;
        for (size_t i = 0; i < reference.size(); ++i) {
          const auto& [node, depth] = reference[i];
          EXPECT_EQ(catalogue.TreeOf(node), tree);
          EXPECT_EQ(catalogue.Depth(node), depth);
          if (tree != CatalogueTree::kRecycleBin) {
            EXPECT_EQ(catalogue.NodeAtIndex(first_index + i), node);
          }
        }
      }
      // Called for its checks: records against their tags, and the past-the-end lookups.
      NamesByIndex(catalogue);
    }
  }
}

}  // namespace
}  // namespace mz
