// Upgrade files: written for a published book, found beside it by the naming rule when
// it opens in browse mode, their entries appended with their documents read from the
// upgrade file; one whose upgrade password is not the book's is left out with a message.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>

#include "app/book_transfer.h"
#include "app/workbench.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "storage/password_block.h"
#include "storage/upgrade_file.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

const LocalTime kNow{2024, 6, 1, 9, 30, 0, 0};

rich::RichText Text(const char* utf8) {
  rich::Paragraph paragraph;
  paragraph.runs = {rich::Run{utf8, {}, {}, {}}};
  rich::RichText text;
  text.paragraphs = {paragraph};
  return text;
}

class UpgradeFilesTest : public ::testing::Test {
 protected:
  std::unique_ptr<Workbench> NewWorkbench() {
    roots_.emplace_back();
    Result<WorkingFolder> folder = WorkingFolder::Create(roots_.back().path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::make_unique<Workbench>(std::move(*folder), prompts_, progress_, dialogs_);
  }

  void AddEntry(Workbench& workbench, const char* name, const char* text) {
    Result<NodeHandle> node =
        workbench.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), *gbk::FromUtf8(name),
                                     EntryRecord::CreateNew(false, kNow, workbench.random()));
    ASSERT_TRUE(node.ok());
    ASSERT_TRUE(workbench.StoreRichText(*node, Text(text), false).ok());
  }

  // A settings record whose upgrade password is `password`.
  static BookSettingsRecord WithUpgradePassword(BookSettingsRecord settings, const char* password) {
    EXPECT_TRUE(
        WritePasswordBlock(settings.mutable_upgrade_password_field(), password, PasswordHashing{10})
            .ok());
    return settings;
  }

  std::deque<testing::TempDir> roots_;
  testing::TempDir books_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
};

TEST_F(UpgradeFilesTest, MatchingUpgradeFilesAreAppendedAndAMismatchIsToldAndLeftOut) {
  // The published book: one entry, an upgrade password, browse mode.
  std::unique_ptr<Workbench> author = NewWorkbench();
  AddEntry(*author, "正文", "已发布的内容");
  author->blocks().settings = WithUpgradePassword(author->blocks().settings, "up");
  author->set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path book = books_ / "published.mzs";
  ASSERT_TRUE(author->SaveTo(book, WriterMode::kSaveAs).ok());
  const BookSettingsRecord published = author->blocks().settings;
  const fs::path stem = UpgradeStem(book, published.notes_file_name());

  // Two upgrades for it, and one made for another book's password.
  std::unique_ptr<Workbench> upgrades = NewWorkbench();
  AddEntry(*upgrades, "补充一", "第一次升级");
  ASSERT_EQ(*NextUpgradeFileName(stem), fs::path(stem.string() + "-1.wsj"));
  ASSERT_TRUE(
      BookTransfer(*upgrades).SaveUpgradeFile(*NextUpgradeFileName(stem), published, 1).ok());
  AddEntry(*upgrades, "补充二", "第二次升级");
  ASSERT_TRUE(
      BookTransfer(*upgrades)
          .SaveUpgradeFile(*NextUpgradeFileName(stem), WithUpgradePassword(published, "other"), 1)
          .ok());
  ASSERT_TRUE(
      BookTransfer(*upgrades).SaveUpgradeFile(stem.string() + "-1-1.wsj", published, 1).ok());
  EXPECT_EQ(FindUpgradeFiles(stem),
            (std::vector<fs::path>{stem.string() + "-1.wsj", stem.string() + "-1-1.wsj",
                                   stem.string() + "-2.wsj"}));

  std::unique_ptr<Workbench> reader = NewWorkbench();
  ASSERT_TRUE(reader->OpenBook(book).ok());
  const Catalogue& catalogue = reader->catalogue();
  ASSERT_EQ(catalogue.visible_count(), 4u);  // 正文, 补充一 (-1), 补充一 and 补充二 (-1-1)
  EXPECT_EQ(catalogue.name(catalogue.NodeAtIndex(1)), *gbk::FromUtf8("补充一"));
  EXPECT_EQ(catalogue.name(catalogue.NodeAtIndex(3)), *gbk::FromUtf8("补充二"));
  for (auto [index, text] :
       {std::pair<size_t, const char*>{0, "已发布的内容"}, {1, "第一次升级"}, {3, "第二次升级"}}) {
    Result<rich::RichText> document =
        LoadRichText(*catalogue.RecordAtIndex(index), reader->data_sources());
    ASSERT_TRUE(document.ok()) << document.status().message();
    EXPECT_EQ(PlainTextOfRichTextUtf8(*document).substr(0, std::string(text).size()), text);
  }
  // Data stay in the upgrade file: location 2 and 3 name the two loaded files.
  EXPECT_EQ(catalogue.RecordAtIndex(1)->content_location(), kInAddedSource);
  EXPECT_EQ(catalogue.RecordAtIndex(3)->content_location(), kInAddedSource + 1);
  const std::vector<std::string> told = prompts_.texts();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), std::string(kUpgradePasswordMismatchMessage) + stem.string() + "-2.wsj");
}

}  // namespace
}  // namespace mz
