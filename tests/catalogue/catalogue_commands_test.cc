// Catalogue commands on the tree: move targets, drops, deletion into the recycle bin,
// sorting, numbered names, clearing stored data and the searches for empty entries and
// repeated names.
#include "catalogue/catalogue_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::Gbk;

// The visible catalogue as "name" words in pre-order, a '.' per level in front.
std::string Outline(const Catalogue& catalogue) {
  // Each entry adds one dot per level of depth and then its name converted from GBK. Depth is 0 at
  // the top, so "n1 .n2" means n2 under n1.
  std::string outline;
  // Only the visible tree is walked, so entries moved to the recycle bin drop out of the outline.
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    if (!outline.empty()) {
      outline += ' ';
    }
    outline.append(catalogue.Depth(node), '.');
    outline += gbk::ToUtf8Lossy(catalogue.name(node));
  }
  return outline;
}

// Fixture:
//   n1
//     n2
//     n3
//   n4
//     n5
//   n6
//     n7
class CatalogueCommandsTest : public ::testing::Test {
 protected:
  // Table tests also call SetUp by hand after resetting catalogue_, to rebuild the same seven
  // entries.
  void SetUp() override {
    const NodeHandle n1 = Add({}, "n1");
    Add(n1, "n2");
    Add(n1, "n3");
    const NodeHandle n4 = Add({}, "n4");
    Add(n4, "n5");
    const NodeHandle n6 = Add({}, "n6");
    Add(n6, "n7");
  }

  NodeHandle Add(NodeHandle parent, const std::string& name, EntryRecord record = {}) {
    // An invalid parent handle stands for the top level of the visible tree; names are stored as
    // GBK.
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    Result<NodeHandle> node = catalogue_.Insert(place, Gbk(name), record);
    // A helper that returns a value can't use ASSERT, so a failed insert is only recorded as a
    // failure.
    EXPECT_TRUE(node.ok());
    return *node;
  }

  // Searches in pre-order, so with repeated names the first one in pre-order is found. If none
  // matches, a failure is recorded and an invalid handle is returned.
  NodeHandle Named(std::string_view name) const {
    for (NodeHandle node : catalogue_.Preorder(CatalogueTree::kVisible)) {
      if (catalogue_.name(node) == Gbk(name)) {
        return node;
      }
    }
    ADD_FAILURE() << "no entry " << name;
    return NodeHandle{};
  }

  Catalogue catalogue_;
};

// The fixture's outline; a case that expects it means the command must offer no target at all.
constexpr std::string_view kStart = "n1 .n2 .n3 n4 .n5 n6 .n7";

// Up and Down swap with the neighbouring sibling. Right makes the entry a child of its previous
// sibling, after that sibling's children. Left puts it right after its parent. Top and Bottom move
// it to the ends of its own list. At an edge there is no target. Example: n4 Right joins n1 after
// n3, giving "n1 .n2 .n3 .n4 ..n5".
TEST_F(CatalogueCommandsTest, MoveCommandsPutTheBranchWhereTheToolbarSays) {
  struct Case {
    const char* node;
    MoveDirection direction;
    std::string_view after;  // kStart: nothing happens
  } cases[] = {
      {"n3", MoveDirection::kUp, "n1 .n3 .n2 n4 .n5 n6 .n7"},
      {"n4", MoveDirection::kUp, "n4 .n5 n1 .n2 .n3 n6 .n7"},
      {"n2", MoveDirection::kUp, kStart},
      {"n2", MoveDirection::kDown, "n1 .n3 .n2 n4 .n5 n6 .n7"},
      {"n1", MoveDirection::kDown, "n4 .n5 n1 .n2 .n3 n6 .n7"},
      {"n3", MoveDirection::kDown, kStart},
      {"n4", MoveDirection::kRight, "n1 .n2 .n3 .n4 ..n5 n6 .n7"},
      {"n3", MoveDirection::kRight, "n1 .n2 ..n3 n4 .n5 n6 .n7"},
      {"n2", MoveDirection::kRight, kStart},  // the first child has no previous sibling
      {"n1", MoveDirection::kRight, kStart},
      {"n2", MoveDirection::kLeft, "n1 .n3 n2 n4 .n5 n6 .n7"},  // before the parent's next
      {"n7", MoveDirection::kLeft, "n1 .n2 .n3 n4 .n5 n6 n7"},  // the last top-level entry
      {"n4", MoveDirection::kLeft, kStart},
      {"n6", MoveDirection::kTop, "n6 .n7 n1 .n2 .n3 n4 .n5"},
      {"n3", MoveDirection::kTop, "n1 .n3 .n2 n4 .n5 n6 .n7"},
      {"n1", MoveDirection::kTop, kStart},
      {"n1", MoveDirection::kBottom, "n4 .n5 n6 .n7 n1 .n2 .n3"},
      {"n6", MoveDirection::kBottom, kStart},
  };
  for (const Case& c : cases) {
    // Every case moves entries, so the tree is rebuilt and handles are looked up again by name.
    catalogue_ = Catalogue();  // a fresh catalogue each time
    SetUp();
    const NodeHandle node = Named(c.node);
    // MoveTarget only works out a Place. MoveBranch applies it, carrying the whole branch, as n5
    // following n4 shows.
    const std::optional<Place> target = MoveTarget(catalogue_, node, c.direction);
    if (c.after == kStart) {
      EXPECT_FALSE(target.has_value()) << c.node << " " << static_cast<int>(c.direction);
      continue;
    }
    ASSERT_TRUE(target.has_value()) << c.node << " " << static_cast<int>(c.direction);
    ASSERT_TRUE(catalogue_.MoveBranch(node, *target).ok());
    EXPECT_EQ(Outline(catalogue_), c.after) << c.node << " " << static_cast<int>(c.direction);
  }
}

// An entry marked kHidden can't be indented under its previous sibling; one marked
// kHiddenInNewWindow can.
TEST_F(CatalogueCommandsTest, AHiddenEntryIsNotIndented) {
  catalogue_.mutable_record(Named("n4")).set_hidden_mark(HiddenMark::kHidden);
  EXPECT_FALSE(MoveTarget(catalogue_, Named("n4"), MoveDirection::kRight).has_value());
  catalogue_.mutable_record(Named("n4")).set_hidden_mark(HiddenMark::kHiddenInNewWindow);
  EXPECT_TRUE(MoveTarget(catalogue_, Named("n4"), MoveDirection::kRight).has_value());
}

// kOnLabel makes the dragged branch a child of the target, after its children. kBeforeNode puts it
// just before the target in the target's list. kBelowAll with no target puts it at the end of the
// top level. A drop on itself, or anywhere inside its own branch such as n1 onto n3, is refused.
TEST_F(CatalogueCommandsTest, DropsFollowTheDropPointAndNeverLandInTheDraggedBranch) {
  struct Case {
    const char* dragged;
    const char* target;
    DropPoint point;
    std::string_view after;  // empty: refused
  } cases[] = {
      {"n6", "n1", DropPoint::kOnLabel, "n1 .n2 .n3 .n6 ..n7 n4 .n5"},
      {"n6", "n3", DropPoint::kBeforeNode, "n1 .n2 .n6 ..n7 .n3 n4 .n5"},
      {"n2", "n4", DropPoint::kBeforeNode, "n1 .n3 n2 n4 .n5 n6 .n7"},
      {"n3", "n2", DropPoint::kBeforeNode, "n1 .n3 .n2 n4 .n5 n6 .n7"},
      {"n2", "", DropPoint::kBelowAll, "n1 .n3 n4 .n5 n6 .n7 n2"},
      {"n1", "n1", DropPoint::kOnLabel, ""},
      {"n1", "n1", DropPoint::kBeforeNode, ""},
      {"n1", "n3", DropPoint::kOnLabel, ""},
      {"n4", "n5", DropPoint::kBeforeNode, ""},
  };
  for (const Case& c : cases) {
    catalogue_ = Catalogue();
    SetUp();
    // An empty target name means no node, as a drop below all entries has.
    const NodeHandle target = *c.target ? Named(c.target) : NodeHandle{};
    const std::optional<Place> place = DropTarget(catalogue_, Named(c.dragged), target, c.point);
    if (c.after.empty()) {
      EXPECT_FALSE(place.has_value()) << c.dragged << " on " << c.target;
      continue;
    }
    ASSERT_TRUE(place.has_value()) << c.dragged << " on " << c.target;
    ASSERT_TRUE(catalogue_.MoveBranch(Named(c.dragged), *place).ok());
    EXPECT_EQ(Outline(catalogue_), c.after) << c.dragged << " on " << c.target;
  }
}

// The choice is the next sibling if there is one, else the entry just before in pre-order. So n6
// gives n5, the end of n4's branch, not its sibling n4; n7, with no siblings, gives n6.
TEST_F(CatalogueCommandsTest, TheEntryAfterARemovalIsTheNextSiblingElseTheOneBefore) {
  struct Case {
    const char* removed;
    const char* next;  // empty: none
  } cases[] = {
      {"n2", "n3"}, {"n3", "n2"}, {"n1", "n4"}, {"n6", "n5"}, {"n7", "n6"}, {"n5", "n4"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EntryAfterRemoval(catalogue_, Named(c.removed)), Named(c.next)) << c.removed;
  }
  Catalogue single;
  // A lone entry has neither, so the result is an invalid handle.
  const NodeHandle only = *single.Insert(Place::AtRoot(CatalogueTree::kVisible), "x", {});
  EXPECT_FALSE(EntryAfterRemoval(single, only).valid());
}

TEST_F(CatalogueCommandsTest, DeletedBranchesWaitInTheBinWithTheirHandles) {
  const NodeHandle n1 = Named("n1");
  const NodeHandle n3 = Named("n3");
  const NodeHandle n5 = Named("n5");
  // n3 lies inside n1's branch and goes with it.
  const NodeHandle marked[] = {n5, n3, n1};
  // The roots are n1 and n5 in catalogue order, not in marking order. n3 is dropped because moving
  // n1 already carries it.
  const std::vector<NodeHandle> roots = BranchRootsInOrder(catalogue_, marked);
  ASSERT_EQ(roots, (std::vector<NodeHandle>{n1, n5}));
  for (NodeHandle root : roots) {
    ASSERT_TRUE(MoveToRecycleBin(catalogue_, root).ok());
  }
  EXPECT_EQ(Outline(catalogue_), "n4 n6 .n7");
  // The bin holds four entries: n1's branch brings n2 and n3 along, plus n5.
  EXPECT_EQ(catalogue_.Count(CatalogueTree::kRecycleBin), 4u);
  EXPECT_EQ(catalogue_.TreeOf(n3), CatalogueTree::kRecycleBin);
  // The handle of an entry in the bin stays usable, but it has no index, since it is no longer in
  // the visible catalogue.
  EXPECT_FALSE(catalogue_.IndexOf(n3).has_value());
  EXPECT_FALSE(MoveToRecycleBin(catalogue_, n3).ok()) << "already in the bin";
}

// A new order must hold exactly the nodes of that list. Refused are a missing n6, a repeated n4,
// and n2 from another list, and each refusal leaves the order as it was.
TEST_F(CatalogueCommandsTest, ANewOrderMustHoldExactlyTheNodesOfTheList) {
  const NodeHandle n1 = Named("n1");
  const NodeHandle n4 = Named("n4");
  const NodeHandle n6 = Named("n6");
  const Place roots = Place::AtRoot(CatalogueTree::kVisible);
  EXPECT_FALSE(catalogue_.ReorderList(roots, {n1, n4}).ok());
  EXPECT_FALSE(catalogue_.ReorderList(roots, {n1, n4, n4}).ok());
  EXPECT_FALSE(catalogue_.ReorderList(roots, {n1, n4, Named("n2")}).ok());
  EXPECT_EQ(Outline(catalogue_), kStart);
  ASSERT_TRUE(catalogue_.ReorderList(roots, {n6, n1, n4}).ok());
  EXPECT_EQ(Outline(catalogue_), "n6 .n7 n1 .n2 .n3 n4 .n5");
  // The index counts in pre-order over the whole visible tree: n6 0, n7 1, n1 2, n2 3, n3 4, n4 5.
  EXPECT_EQ(catalogue_.IndexOf(n4), 5u);
}

// Sorting reaches every level and ignores case, so Y comes before z. Descending reverses the
// children too. When a branch is given, only that branch's lists are sorted, so the top level
// stays "c b A".
TEST(CatalogueSortTest, SortsEachListByNameIgnoringCase) {
  Catalogue catalogue;
  const auto add = [&catalogue](NodeHandle parent, std::string_view name) {
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    return *catalogue.Insert(place, Gbk(name), {});
  };
  add({}, "b");
  const NodeHandle upper = add({}, "A");
  add(upper, "z");
  add(upper, "Y");
  add({}, "c");
  SortCatalogue(catalogue, SortOrder::kAscending);
  EXPECT_EQ(Outline(catalogue), "A .Y .z b c");
  SortCatalogue(catalogue, SortOrder::kDescending);
  EXPECT_EQ(Outline(catalogue), "c b A .z .Y");
  // Only inside one branch.
  SortCatalogue(catalogue, SortOrder::kAscending, upper);
  EXPECT_EQ(Outline(catalogue), "c b A .Y .z");
}

TEST(CatalogueSortTest, ChineseNamesSortByTheirReading) {
  // 丌 (ji) comes after 中 (zhong) in GBK byte order, but before it by its reading.
  EXPECT_GT(Gbk("丌"), Gbk("中"));
  // CompareEntryNames follows the reading order, not the GBK byte order checked above.
  EXPECT_LT(CompareEntryNames(Gbk("丌"), Gbk("中")), 0);
  EXPECT_LT(CompareEntryNames(Gbk("安"), Gbk("北")), 0);
  EXPECT_EQ(CompareEntryNames("Abc", "aBC"), 0);
  EXPECT_LT(CompareEntryNames("a", "b"), 0);
}

// The number is padded with zeros to the given width, and a wider number is kept whole (123 stays
// 123). NumberOr1 trims spaces, and any text that isn't wholly a number gives 1.
TEST(BatchRenameTest, NumbersArePaddedAndBadBoxesCountAsOne) {
  const std::string prefix = Gbk("第");
  EXPECT_EQ(NumberedName(prefix, 8, 2), Gbk("第08"));
  EXPECT_EQ(NumberedName(prefix, 10, 2), Gbk("第10"));
  EXPECT_EQ(NumberedName(prefix, 123, 2), Gbk("第123"));
  EXPECT_EQ(NumberOr1("8"), 8);
  EXPECT_EQ(NumberOr1(" 12 "), 12);
  EXPECT_EQ(NumberOr1("x"), 1);
  EXPECT_EQ(NumberOr1(""), 1);
  EXPECT_EQ(NumberOr1("3a"), 1);
}

TEST(ClearStoredDataTest, ForgetsTheDataAndKeepsNameKindAndShape) {
  // A new record gets an entry id; the checks below show the id survives the clearing.
  EntryRecord record = EntryRecord::CreateNew(false, LocalTime{}, SystemRandom());
  record.set_document_kind(DocumentKind::kPdfDocument);
  record.set_content_pos(100);
  record.set_content_length(50);
  record.set_link_pos(7);
  record.set_link_length(9);
  record.set_content_form(ContentForm::kOutsideFile);
  record.set_music_pos(3);
  record.set_music_length(4);
  record.set_music_kind(MusicKind::kMp3);
  record.set_music_location_and_word_wrap(11);
  record.set_inherit_music(true);
  record.set_attachment_count(2);
  record.set_attachment_table_pos(240);
  record.set_attachment_location(1);
  record.set_summary_pos(5);
  record.set_summary_length(6);
  record.set_bookmark_mark(true);
  record.set_reading_password_mark(true);
  record.set_hidden_mark(HiddenMark::kHidden);
  record.set_display_icon(kHiddenEntryImage);
  record.set_expand_on_open(true);
  record.set_use_web_template(true);
  record.set_plain_text_length(8);
  // Two raw bytes with no setter are set, to show that clearing zeroes them too.
  record.mutable_bytes()[41] = 9;
  record.mutable_bytes()[65] = 9;
  record.set_compression_state(CompressionState::kBothCompressed);
  const std::string id = record.entry_id();

  // Clearing forgets the lengths, links, music, attachments, marks and flags. It keeps the
  // document kind, content_pos, summary_pos and the id.
  ClearStoredData(record);
  EXPECT_EQ(record.content_length(), 0u);
  EXPECT_EQ(record.link_pos(), 0);
  EXPECT_EQ(record.link_length(), 0u);
  EXPECT_EQ(record.content_form(), ContentForm::kStored);
  EXPECT_EQ(record.music_pos(), 0u);
  EXPECT_EQ(record.music_length(), 0u);
  EXPECT_EQ(record.music_kind(), MusicKind::kNone);
  EXPECT_EQ(record.music_location_and_word_wrap(), 0);
  EXPECT_FALSE(record.inherit_music());
  // No attachment count may stay with a table position of 0: that is another entry's
  // table.
  EXPECT_EQ(record.attachment_count(), 0u);
  EXPECT_EQ(record.attachment_table_pos(), 0u);
  EXPECT_EQ(record.summary_length(), 0u);
  EXPECT_FALSE(record.bookmark_mark());
  EXPECT_FALSE(record.reading_password_mark());
  EXPECT_EQ(record.hidden_mark(), HiddenMark::kShown);
  EXPECT_EQ(record.display_icon(), 0) << "a hidden icon of an older book goes with the mark";
  EXPECT_FALSE(record.expand_on_open());
  EXPECT_FALSE(record.use_web_template());
  EXPECT_EQ(record.plain_text_length(), 0u);
  EXPECT_EQ(record.bytes()[41], 0);
  EXPECT_EQ(record.bytes()[65], 0);
  // A record marked kBothCompressed comes back as kDocumentCompressed.
  EXPECT_EQ(record.compression_state(), CompressionState::kDocumentCompressed);
  EXPECT_EQ(record.document_kind(), DocumentKind::kPdfDocument);
  EXPECT_EQ(record.content_pos(), 100u);
  EXPECT_EQ(record.summary_pos(), 5u);
  EXPECT_EQ(record.entry_id(), id);
}

// Each holder record gives a top-level leaf that counts as having data; outside-file and
// web-address forms count as data too. None of d0 to d5 is listed, nor are the parents n1, n4 and
// n6. That leaves only the plain leaves.
TEST_F(CatalogueCommandsTest, EntriesWithoutDataAreLeavesThatStoreNothing) {
  const std::vector<std::function<void(EntryRecord&)>> holding = {
      [](EntryRecord& r) { r.set_content_length(1); },
      [](EntryRecord& r) { r.set_music_length(1); },
      [](EntryRecord& r) { r.set_attachment_count(1); },
      [](EntryRecord& r) { r.set_summary_length(1); },
      [](EntryRecord& r) { r.set_content_form(ContentForm::kOutsideFile); },
      [](EntryRecord& r) { r.set_content_form(ContentForm::kWebAddress); },
  };
  std::vector<NodeHandle> kept;
  for (size_t i = 0; i < holding.size(); ++i) {
    EntryRecord record;
    holding[i](record);
    // Named d0 to d5 after their place in holding.
    kept.push_back(Add({}, "d" + std::to_string(i), record));
  }
  std::vector<std::string> empty;
  for (NodeHandle node : EntriesWithoutData(catalogue_)) {
    empty.push_back(gbk::ToUtf8Lossy(catalogue_.name(node)));
  }
  // Parents are kept, link entries are kept, every entry with data is kept.
  EXPECT_EQ(empty, (std::vector<std::string>{"n2", "n3", "n5", "n7"}));
}

// Nine entries are added, but empty_x stores nothing and stays out of the name index list, which
// leaves 8. Names compare with case here, so X is not a repeat of x.
TEST(RepeatedNamesTest, OneOfEveryRunOfEqualNamesStays) {
  Catalogue catalogue;
  EntryRecord stored;
  stored.set_content_length(10);
  const auto add = [&](NodeHandle parent, std::string_view name, const EntryRecord& record) {
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    return *catalogue.Insert(place, std::string(name), record);
  };
  const NodeHandle x1 = add({}, "x", stored);
  const NodeHandle y = add({}, "y", stored);
  const NodeHandle x2 = add({}, "x", stored);
  const NodeHandle upper_x = add({}, "X", stored);  // another name, however it sorts
  const NodeHandle x3 = add({}, "x", stored);
  const NodeHandle empty_x = add({}, "x", EntryRecord{});  // not in the index list
  const NodeHandle parent_y = add({}, "y", stored);
  add(parent_y, "child", stored);
  const NodeHandle y2 = add({}, "y", stored);

  const std::vector<IndexListItem> list = NameIndexList(catalogue);
  EXPECT_EQ(list.size(), 8u);
  // Of x1, x2 and x3 only the last, x3, stays. Of y, parent_y and y2, parent_y stays because it
  // has a child and y2 stays as the last, so only y goes. The result is in catalogue order.
  EXPECT_EQ(EntriesWithRepeatedNames(catalogue), (std::vector<NodeHandle>{x1, y, x2}))
      << "of x x x the last stays; y with children stays; the last y stays";
  (void)upper_x;
  (void)x3;
  (void)empty_x;
  (void)y2;

  // Searching from the top finds the second x; from the end it wraps to the top.
  const std::optional<size_t> first = FindNextDuplicate(list, 0);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(list[*first].name, "x");
  // Starting from the last item, the search wraps round to the top and finds the same x.
  EXPECT_EQ(FindNextDuplicate(list, list.size() - 1), first);
  const IndexListItem unique[] = {{"a", x1}, {"b", y}};
  // A list whose names are all different has no repeat to find.
  EXPECT_FALSE(FindNextDuplicate(unique, 0).has_value());
}

TEST_F(CatalogueCommandsTest, JumpTakesANumberWithinTheCatalogue) {
  // The number is 1-based in visible pre-order, so 7 is n7; spaces around it are trimmed.
  EXPECT_EQ(EntryByNumber(catalogue_, "1"), Named("n1"));
  EXPECT_EQ(EntryByNumber(catalogue_, " 7 "), Named("n7"));
  // Zero, numbers past the 7 entries, non-numbers, negatives and fractions all give an invalid
  // handle.
  for (const char* ignored : {"0", "8", "x", "", "-1", "2.5"}) {
    EXPECT_FALSE(EntryByNumber(catalogue_, ignored).valid()) << ignored;
  }
}

TEST_F(CatalogueCommandsTest, CountsNameTheTotalTheDescendantsAndTheIndex) {
  // The numbers are 7 entries in all, 1 descendant of n4, and 3 entries before n4 (n1, n2, n3).
  EXPECT_EQ(EntryCountsMessage(catalogue_, Named("n4")),
            "目录总数：7\n当前目录的子目录数：1\n当前目录前面的目录数：3");
  EXPECT_EQ(DescendantCount(catalogue_, Named("n1")), 2u);
}

TEST(ClipboardNameTest, TrimmedCutTo200CharactersAndOnOneLine) {
  // Line breaks are removed and the ends trimmed, so "  a\r\nb  " becomes "ab".
  EXPECT_EQ(NameFromClipboardText("  a\r\nb  "), "ab");
  std::string long_text;
  for (int i = 0; i < 150; ++i) {
    // 150 pairs make 300 characters; cutting at 200 keeps 100 pairs of 2 + 1 bytes, which is 300
    // bytes.
    long_text += Gbk("中") + "a";
  }
  const std::string name = NameFromClipboardText(long_text);
  EXPECT_EQ(name.size(), 100u * 3);  // 200 characters: 100 double-byte, 100 single
}

TEST_F(CatalogueCommandsTest, AShiftClickMarksTheRangeExceptProtectedEntries) {
  catalogue_.mutable_record(Named("n3")).set_reading_password_mark(true);
  // The range runs in pre-order from n2 to n5, whichever end was clicked first. n3 is left out
  // because it has a reading password.
  const std::vector<NodeHandle> range = ShiftClickRange(catalogue_, Named("n5"), Named("n2"));
  EXPECT_EQ(range, (std::vector<NodeHandle>{Named("n2"), Named("n4"), Named("n5")}));
}

TEST_F(CatalogueCommandsTest, AHiddenEntryShowsItsOwnIconAgainOnceShown) {
  const NodeHandle node = Named("n2");
  EntryRecord& record = catalogue_.mutable_record(node);
  record.set_display_icon(5);
  SetHiddenMark(record, HiddenMark::kHidden);
  // While an entry is hidden, the hidden image shows instead of its own icon 5.
  EXPECT_EQ(NodeImages(catalogue_, node, false, false).image, kHiddenEntryImage);
  SetHiddenMark(record, HiddenMark::kShown);
  EXPECT_EQ(NodeImages(catalogue_, node, false, false).image, 5);
  // The last argument true shows the marked image in place of the entry's own icon.
  EXPECT_EQ(NodeImages(catalogue_, node, false, true).image, kMarkedEntryImage);
  // An older book hid it by writing the hidden image into the icon byte.
  record.set_display_icon(kHiddenEntryImage);
  record.set_hidden_mark(HiddenMark::kHidden);
  SetHiddenMark(record, HiddenMark::kShown);
  // Once shown again, the hidden image is not kept as the entry's own icon.
  EXPECT_EQ(NodeImages(catalogue_, node, false, false).image, 2);
}

TEST_F(CatalogueCommandsTest, NewEntriesGoBesideUnderOrBeforeTheSelectedOne) {
  const NodeHandle n2 = Named("n2");
  // kSameLevel adds at the end of the selected entry's own list, under n1.
  const Place same = PlaceForNewEntry(catalogue_, n2, AddPosition::kSameLevel);
  EXPECT_EQ(same.parent, Named("n1"));
  EXPECT_EQ(same.position, Place::kAtEnd);
  EXPECT_EQ(PlaceForNewEntry(catalogue_, n2, AddPosition::kChild).parent, n2);
  // kBefore takes the selected entry's position: n3 is at index 1 under n1.
  const Place before = PlaceForNewEntry(catalogue_, Named("n3"), AddPosition::kBefore);
  EXPECT_EQ(before.parent, Named("n1"));
  EXPECT_EQ(before.position, 1u);
  // With no selection in an empty catalogue, the new entry goes to the top level, shown by the
  // invalid parent.
  const Place empty = PlaceForNewEntry(Catalogue(), NodeHandle{}, AddPosition::kChild);
  EXPECT_FALSE(empty.parent.valid());
  EXPECT_EQ(DefaultEntryName(12), Gbk("目录12"));
}

}  // namespace
}  // namespace mz
