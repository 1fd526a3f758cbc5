// The reading aids around the catalogue: entry bookmarks kept in the book, page
// bookmarks and the notes pad kept per reader in the settings folder, the index list
// and its lookup, the reading statistics address.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/entry_bookmarks.h"
#include "app/index_list.h"
#include "app/reader_files.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::TempDir;

// Fixture with a workbench over a temporary folder, used for entry bookmarks, page bookmarks,
// notes and the index list.
class ReadingAidsTest : public ::testing::Test {
 protected:
  ReadingAidsTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_) {}

  // A content length of 1 by default makes the entry count as having a document. The index list
  // test passes 0 to get an entry that is left out. MarkChanged makes the book need saving.
  NodeHandle AddEntry(const std::string& name, uint32_t content_length = 1) {
    EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    record.set_content_length(content_length);
    const NodeHandle node =
        *workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk(name), record);
    workbench_.MarkChanged();
    return node;
  }

  NodeHandle Node(size_t index) { return workbench_.catalogue().NodeAtIndex(index); }
  // Gives the catalogue indices of the bookmarked entries, in the order of the bookmark list.
  std::vector<size_t> Bookmarked() {
    return EntryMarks::IndicesOf(workbench_.catalogue(), workbench_.marks().bookmarks());
  }

  TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(ReadingAidsTest, EntryBookmarksAreListedOnceAndSurviveSaveAndReopen) {
  for (const char* name : {"a", "b", "c"}) {
    AddEntry(name);
  }
  EXPECT_TRUE(AddEntryBookmark(workbench_, Node(2)));
  EXPECT_FALSE(AddEntryBookmark(workbench_, Node(2))) << "twice lists it once";
  EXPECT_TRUE(AddEntryBookmark(workbench_, Node(0)));
  // Before saving, the list keeps the order in which bookmarks were added: 2, then 0.
  EXPECT_EQ(Bookmarked(), (std::vector<size_t>{2, 0}));
  EXPECT_TRUE(workbench_.bookmarks_changed());

  const fs::path book = temp_ / "book.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(Bookmarked(), (std::vector<size_t>{0, 2})) << "in catalogue order after open";

  // Only bookmarks changed: they go into the file without a save.
  EXPECT_TRUE(RemoveEntryBookmark(workbench_, Node(0)));
  // Removing an entry that was never bookmarked returns false.
  EXPECT_FALSE(RemoveEntryBookmark(workbench_, Node(1)));
  EXPECT_TRUE(AddEntryBookmark(workbench_, Node(1)));
  // Bookmark edits alone leave changed() false. KeepBookmarkChanges writes them to the book and
  // clears bookmarks_changed, and the reopen below shows {1, 2}.
  EXPECT_FALSE(workbench_.changed());
  workbench_.KeepBookmarkChanges();
  EXPECT_FALSE(workbench_.bookmarks_changed());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(Bookmarked(), (std::vector<size_t>{1, 2}));
}

TEST_F(ReadingAidsTest, PageBookmarksAndNotesSurviveARestartOfTheProgram) {
  for (const char* name : {"a", "b", "c"}) {
    AddEntry(name);
  }
  const fs::path settings = temp_ / "settings";
  {
    // The block closes the first ReaderFiles before a second one reads the same files back.
    ReaderFiles files(settings, "202612130101.bj");
    const std::vector<PageBookmark> bookmarks = {
        {Node(2), "120"}, {Node(0), PagePlaceLine("  选中的\r\n一行 ")}, {Node(1), ""}};
    ASSERT_TRUE(files.SavePageBookmarks(workbench_.catalogue(), bookmarks).ok());
    ASSERT_TRUE(files.SaveNotes("第一行\n第二行").ok());
  }
  ReaderFiles again(settings, "202612130101.bj");
  Result<std::vector<PageBookmark>> loaded = again.LoadPageBookmarks(workbench_.catalogue());
  ASSERT_TRUE(loaded.ok());
  ASSERT_EQ(loaded->size(), 3u);
  EXPECT_EQ((*loaded)[0].entry, Node(2));
  EXPECT_EQ((*loaded)[0].place, "120");
  EXPECT_EQ((*loaded)[1].place, "选中的 一行");
  EXPECT_EQ((*loaded)[2].entry, Node(1));
  EXPECT_EQ(again.LoadNotes().value(), "第一行\n第二行");
  // Places go under settings/mzsq with ".sr" added to the identity, and notes go under
  // settings/readbj with the identity as the name.
  EXPECT_EQ(again.PlacesFile(), settings / "mzsq" / "202612130101.bj.sr");
  EXPECT_EQ(again.NotesFile(), settings / "readbj" / "202612130101.bj");

  // Another book keeps its own; a bookmark whose entry index is gone is left out.
  EXPECT_TRUE(
      ReaderFiles(settings, "202612130202.bj").LoadPageBookmarks(workbench_.catalogue())->empty());
  EXPECT_EQ(ReaderFiles(settings, "202612130202.bj").LoadNotes().value(), "");
  // A catalogue with one entry keeps only the bookmark at index 0. The ones at indices 2 and 1 no
  // longer exist, so the size is 1.
  Catalogue small;
  small.Insert(Place::AtRoot(CatalogueTree::kVisible), "x",
               EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom()));
  EXPECT_EQ(again.LoadPageBookmarks(small)->size(), 1u);
}

TEST_F(ReadingAidsTest, ABookIdentityThatWouldLeaveItsFolderIsRefused) {
  const fs::path settings = temp_ / "settings";
  // Empty, parent-climbing and absolute identities are all refused, and no file appears outside
  // the settings folder.
  for (const char* identity : {"", "../../escape.bj", "/tmp/abs.bj"}) {
    ReaderFiles files(settings, identity);
    EXPECT_TRUE(files.SaveNotes("x").IsRefused()) << identity;
    EXPECT_FALSE(files.SavePageBookmarks(workbench_.catalogue(), {}).ok()) << identity;
  }
  EXPECT_FALSE(fs::exists(temp_ / "escape.bj"));
}

TEST_F(ReadingAidsTest, TheIndexListJumpsToTheLongestMatchingPrefix) {
  for (const char* name : {"第三章", "第一章", "《附录》", "Zebra", "空", "abc"}) {
    // "空" gets content length 0, so the list has five names.
    AddEntry(name, std::string_view(name) == "空" ? 0 : 10);
  }
  const std::vector<IndexListItem> items = NameIndexList(workbench_.catalogue());
  std::vector<std::string> names;
  for (const IndexListItem& item : items) {
    names.push_back(gbk::ToUtf8Lossy(item.name));
  }
  ASSERT_EQ(names.size(), 5u) << "the entry without a document is left out";

  // Maps the lookup's item index back to the readable name, or "" when nothing matches.
  const auto found = [&](const char* typed, bool pinyin) -> std::string {
    const std::optional<size_t> at = LookUpIndexList(items, Gbk(typed), pinyin);
    return at ? names[*at] : "";
  };
  const struct {
    const char* typed;
    bool pinyin;
    const char* expected;
  } cases[] = {
      {"第三", false, "第三章"},
      {"第九", false, "第三章"} /* the first name that begins with "第" */,
      {" 第一 ", false, "第一章"},
      {"ABC", false, "abc"},
      {"zeb", false, "Zebra"},
      {"附", false, "《附录》"} /* the book-title mark is passed over */,
      {"DYZ", true, "第一章"},
      {"DYZ", false, ""},
      {"FL", true, "《附录》"},
      {"", true, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(found(c.typed, c.pinyin), c.expected) << c.typed << (c.pinyin ? " (pinyin)" : "");
  }
}

// The suffix ".bj" is dropped from the identity in showbkid. The caption joins the number and the
// name with "-".
TEST(ReadingStatisticsTest, TheAddressCarriesTheBookIdentityWithoutItsSuffix) {
  EXPECT_EQ(ReadingStatisticsAddress("https://site.test", "202612130101.bj"),
            "https://site.test/Btotalnum.asp?showbkid=202612130101");
  EXPECT_EQ(PageBookmarkCaption(3, "第三章"), "页内书签 3-第三章");
}

}  // namespace
}  // namespace mz
