// Copy and paste of branches and merging of books through the workbench: pasted
// entries get fresh ids where theirs are taken, the links inside them follow, and a
// book that may not be merged leaves the open book as it was.
#include "app/book_transfer.h"

#include <gtest/gtest.h>

#include <optional>

#include "base/gbk.h"
#include "documents/link_list.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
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

}  // namespace
}  // namespace mz
