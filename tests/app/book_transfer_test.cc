// Copy and paste of branches and merging of books through the workbench: pasted
// entries get fresh ids where theirs are taken, the links inside them follow, and a
// book that may not be merged leaves the open book as it was.
#include "app/book_transfer.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/link_targets.h"
#include "app/renamed_entry_links.h"
#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/link_list.h"
#include "documents/page_links.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "import/store_document.h"
#include "storage/password_block.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

const LocalTime kNow{2024, 6, 1, 9, 30, 0, 0};

// A document whose one entry link leads to `target`.
rich::RichText LinkTo(const std::string& target) {
  rich::Run link{"见下一节", {}, target, {}};
  link.format.colour = rich::Colour{3, 3, 253};
  rich::Paragraph paragraph;
  paragraph.runs = {rich::Run{"正文", {}, {}, {}}, link};
  rich::RichText text;
  text.paragraphs = {paragraph};
  return text;
}

class BookTransferTest : public ::testing::Test {
 protected:
  BookTransferTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  NodeHandle Add(const Place& place, const char* name) {
    Result<NodeHandle> node = workbench_.catalogue().Insert(
        place, *gbk::FromUtf8(name), EntryRecord::CreateNew(false, kNow, random_));
    EXPECT_TRUE(node.ok());
    return *node;
  }

  std::string Id(NodeHandle node) const { return workbench_.catalogue().record(node).entry_id(); }

  // The entry-link target of a rich-text entry's stored link list.
  std::string LinkTarget(NodeHandle node) {
    Result<std::string> list = ReadEntryPiece(workbench_.catalogue().record(node),
                                              EntryPiece::kLink, workbench_.data_sources());
    EXPECT_TRUE(list.ok());
    const std::vector<LinkRecord> records = ParseLinkList(list.ok() ? *list : "");
    return records.empty() ? std::string() : records[0].target;
  }

  // Makes `node` a web page with its folder: `main` as the page and `inner` as a page
  // of its files folder (GBK bytes both).
  void StorePage(NodeHandle node, const std::string& main, const std::string& inner) {
    const fs::path folder = temp_ / "page";
    fs::create_directories(folder / "index.files");
    ASSERT_TRUE(WriteFileAtomically(folder / "index.htm", main).ok());
    ASSERT_TRUE(WriteFileAtomically(folder / "index.files" / "frame.htm", inner).ok());
    EntryRecord record = workbench_.catalogue().record(node);
    ASSERT_TRUE(StoreWebPage(folder / "index.htm", true,
                             DocumentStores::Of(workbench_.working_folder()), kNow, random_,
                             &record)
                    .ok());
    workbench_.catalogue().mutable_record(node) = record;
  }

  // Where the anchors of `node`'s page (or of `inner`, a page of its files folder) lead,
  // as the window resolves them.
  std::vector<NodeHandle> LinkDestinations(NodeHandle node, const fs::path& inner = {}) {
    const fs::path folder = temp_ / "shown";
    fs::remove_all(folder);
    Result<fs::path> main =
        UnpackEntryPiece(workbench_.catalogue().record(node), EntryPiece::kContent,
                         workbench_.data_sources(), folder);
    EXPECT_TRUE(main.ok());
    Result<std::string> page = ReadFile(inner.empty() ? *main : folder / inner);
    EXPECT_TRUE(page.ok());
    EntryMarks marks;
    const LinkScope scope{workbench_.catalogue(), marks, ""};
    std::vector<NodeHandle> destinations;
    for (const PageLink& link : PageLinksOf(page.ok() ? *page : "")) {
      destinations.push_back(ResolveLinkAddress(link.href, scope).entry);
    }
    return destinations;
  }

  testing::TempDir temp_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  RandomSource& random_ = SystemRandom();  // ids must differ
  Workbench workbench_;
};

// 甲 links to its child 乙 by id. A pasted copy of the branch holds new ids (the
// originals still hold theirs), and its link leads to the copy of 乙, not the original.
TEST_F(BookTransferTest, PastedBranchGetsFreshIdsAndItsLinksFollowThem) {
  const NodeHandle first = Add(Place::AtRoot(CatalogueTree::kVisible), "甲");
  const NodeHandle child = Add(Place::Under(first), "乙");
  const NodeHandle last = Add(Place::AtRoot(CatalogueTree::kVisible), "丙");
  ASSERT_TRUE(workbench_.StoreRichText(first, LinkTo(Id(child) + " ##春"), false).ok());
  const std::string keyword = " ##" + *gbk::FromUtf8("春");
  ASSERT_EQ(LinkTarget(first), Id(child) + keyword);

  BookTransfer transfer(workbench_);
  ASSERT_TRUE(transfer.Copy(first).ok());
  EXPECT_TRUE(fs::exists(EntryClipboardFile(workbench_)));
  Result<NodeHandle> pasted = transfer.Paste(first);
  ASSERT_TRUE(pasted.ok()) << pasted.status().message();

  const Catalogue& catalogue = workbench_.catalogue();
  // Pasted after the current entry, with its child.
  ASSERT_EQ(catalogue.visible_count(), 5u);
  EXPECT_EQ(catalogue.NodeAtIndex(2), *pasted);
  EXPECT_EQ(catalogue.NodeAtIndex(4), last);
  const NodeHandle pasted_child = catalogue.NodeAtIndex(3);
  EXPECT_EQ(catalogue.Parent(pasted_child), *pasted);
  EXPECT_EQ(catalogue.name(pasted_child), *gbk::FromUtf8("乙"));

  EXPECT_NE(Id(*pasted), Id(first));
  EXPECT_NE(Id(pasted_child), Id(child));
  EXPECT_EQ(LinkTarget(*pasted), Id(pasted_child) + keyword);
  EXPECT_EQ(LinkTarget(first), Id(child) + keyword);
  Result<rich::RichText> document =
      LoadRichText(catalogue.record(*pasted), workbench_.data_sources());
  ASSERT_TRUE(document.ok());
  EXPECT_EQ(PlainTextOfRichTextUtf8(*document).substr(0, 6), "正文");
  EXPECT_FALSE(fs::exists(EntryClipboardFile(workbench_)));
  EXPECT_TRUE(workbench_.changed());

  // Nothing left to paste.
  EXPECT_TRUE(transfer.Paste(first).status().IsNotFound());
}

TEST_F(BookTransferTest, MergedBookWithAnOpenPasswordIsRefusedAndNothingChanges) {
  const NodeHandle only = Add(Place::AtRoot(CatalogueTree::kVisible), "甲");
  const fs::path other = books_ / "other.mzs";
  ASSERT_TRUE(workbench_.SaveTo(other, WriterMode::kSave).ok());
  // A second book with the same entry, then given an open password.
  BookHeader header = workbench_.blocks().header;
  ASSERT_TRUE(WritePasswordBlock(MutableBookPasswordBlock(header, BookPassword::kOpen), "pw",
                                 PasswordHashing{10})
                  .ok());
  workbench_.blocks().header = header;
  const fs::path locked = books_ / "locked.mzs";
  ASSERT_TRUE(workbench_.SaveTo(locked, WriterMode::kSaveAs).ok());

  BookTransfer transfer(workbench_);
  Result<NodeHandle> refused = transfer.Merge(locked, NodeHandle{});
  EXPECT_TRUE(refused.status().IsRefused());
  EXPECT_TRUE(refused.status().shown());
  EXPECT_EQ(prompts_.texts().back(), kMergePasswordsMessage);
  EXPECT_EQ(workbench_.catalogue().visible_count(), 1u);

  // The book without password merges; its entry's id is taken, so it gets a new one.
  Result<NodeHandle> merged = transfer.Merge(other, only);
  ASSERT_TRUE(merged.ok()) << merged.status().message();
  EXPECT_EQ(workbench_.catalogue().Parent(*merged), only);
  EXPECT_NE(Id(*merged), Id(only));
}

// A book whose page (and a page of its files folder) links to its own entries by id,
// merged into itself: every id is taken, so the merged entries get new ids, and the
// merged page's links lead to the merged entries, not to the ones already there.
TEST_F(BookTransferTest, MergedWebPagesFollowTheNewIdsOfTheirTargets) {
  const NodeHandle chapter = Add(Place::AtRoot(CatalogueTree::kVisible), "第一章");
  const NodeHandle page = Add(Place::AtRoot(CatalogueTree::kVisible), "目录页");
  const std::string id = Id(chapter);
  const std::string bare = id.substr(1, id.size() - 2);
  // Ids written in every form a link may take: as stored, lower-cased with escaped
  // braces and a keyword, without braces; and a link by name that stays as it is.
  StorePage(page,
            *gbk::FromUtf8("<html><body><a href=\"http://ml-" + id + "\">一</a>" +
                           "<a href=\"HTTP:ML-%7b" + AsciiLower(bare) + "%7d##洪水\">二</a>" +
                           "<a href='http://ml-" + bare + "'>三</a>" +
                           "<a href=\"http://ml-第一章\">四</a></body></html>"),
            "<a href=\"http://ml-" + id + "\">frame</a>");
  ASSERT_EQ(LinkDestinations(page), std::vector<NodeHandle>(4, chapter));
  const fs::path other = books_ / "other.mzs";
  ASSERT_TRUE(workbench_.SaveTo(other, WriterMode::kSave).ok());

  BookTransfer transfer(workbench_);
  Result<NodeHandle> merged = transfer.Merge(other, NodeHandle{});
  ASSERT_TRUE(merged.ok()) << merged.status().message();
  const Catalogue& catalogue = workbench_.catalogue();
  ASSERT_EQ(catalogue.visible_count(), 4u);
  const NodeHandle merged_chapter = catalogue.NodeAtIndex(2);
  const NodeHandle merged_page = catalogue.NodeAtIndex(3);
  ASSERT_NE(Id(merged_chapter), id);

  // By id: the merged chapter; by name: the first entry of that name, as before.
  EXPECT_EQ(LinkDestinations(merged_page),
            (std::vector<NodeHandle>{merged_chapter, merged_chapter, merged_chapter, chapter}));
  EXPECT_EQ(LinkDestinations(merged_page, "index.files/frame.htm"),
            std::vector<NodeHandle>{merged_chapter});
  // The page that was there leads where it led.
  EXPECT_EQ(LinkDestinations(page), std::vector<NodeHandle>(4, chapter));
  EXPECT_EQ(catalogue.record(merged_page).modified(), catalogue.record(page).modified());
}

// Only the ids inside in-book entry links change, and nothing else of the page.
TEST(RenamedPageLinksTest, RewritesOnlyTheIdsOfEntryLinks) {
  const RenamedIds renamed = {
      {"{0a0a0a0a-1111-2222-3333-444444444444}", "{BBBBBBBB-5555-6666-7777-888888888888}"}};
  struct Case {
    std::string page;
    std::string expected;
  };
  const Case cases[] = {
      {"<a href=\"http://ml-{0A0A0A0A-1111-2222-3333-444444444444}\">x</a>",
       "<a href=\"http://ml-{BBBBBBBB-5555-6666-7777-888888888888}\">x</a>"},
      {"<A HREF=http:ml-0a0a0a0a-1111-2222-3333-444444444444/gjz\xBA\xE9>x</A>",
       "<A HREF=http:ml-BBBBBBBB-5555-6666-7777-888888888888/gjz\xBA\xE9>x</A>"},
      // Not an entry link, or the id outside any href: kept.
      {"<a href=\"http://zs-0a0a0a0a-1111-2222-3333-444444444444\">x</a>",
       "<a href=\"http://zs-0a0a0a0a-1111-2222-3333-444444444444\">x</a>"},
      {"<p title=\"http://ml-{0a0a0a0a-1111-2222-3333-444444444444}\">\xD6\xD0</p>",
       "<p title=\"http://ml-{0a0a0a0a-1111-2222-3333-444444444444}\">\xD6\xD0</p>"},
      {"<a href=\"http://ml-{0a0a0a0a-1111-2222-3333-999999999999}\">x</a>",
       "<a href=\"http://ml-{0a0a0a0a-1111-2222-3333-999999999999}\">x</a>"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RenamedPageLinks(c.page, renamed), c.expected) << c.page;
  }
}

}  // namespace
}  // namespace mz
