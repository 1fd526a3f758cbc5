// Catalogue commands and entry properties on the open book of a workbench: each command
// checked on the tree, the current entry and the entry marks, then saved through the
// real writer and opened again.
#include "app/catalogue_editor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/entry_property_editor.h"
#include "base/gbk.h"
#include "catalogue/entry_template.h"
#include "storage/block_codec.h"
#include "storage/book_format.h"
#include "storage/book_reader.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "support/book_file_edit.h"
#include "support/failure_cases.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Catalogue names are held as GBK; the tests compare them as UTF-8 strings.
std::string Utf8(std::string_view gbk_text) {
  return gbk::ToUtf8Lossy(gbk_text);
}

// The document every fixture entry holds: its name in a text.
std::string TextOf(std::string_view name_utf8) {
  // SaveAndReopen and the bin test compare the stored documents with this text, so a record that
  // ends up under the wrong node shows as a text mismatch.
  return "text of " + std::string(name_utf8);
}

// Public, so that the command table's functions can reach the fixture.
class CatalogueEditorTest : public ::testing::Test {
 public:
  // The working folder is made inside the temp directory, so each test starts from an empty one;
  // temp_ and the three test doubles are declared before workbench_, so they are built before it
  // and destroyed after it.
  CatalogueEditorTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_) {}

  // Stores `text` as the document of `node` in the content store.
  Status StoreText(NodeHandle node, const std::string& text) {
    EntryRecord& record = workbench_.catalogue().mutable_record(node);
    DataStore store(workbench_.working_folder().StorePath(Store::kContent));
    // Nothing in the record is changed until the append has succeeded, so a failed store leaves
    // the entry as it was.
    Result<StoreItemRef> item =
        store.AppendItem(EncodeChunked(text, Compression::kDefault, SystemRandom()));
    if (!item.ok()) {
      return item.status();
    }
    record.set_content_pos(item->pos);
    record.set_content_length(item->length);
    // The position, length and location must all be set, or ReadEntryPiece cannot find the item
    // after reopening.
    record.set_content_location(1);
    // Keyed by entry id rather than by name, because rename commands change names while the ids
    // stay with the nodes.
    texts_[record.entry_id()] = text;
    return Status::Ok();
  }

  NodeHandle AddEntry(const std::string& name, NodeHandle parent = {}) {
    // With no parent, the entry goes at the end of the visible tree's root level.
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    // Inserted through the catalogue directly, so the editor's entry limit and default naming do
    // not apply here.
    const NodeHandle node = *workbench_.catalogue().Insert(place, Gbk(name), record);
    EXPECT_TRUE(StoreText(node, TextOf(name)).ok());
    ids_[name] = record.entry_id();
    // Marks the book as having unsaved changes, as an edit through the editor would.
    workbench_.MarkChanged();
    return node;
  }

  // Fixture:
  //   A
  //     A1
  //     A2
  //       A21
  //   B
  //   C
  void BuildBook() {
    ASSERT_TRUE(workbench_.NewBook().ok());
    // Cleared together with the new book, because the case table calls BuildBook once for each
    // case.
    ids_.clear();
    texts_.clear();
    const NodeHandle a = AddEntry("A");
    AddEntry("A1", a);
    const NodeHandle a2 = AddEntry("A2", a);
    AddEntry("A21", a2);
    AddEntry("B");
    AddEntry("C");
  }

  // Returns the first node in pre-order with that name, or an invalid handle when none has it;
  // with repeated names, later ones cannot be reached.
  NodeHandle Named(std::string_view name_utf8) const {
    const Catalogue& catalogue = workbench_.catalogue();
    for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
      if (catalogue.name(node) == Gbk(name_utf8)) {
        return node;
      }
    }
    return NodeHandle{};
  }

  std::string NameOf(NodeHandle node) const {
    const Catalogue& catalogue = workbench_.catalogue();
    return node.valid() && catalogue.Contains(node) ? Utf8(catalogue.name(node)) : "<none>";
  }

  // The catalogue in pre-order: a '.' per level, then the name. Checks on the way that
  // every record carries the entry id its name had when the entry was made, so that a
  // record that strayed from its node shows.
  std::string Outline() {
    const Catalogue& catalogue = workbench_.catalogue();
    std::string outline;
    for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
      const std::string name = Utf8(catalogue.name(node));
      if (!outline.empty()) {
        outline += ' ';
      }
      // Depth 0 adds no dot, so BuildBook's tree reads "A .A1 .A2 ..A21 B C".
      outline.append(catalogue.Depth(node), '.');
      outline += name;
      // Names with no recorded id, such as entries a command has just added, are listed without
      // the id check.
      const auto id = ids_.find(name);
      if (id != ids_.end()) {
        EXPECT_EQ(catalogue.record(node).entry_id(), id->second) << "record of " << name;
      }
    }
    return outline;
  }

  // Saves, opens the file again and checks that it holds the same catalogue and that
  // record n belongs to node n: its id and the document stored for that id.
  void SaveAndReopen(const std::string& expected_outline, const std::string& label) {
    // Every call saves to the same path; OpenBook then replaces the catalogue, so the outline and
    // records checked below come from the file.
    const fs::path path = temp_ / "book.mzs";
    ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok()) << label;
    ASSERT_TRUE(workbench_.OpenBook(path).ok()) << label;
    EXPECT_EQ(Outline(), expected_outline) << label << " (reopened)";
    const Catalogue& catalogue = workbench_.catalogue();
    for (size_t index = 0; index < catalogue.visible_count(); ++index) {
      const std::string name = Utf8(catalogue.name(catalogue.NodeAtIndex(index)));
      const EntryRecord& record = *catalogue.RecordAtIndex(index);
      // Entries without a document, such as those added with no editor text, have nothing to read
      // and are skipped.
      if (record.content_length() == 0) {
        continue;
      }
      Result<std::string> text =
          ReadEntryPiece(record, EntryPiece::kContent, workbench_.data_sources());
      ASSERT_TRUE(text.ok()) << label << ": " << name;
      // A record whose id is not in texts_ is compared against an empty string.
      EXPECT_EQ(*text, texts_[record.entry_id()]) << label << ": record " << index;
    }
  }

  TempDir temp_;  // the working folder and the books
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
  // Built on workbench_, so it is declared after it.
  CatalogueEditor editor_{workbench_};
  std::map<std::string, std::string> ids_;    // name (UTF-8) -> entry id
  std::map<std::string, std::string> texts_;  // entry id -> document
};

// The outline BuildBook produces; every case and check that expects no change compares against it.
constexpr const char* kFixture = "A .A1 .A2 ..A21 B C";

TEST_F(CatalogueEditorTest, EachCommandChangesTheTreeAndTheCurrentEntryAndSavesThatWay) {
  struct Case {
    const char* label;
    const char* current;  // before the command
    // Runs the command on the fixture; ASSERTs inside the lambda end only the lambda, and the loop
    // then checks the outline.
    std::function<void(CatalogueEditorTest&)> command;
    const char* outline;  // after
    const char* current_after;
  };
  // Adds a child of the current entry while the editor holds `text`; the new name is taken from
  // that text, and the callback stores the document under that name, so SaveAndReopen can read it
  // back.
  const auto editor_with = [](std::string text) {
    return [text](CatalogueEditorTest& t) {
      EditorState editor{true, Gbk(text), [&t](NodeHandle node) {
                           return t.StoreText(node, TextOf(t.NameOf(node)));
                         }};
      Result<NodeHandle> added = t.editor_.Add(AddPosition::kChild, editor, NewEntryOptions{});
      ASSERT_TRUE(added.ok()) << added.status().message();
    };
  };
  // Each case starts from the fixture with `current` as the current entry. Left makes A21 a
  // sibling after A2. Right makes B the last child of A, its previous sibling, and does nothing to
  // a first child. Up and down move a whole branch past its neighbour.
  const Case cases[] = {
      {"add same level", "A2",
       [](CatalogueEditorTest& t) {
         // Default names are 目录 plus a number: 7 for an entry added to the six, and 6 for C, the
         // sixth entry in pre-order, when it is renamed to blanks.
         ASSERT_TRUE(t.editor_.Add(AddPosition::kSameLevel, {}, {}).ok());
       },
       "A .A1 .A2 ..A21 .目录7 B C", "目录7"},
      {"add child named from the editor's first line", "A2",
       editor_with("\r\n第一章 总论。本章说明\r\n下一行"), "A .A1 .A2 ..A21 ..第一章 总论 B C",
       "第一章 总论"},
      {"four blanks end the name", "B", editor_with("  Part one    of the book"),
       "A .A1 .A2 ..A21 B .Part one C", "Part one"},
      {"add before", "B",
       [](CatalogueEditorTest& t) {
         // Adding before B puts the new entry at the root level just ahead of B, and it becomes
         // current.
         ASSERT_TRUE(t.editor_.Add(AddPosition::kBefore, {}, {}).ok());
       },
       "A .A1 .A2 ..A21 目录7 B C", "目录7"},
      {"up", "B",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kUp).ok()); },
       "B A .A1 .A2 ..A21 C", "B"},
      {"down", "A1",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kDown).ok()); },
       "A .A2 ..A21 .A1 B C", "A1"},
      {"left", "A21",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kLeft).ok()); },
       "A .A1 .A2 .A21 B C", "A21"},
      {"right", "B",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kRight).ok()); },
       "A .A1 .A2 ..A21 .B C", "B"},
      {"right of a first child does nothing", "A1",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kRight).ok()); },
       kFixture, "A1"},
      {"top", "C",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kTop).ok()); },
       "C A .A1 .A2 ..A21 B", "C"},
      {"bottom", "A",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Move(MoveDirection::kBottom).ok()); },
       "B C A .A1 .A2 ..A21", "A"},
      {"drop on a label", "C",
       [](CatalogueEditorTest& t) {
         // Dropping onto a label makes C the last child of A1.
         ASSERT_TRUE(t.editor_.Drop(t.Named("C"), t.Named("A1"), DropPoint::kOnLabel).ok());
       },
       "A .A1 ..C .A2 ..A21 B", "C"},
      {"drop below all", "A2",
       [](CatalogueEditorTest& t) {
         // A drop below all needs no target: A2 and its branch go to the end of the root level.
         ASSERT_TRUE(t.editor_.Drop(t.Named("A2"), {}, DropPoint::kBelowAll).ok());
       },
       "A .A1 B C A2 .A21", "A2"},
      {"drop into its own branch is refused", "A",
       [](CatalogueEditorTest& t) {
         // A branch cannot be dropped into one of its own descendants or before itself; both are
         // refused and the tree stays as the fixture.
         EXPECT_FALSE(t.editor_.Drop(t.Named("A"), t.Named("A21"), DropPoint::kOnLabel).ok());
         EXPECT_FALSE(t.editor_.Drop(t.Named("A2"), t.Named("A2"), DropPoint::kBeforeNode).ok());
       },
       kFixture, "A"},
      {"delete: the previous entry becomes current", "A2",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Delete().ok()); }, "A .A1 B C", "A1"},
      {"delete: the next sibling becomes current", "A",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Delete().ok()); }, "B C", "B"},
      {"delete the marked entries", "A1",
       [](CatalogueEditorTest& t) {
         // Ctrl-click adds B to the marks beside the current A1, so Delete takes both; A2 then
         // becomes current, and the multi-selection ends.
         t.editor_.Click(t.Named("B"), ClickModifier::kCtrl);
         ASSERT_TRUE(t.editor_.Delete().ok());
         EXPECT_FALSE(t.workbench_.marks().multi_selection_active());
       },
       "A .A2 ..A21 C", "A2"},
      {"delete and restore", "A2",
       [](CatalogueEditorTest& t) {
         // The handle is kept so that Restore can find the node in the bin after the delete.
         const NodeHandle a2 = t.Named("A2");
         ASSERT_TRUE(t.editor_.Delete().ok());
         // With C current, the restored branch returns at the root level between B and C, and it
         // becomes current.
         t.workbench_.marks().set_current(t.Named("C"));
         ASSERT_TRUE(t.editor_.Restore(a2).ok());
       },
       "A .A1 B A2 .A21 C", "A2"},
      {"sort descending", "A2",
       [](CatalogueEditorTest& t) { ASSERT_TRUE(t.editor_.Sort(SortOrder::kDescending).ok()); },
       "C B A .A2 ..A21 .A1", "A2"},
      {"rename", "B",
       [](CatalogueEditorTest& t) {
         // Blanks and line breaks at both ends are trimmed, but the inner blank of "新 名" stays; a
         // name of blanks only gets the default name.
         ASSERT_TRUE(t.editor_.Rename(t.Named("A1"), Gbk(" \r\n新 名  ")).ok());
         ASSERT_TRUE(t.editor_.Rename(t.Named("C"), "  ").ok());
       },
       "A .新 名 .A2 ..A21 B 目录6", "B"},
      {"batch rename", "A1",
       [](CatalogueEditorTest& t) {
         // Shift-click marks the pre-order range from A1 to C (A1, A2, A21, B, C). Numbering
         // starts at 8 and is padded to 2 digits, so the names run from 第08 to 第12.
         t.editor_.Click(t.Named("C"), ClickModifier::kShift);
         t.workbench_.marks().set_current(t.Named("C"));  // the tree selects the clicked one
         ASSERT_TRUE(t.editor_.BatchRename(Gbk("第"), "8", "2").ok());
       },
       "A .第08 .第09 ..第10 第11 第12", "第12"},
      {"name from the clipboard", "B",
       [](CatalogueEditorTest& t) {
         // The clipboard text is trimmed and its line break dropped, and the result names the
         // current entry B.
         ASSERT_TRUE(t.editor_.NameFromClipboard(Gbk("  剪切板\r\n文字 ")).ok());
       },
       "A .A1 .A2 ..A21 剪切板文字 C", "剪切板文字"},
      {"jump", "A",
       [](CatalogueEditorTest& t) {
         // Jump counts from 1 in pre-order, so "4" makes A21 current; "99" is past the end but
         // still succeeds and leaves A21 current.
         ASSERT_TRUE(t.editor_.Jump("4").ok());
         ASSERT_TRUE(t.editor_.Jump("99").ok());
       },
       kFixture, "A21"},
  };
  for (const Case& c : cases) {
    BuildBook();
    // So that each case starts with only its current entry marked, whatever the previous case
    // clicked.
    workbench_.marks().ClearMultiSelection();
    workbench_.marks().set_current(Named(c.current));
    // Guards the starting state, so a failure below belongs to the command alone.
    ASSERT_EQ(Outline(), kFixture);
    c.command(*this);
    EXPECT_EQ(Outline(), c.outline) << c.label;
    EXPECT_EQ(NameOf(workbench_.marks().current()), c.current_after) << c.label;
    // Names changed by the command keep the records they had: the ids follow the
    // nodes, so the new names take the ids of the old ones.
    ids_.clear();
    // Ids are taken from the tree after the command, which also covers entries the command added.
    for (NodeHandle node : workbench_.catalogue().Preorder(CatalogueTree::kVisible)) {
      ids_[Utf8(workbench_.catalogue().name(node))] =
          workbench_.catalogue().record(node).entry_id();
    }
    SaveAndReopen(c.outline, c.label);
  }
}

TEST_F(CatalogueEditorTest, ABranchOfFiveComesBackFromTheBinWithItsIdsAndDocuments) {
  BuildBook();
  // With A22, the branch under A holds five entries: A, A1, A2, A21 and A22.
  AddEntry("A22", Named("A2"));
  const fs::path before = temp_ / "before.mzs";
  ASSERT_TRUE(workbench_.SaveTo(before, WriterMode::kSave).ok());

  workbench_.marks().set_current(Named("A"));
  ASSERT_TRUE(editor_.Delete().ok());
  // All five entries of the branch go into the bin, not only its top node.
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 5u);
  const fs::path deleted = temp_ / "deleted.mzs";
  ASSERT_TRUE(workbench_.SaveTo(deleted, WriterMode::kSaveAs).ok());

  ASSERT_TRUE(editor_.RestoreAll().ok());
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 0u);
  const fs::path restored = temp_ / "restored.mzs";
  ASSERT_TRUE(workbench_.SaveTo(restored, WriterMode::kSaveAs).ok());

  // Loads each file directly rather than through the workbench, so the three saved files can be
  // compared side by side.
  const auto load = [this](const fs::path& path) {
    LoadOptions options;
    options.working_folder = temp_.path();
    Result<LoadedBook> loaded = mz::LoadBook(path, options);
    EXPECT_TRUE(loaded.ok()) << loaded.status().message();
    return std::move(*loaded);
  };
  const LoadedBook original = load(before);
  const LoadedBook without = load(deleted);
  const LoadedBook back = load(restored);
  // The book saved with the branch in the bin lists five lines fewer than the original.
  EXPECT_EQ(without.lines.size() + 5, original.lines.size());
  ASSERT_EQ(back.lines.size(), original.lines.size());
  // Only the book file and its layout are given; the other data sources are left empty.
  EntryDataSources from_original{before, original.layout, {}, {}, {}};
  EntryDataSources from_back{restored, back.layout, {}, {}, {}};
  // Line by line, the restored book must match the original in name, depth, id and creation time.
  for (size_t i = 0; i < original.lines.size(); ++i) {
    const EntryRecord& a = original.lines[i].record;
    const EntryRecord& b = back.lines[i].record;
    EXPECT_EQ(back.lines[i].name, original.lines[i].name) << i;
    EXPECT_EQ(back.lines[i].depth, original.lines[i].depth) << i;
    EXPECT_EQ(b.entry_id(), a.entry_id()) << i;
    EXPECT_EQ(b.created(), a.created()) << i;
    // The stored bytes themselves, not only what they decode to.
    const auto stored = [](const EntryRecord& record, const EntryDataSources& sources) {
      Result<ItemLocation> item = LocateEntryPiece(record, EntryPiece::kContent, sources);
      EXPECT_TRUE(item.ok());
      return ReadFileBytes(item->file).substr(item->data_offset, item->length);
    };
    EXPECT_EQ(stored(b, from_back), stored(a, from_original)) << i;
    // The document also decodes to the text AddEntry stored under that name.
    EXPECT_EQ(*ReadEntryPiece(b, EntryPiece::kContent, from_back), TextOf(back.lines[i].name)) << i;
  }
}

TEST_F(CatalogueEditorTest, TheMarksNameTheSameEntriesAfterMovesSortsAndDeletes) {
  BuildBook();
  EntryMarks& marks = workbench_.marks();
  HistoryRing& history = marks.history();
  // History slots 1 to 3 are filled, with position and high-water mark at 3; slot 0 is left alone
  // and not checked.
  history.entries[1] = Named("A1");
  history.entries[2] = Named("A21");
  history.entries[3] = Named("C");
  history.position = history.high_water = 3;
  marks.bookmarks() = {Named("B"), Named("A21")};
  // Both the list and the record marks are set, since after saving the list is rebuilt from the
  // record marks.
  workbench_.catalogue().mutable_record(Named("B")).set_bookmark_mark(true);
  workbench_.catalogue().mutable_record(Named("A21")).set_bookmark_mark(true);
  marks.page_bookmarks() = {PageBookmark{Named("A1"), "12"}};
  marks.search_results() = {Named("A2"), Named("C")};
  marks.set_home(Named("C"));
  marks.set_browse_window_entry(Named("A21"));
  marks.set_current(Named("C"));

  const auto names = [this](std::span<const NodeHandle> nodes) {
    std::vector<std::string> result;
    for (NodeHandle node : nodes) {
      result.push_back(NameOf(node));
    }
    return result;
  };
  using Names = std::vector<std::string>;
  // Home, current and the page bookmark on A1 must stay the same after every step; the other marks
  // are given per step.
  const auto check = [&](const char* step, const Names& history_names, const Names& bookmarks,
                         const Names& results, const char* browse) {
    EXPECT_EQ(names(std::span(history.entries).subspan(1, 3)), history_names) << step;
    EXPECT_EQ(names(marks.bookmarks()), bookmarks) << step;
    EXPECT_EQ(names(marks.search_results()), results) << step;
    EXPECT_EQ(NameOf(marks.home()), "C") << step;
    EXPECT_EQ(NameOf(marks.browse_window_entry()), browse) << step;
    EXPECT_EQ(NameOf(marks.current()), "C") << step;
    EXPECT_EQ(marks.page_bookmarks().size(), 1u) << step;
    EXPECT_EQ(NameOf(marks.page_bookmarks()[0].entry), "A1") << step;
  };

  // C is current, so it moves to the top of the root level; then B is dropped to become A1's
  // child.
  ASSERT_TRUE(editor_.Move(MoveDirection::kTop).ok());  // C to the top
  ASSERT_TRUE(editor_.Drop(Named("B"), Named("A1"), DropPoint::kOnLabel).ok());
  // Current is set back to C, which check expects.
  marks.set_current(Named("C"));
  check("moves", {"A1", "A21", "C"}, {"B", "A21"}, {"A2", "C"}, "A21");
  // After the moves the pre-order is C A A1 B A2 A21, so C is at 0 and the bookmarks B and A21 are
  // at 3 and 5.
  EXPECT_EQ(*marks.current_index(workbench_.catalogue()), 0u);
  EXPECT_EQ(EntryMarks::IndicesOf(workbench_.catalogue(), marks.bookmarks()),
            (std::vector<size_t>{3, 5}));

  // Sorting reorders the tree, but every mark still names the same nodes.
  ASSERT_TRUE(editor_.Sort(SortOrder::kDescending).ok());
  check("sort", {"A1", "A21", "C"}, {"B", "A21"}, {"A2", "C"}, "A21");

  // A2 goes into the bin with A21: they drop out of every mark.
  ASSERT_TRUE(editor_.DeleteBranch(Named("A2")).ok());
  check("delete", {"A1", "<none>", "C"}, {"B"}, {"C"}, "<none>");

  // Saved, the home entry is stored by its present index; the bookmark list comes
  // back from the marks in the records.
  const fs::path path = temp_ / "marks.mzs";
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  EXPECT_EQ(NameOf(workbench_.marks().home()), "C");
  EXPECT_EQ(names(workbench_.marks().bookmarks()), (Names{"B"}));
}

TEST_F(CatalogueEditorTest, ARestoredEntryIsABookmarkAgain) {
  BuildBook();
  // The bookmark mark lives in the record, which goes into the bin with A2's branch.
  workbench_.catalogue().mutable_record(Named("A21")).set_bookmark_mark(true);
  workbench_.marks().bookmarks() = {Named("A21")};
  const NodeHandle a2 = Named("A2");
  workbench_.marks().set_current(a2);
  ASSERT_TRUE(editor_.Delete().ok());
  EXPECT_TRUE(workbench_.marks().bookmarks().empty());
  // Restoring the branch puts A21 back into the bookmark list, because its record still carries
  // the mark.
  ASSERT_TRUE(editor_.Restore(a2).ok());
  EXPECT_EQ(workbench_.marks().bookmarks(), std::vector<NodeHandle>{Named("A21")});
}

TEST_F(CatalogueEditorTest, AReadOnlyBookRefusesEveryChange) {
  BuildBook();
  const fs::path path = temp_ / "book.mzs";
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
  // Writes the read-only opening mode into the saved header, so the reopened book is read-only.
  ASSERT_TRUE(testing::RewriteBookHeader(path, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
              }).ok());
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  ASSERT_TRUE(workbench_.read_only());
  workbench_.marks().set_current(Named("A2"));
  const std::string before = Outline();
  // Noted so that the end can check that no command asked anything.
  const size_t shown = prompts_.shown().size();
  EntryPropertyEditor properties(workbench_);
  const std::vector<std::pair<const char*, std::function<Status()>>> commands = {
      {"add", [&] { return editor_.Add(AddPosition::kChild, {}, {}).status(); }},
      {"rename", [&] { return editor_.Rename(Named("A"), "x"); }},
      {"move", [&] { return editor_.Move(MoveDirection::kUp); }},
      {"drop", [&] { return editor_.Drop(Named("C"), Named("A"), DropPoint::kOnLabel); }},
      {"delete", [&] { return editor_.Delete(); }},
      {"sort", [&] { return editor_.Sort(SortOrder::kAscending); }},
      {"clear", [&] { return editor_.ClearContents(ClearScope::kAll); }},
      {"empty entries", [&] { return editor_.DeleteEntriesWithoutData(); }},
      {"repeated names", [&] { return editor_.DeleteRepeatedNames(); }},
      {"show hidden", [&] { return editor_.ShowAllHidden(); }},
      {"font",
       [&] {
         return editor_.SetFont(Named("A"), EntryFont{12, 0, 1});
       }},
      {"page flip", [&] { return properties.ApplyPageFlip(PageFlipSettings{}); }},
      {"summary", [&] { return properties.StoreSummary("s"); }},
  };
  // Each command must be refused with the read-only message and must not have shown it itself.
  for (const auto& [label, command] : commands) {
    const Status status = command();
    EXPECT_TRUE(status.IsRefused()) << label;
    EXPECT_FALSE(status.shown()) << label << ": the window tells it";
    EXPECT_EQ(status.message(), kReadOnlyCommandMessage) << label;
  }
  EXPECT_EQ(Outline(), before);
  // Still saved: no refused command marked the book as changed.
  EXPECT_EQ(workbench_.change_state(), ChangeState::kSaved);
  EXPECT_EQ(prompts_.shown().size(), shown) << "nothing was asked";
  editor_.ShowCounts();  // allowed in every mode
  // Six entries in all, one child under the current A2 (A21), and two entries before it (A and
  // A1).
  EXPECT_EQ(prompts_.texts().back(), "目录总数：6\n当前目录的子目录数：1\n当前目录前面的目录数：2");
}

TEST_F(CatalogueEditorTest, DestructiveCommandsAskAndRecycle) {
  BuildBook();
  // An entry with no document; the next one has none either, but its outside-file form counts as
  // data.
  const NodeHandle empty = AddEntry("empty");
  workbench_.catalogue().mutable_record(empty).set_content_length(0);
  const NodeHandle link = AddEntry("link");
  EntryRecord& link_record = workbench_.catalogue().mutable_record(link);
  link_record.set_content_length(0);
  link_record.set_content_form(ContentForm::kOutsideFile);
  // x1 is the first of two entries named x, and the one that the repeated-names command sends to
  // the bin.
  const NodeHandle x1 = AddEntry("x");
  AddEntry("x");

  // Cancel still shows the question, which counts one entry because the link is left out, and
  // moves nothing to the bin.
  prompts_.Script(MessageAnswer::kCancel);
  ASSERT_TRUE(editor_.DeleteEntriesWithoutData().ok());
  EXPECT_EQ(prompts_.shown().back().text, "共有1个空文档的目录，是否把它们删除到回收站??");
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 0u);

  prompts_.Script(MessageAnswer::kOk);
  ASSERT_TRUE(editor_.DeleteEntriesWithoutData().ok());
  EXPECT_EQ(workbench_.catalogue().TreeOf(empty), CatalogueTree::kRecycleBin);
  EXPECT_EQ(workbench_.catalogue().TreeOf(link), CatalogueTree::kVisible) << "a link is data";

  prompts_.Script(MessageAnswer::kOk);
  ASSERT_TRUE(editor_.DeleteRepeatedNames().ok());
  EXPECT_EQ(workbench_.catalogue().TreeOf(x1), CatalogueTree::kRecycleBin);
  // The later x stays, and ids_["x"] holds that later entry's id, so the outline's id check
  // passes.
  EXPECT_EQ(Outline(), "A .A1 .A2 ..A21 B C link x");

  // Both come back.
  ASSERT_TRUE(editor_.RestoreAll().ok());
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 0u);
  // Ten visible entries: the six of the fixture, plus empty, link and the two x entries.
  EXPECT_EQ(workbench_.catalogue().visible_count(), 10u);

  // Emptying the bin and deleting from it ask too; Cancel keeps everything.
  workbench_.marks().set_current(Named("B"));
  // B goes into the bin, so the bin commands below have one entry to work on.
  ASSERT_TRUE(editor_.Delete().ok());
  prompts_.Script(MessageAnswer::kCancel);
  ASSERT_TRUE(editor_.EmptyBin().ok());
  EXPECT_EQ(prompts_.shown().back().text, "是否要清空回收站??");
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 1u);
  prompts_.Script(MessageAnswer::kOk);
  ASSERT_TRUE(
      editor_.DeleteFromBin(workbench_.catalogue().RootNodes(CatalogueTree::kRecycleBin)[0]).ok());
  EXPECT_EQ(prompts_.shown().back().text, "是否要删除选中的节点??");
  EXPECT_EQ(workbench_.catalogue().Count(CatalogueTree::kRecycleBin), 0u);
}

TEST_F(CatalogueEditorTest, ClearingABranchForgetsItsDataAndItsBookmarks) {
  BuildBook();
  workbench_.catalogue().mutable_record(Named("A21")).set_bookmark_mark(true);
  workbench_.catalogue().mutable_record(Named("A21")).set_attachment_count(3);
  workbench_.marks().bookmarks() = {Named("A21")};
  workbench_.marks().set_current(Named("A2"));
  prompts_.Script(MessageAnswer::kOk);
  // Only A2 and its branch are cleared; A1 keeps its document.
  ASSERT_TRUE(editor_.ClearContents(ClearScope::kCurrentBranch).ok());
  EXPECT_EQ(prompts_.shown().back().text, "是否清空当前目录及子目录内容??");
  const Catalogue& catalogue = workbench_.catalogue();
  EXPECT_EQ(catalogue.record(Named("A2")).content_length(), 0u);
  // The attachment count is cleared along with the document.
  EXPECT_EQ(catalogue.record(Named("A21")).attachment_count(), 0u);
  EXPECT_NE(catalogue.record(Named("A1")).content_length(), 0u);
  EXPECT_TRUE(workbench_.marks().bookmarks().empty());
  // The outline is unchanged after reopening; the cleared entries have zero length and are skipped
  // by the text check.
  SaveAndReopen(kFixture, "cleared");
}

TEST_F(CatalogueEditorTest, AddingFollowsTheLimitTheBlankOptionAndTheTemplate) {
  BuildBook();
  workbench_.marks().set_current(Named("B"));
  // "49" on: the new entry gets the default name and an empty document.
  bool stored = false;
  NewEntryOptions blank;
  blank.blank_new_entry = true;
  blank.default_icon = 3;
  // With the blank option the editor text is ignored: the default name is used, and the store
  // callback is never called.
  Result<NodeHandle> added = editor_.Add(AddPosition::kSameLevel,
                                         EditorState{true, Gbk("第一章"),
                                                     [&stored](NodeHandle) {
                                                       stored = true;
                                                       return Status::Ok();
                                                     }},
                                         blank);
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(NameOf(*added), "目录7");
  EXPECT_FALSE(stored);
  const EntryRecord& record = workbench_.catalogue().record(*added);
  EXPECT_EQ(record.content_length(), 0u);
  EXPECT_EQ(record.display_icon(), 5);
  EXPECT_EQ(record.document_kind(), DocumentKind::kRichText);

  // Without the editor a new entry is an empty web page.
  added = editor_.Add(AddPosition::kSameLevel, {}, {});
  ASSERT_TRUE(added.ok());
  EXPECT_EQ(workbench_.catalogue().record(*added).document_kind(), DocumentKind::kWebPageFolder);

  // A template gives the document and the name an import of it would give.
  const fs::path chosen = temp_ / "模板.txt";
  WriteFileBytes(chosen, "template text");
  // The chosen template is then found in the working folder's root, and RemoveTemplate takes it
  // away again.
  ASSERT_TRUE(editor_.ChooseTemplate(chosen).ok());
  NewEntryOptions with_template;
  with_template.entry_template = FindEntryTemplate(workbench_.working_folder().root());
  ASSERT_TRUE(with_template.entry_template.has_value());
  added = editor_.Add(AddPosition::kChild, {}, with_template);
  ASSERT_TRUE(added.ok()) << added.status().message();
  EXPECT_EQ(NameOf(*added), "mlmodefile");
  EXPECT_EQ(*ReadEntryPiece(workbench_.catalogue().record(*added), EntryPiece::kContent,
                            workbench_.data_sources()),
            "template text");
  ASSERT_TRUE(editor_.RemoveTemplate().ok());
  EXPECT_FALSE(FindEntryTemplate(workbench_.working_folder().root()).has_value());

  // A full catalogue refuses with the limit message and changes nothing.
  const size_t count = workbench_.catalogue().visible_count();
  // Filled through the catalogue directly, which has no limit check, so the count reaches exactly
  // the limit.
  for (size_t i = count; i < EntryLimit::kBeforeBookOpened; ++i) {
    (void)workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), "f", {});
  }
  // Refused and already shown with the limit message, and no entry is added.
  const Status full = editor_.Add(AddPosition::kSameLevel, {}, {}).status();
  EXPECT_TRUE(full.IsRefused());
  EXPECT_TRUE(full.shown());
  EXPECT_EQ(prompts_.texts().back(), "已达到最大目录数，10000\n另新建一文件吧!");
  EXPECT_EQ(workbench_.catalogue().visible_count(), EntryLimit::kBeforeBookOpened);
}

TEST_F(CatalogueEditorTest, PropertyPagesApplyToTheMarkedEntriesAndSurviveSaving) {
  BuildBook();
  EntryPropertyEditor properties(workbench_);
  workbench_.marks().set_current(Named("A1"));
  // Ctrl-click marks C along with the current A1, so the half-page flip goes to both.
  editor_.Click(Named("C"), ClickModifier::kCtrl);  // A1 and C marked
  PageFlipSettings flip;
  flip.mode = PageFlipMode::kHalfPage;
  ASSERT_TRUE(properties.ApplyPageFlip(flip).ok());
  // A plain click ends the multi-selection, so the settings below touch only B.
  editor_.Click(Named("C"), ClickModifier::kNone);  // ends the multi-selection

  // Option 61 on an entry holding a document asks; No changes nothing.
  workbench_.marks().set_current(Named("B"));
  Result<EntryProperties> loaded = properties.Open();
  ASSERT_TRUE(loaded.ok());
  OtherSettings other = loaded->other;
  other.outside_file = Gbk("文件/说明.doc");
  other.runnable_file = "run.exe";
  other.hidden = true;
  prompts_.Script(MessageAnswer::kNo);
  ASSERT_TRUE(properties.ApplyOther(other).ok());
  EXPECT_EQ(prompts_.shown().back().text, kOutsideFileQuestion);
  EXPECT_EQ(workbench_.catalogue().record(Named("B")).content_form(), ContentForm::kStored);
  prompts_.Script(MessageAnswer::kYes);
  // Yes turns B into an outside-file entry, with the runnable file and hidden flag applied as
  // well.
  ASSERT_TRUE(properties.ApplyOther(other).ok());
  // A web address for an outside-file entry is refused with its message.
  other.web_address = "http://example.com/";
  // The refusal comes back as Ok; only its message is shown.
  ASSERT_TRUE(properties.ApplyOther(other).ok());
  EXPECT_EQ(prompts_.texts().back(), kAlreadyOutsideFileMessage);

  ASSERT_TRUE(properties.StoreSummary(Gbk("摘要")).ok());

  const fs::path path = temp_ / "properties.mzs";
  ASSERT_TRUE(workbench_.SaveTo(path, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(path).ok());
  const Catalogue& catalogue = workbench_.catalogue();
  std::vector<std::string> half;
  for (NodeHandle node : catalogue.Preorder(CatalogueTree::kVisible)) {
    if (catalogue.record(node).page_flip_mode() == PageFlipMode::kHalfPage) {
      half.push_back(NameOf(node));
    }
  }
  // Only A1 and C carry the half-page flip after reopening.
  EXPECT_EQ(half, (std::vector<std::string>{"A1", "C"}));
  workbench_.marks().set_current(Named("B"));
  loaded = properties.Open();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(loaded->other.outside_file, Gbk("文件/说明.doc"));
  // As an outside-file entry, B keeps no stored document.
  EXPECT_EQ(catalogue.record(Named("B")).content_length(), 0u);
  EXPECT_EQ(loaded->other.runnable_file, "run.exe");
  EXPECT_TRUE(loaded->other.hidden);
  // The summary comes back with a CR LF appended.
  EXPECT_EQ(*properties.Summary(), Gbk("摘要") + "\r\n");

  // Shown again, and the link given up: a stored (empty) document once more.
  other = loaded->other;
  other.hidden = false;
  other.outside_file.clear();
  // Unhiding B and clearing the outside file make it stored again, and its link pos returns to 0.
  ASSERT_TRUE(properties.ApplyOther(other).ok());
  EXPECT_EQ(catalogue.record(Named("B")).hidden_mark(), HiddenMark::kShown);
  EXPECT_EQ(catalogue.record(Named("B")).content_form(), ContentForm::kStored);
  EXPECT_EQ(catalogue.record(Named("B")).link_pos(), 0);
}

// What a caller can tell apart: each refusal's code, and whether the editor has told the
// user already (then the window must not tell it again).
TEST_F(CatalogueEditorTest, RefusalsCarryTheirCodeAndWhetherTheyWereShown) {
  BuildBook();
  EntryPropertyEditor properties(workbench_);
  const fs::path not_a_template = temp_ / "x.exe";
  // An .exe name with matching bytes is a kind ChooseTemplate refuses, and it shows that refusal
  // itself.
  WriteFileBytes(not_a_template, "MZ");
  const testing::FailureCase cases[] = {
      {"drop into its own branch",
       [&] { return editor_.Drop(Named("A"), Named("A21"), DropPoint::kOnLabel); },
       StatusCode::kInvalidArgument, false},
      {"rename of no entry", [&] { return editor_.Rename(NodeHandle{}, "x"); },
       StatusCode::kNotFound, false},
      {"restore of an entry not in the bin", [&] { return editor_.Restore(Named("B")); },
       StatusCode::kNotFound, false},
      {"template of a wrong kind", [&] { return editor_.ChooseTemplate(not_a_template); },
       StatusCode::kInvalidArgument, true},
      {"properties without a current entry",
       [&] {
         // The current entry stays cleared for the next case, whose summary refusal depends on it,
         // so the order of the cases matters.
         workbench_.marks().set_current(NodeHandle{});
         return properties.Open().status();
       },
       StatusCode::kRefused, true},
      {"summary without a current entry", [&] { return properties.StoreSummary("s"); },
       StatusCode::kRefused, false},
  };
  // Checks each case's status code and shown flag against the expectations in its row.
  testing::ExpectFailures(cases, prompts_);
  // None of the refusals changed the tree.
  EXPECT_EQ(Outline(), kFixture);
}

}  // namespace
}  // namespace mz
