// Upgrade files: written for a published book, found beside it by the naming rule when
// it opens in browse mode, their entries appended with their documents read from the
// upgrade file; one whose upgrade password is not the book's is left out with a message.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <optional>
#include <tuple>

#include "app/attachment_editor.h"
#include "app/book_transfer.h"
#include "app/workbench.h"
#include "base/atomic_file.h"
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

  NodeHandle AddEntry(Workbench& workbench, const char* name, const char* text,
                      Place place = Place::AtRoot(CatalogueTree::kVisible)) {
    Result<NodeHandle> node = workbench.catalogue().Insert(
        place, *gbk::FromUtf8(name), EntryRecord::CreateNew(false, kNow, workbench.random()));
    EXPECT_TRUE(node.ok());
    EXPECT_TRUE(workbench.StoreRichText(*node, Text(text), false).ok());
    return node.ok() ? *node : NodeHandle{};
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

// A published book opened with an upgrade whose entry has attachments, saved as a new
// book: the attachments are copied from the upgrade file (at its own attachment data,
// not the book's, where the published entry's attachment lies at the same position)
// and read back byte for byte from the new book, and from the reader's book after it.
TEST_F(UpgradeFilesTest, SavingABookWithUpgradeEntriesCopiesTheirAttachments) {
  const fs::path own = books_ / "own.bin";
  const fs::path first = books_ / "first.bin";
  const fs::path second = books_ / "second.txt";
  ASSERT_TRUE(WriteFileAtomically(own, std::string(40000, 'o')).ok());
  std::string bytes;
  for (int i = 0; i < 30000; ++i) {
    bytes += static_cast<char>((i * 7919) >> 3);
  }
  ASSERT_TRUE(WriteFileAtomically(first, bytes).ok());
  ASSERT_TRUE(WriteFileAtomically(second, "second attachment").ok());

  std::unique_ptr<Workbench> author = NewWorkbench();
  const NodeHandle published_entry = AddEntry(*author, "正文", "已发布的内容");
  ASSERT_EQ(AttachmentEditor(*author).Import(published_entry, {own}).stored, 1u);
  author->blocks().settings = WithUpgradePassword(author->blocks().settings, "up");
  author->set_chosen_opening_mode(OpeningMode::kBrowse);
  const fs::path book = books_ / "published.mzs";
  ASSERT_TRUE(author->SaveTo(book, WriterMode::kSaveAs).ok());
  const BookSettingsRecord published = author->blocks().settings;
  std::unique_ptr<Workbench> upgrades = NewWorkbench();
  const NodeHandle added = AddEntry(*upgrades, "补充", "升级");
  ASSERT_EQ(AttachmentEditor(*upgrades).Import(added, {first, second}).stored, 2u);
  const fs::path stem = UpgradeStem(book, published.notes_file_name());
  ASSERT_TRUE(
      BookTransfer(*upgrades).SaveUpgradeFile(*NextUpgradeFileName(stem), published, 1).ok());

  std::unique_ptr<Workbench> reader = NewWorkbench();
  ASSERT_TRUE(reader->OpenBook(book).ok());
  ASSERT_EQ(reader->catalogue().visible_count(), 2u);
  fs::create_directories(books_ / "edition");
  const fs::path edition = books_ / "edition" / "edition.mzs";
  ASSERT_TRUE(reader->SaveTo(edition, WriterMode::kSaveAs).ok());

  std::unique_ptr<Workbench> again = NewWorkbench();
  ASSERT_TRUE(again->OpenBook(edition).ok());
  for (Workbench* workbench : {reader.get(), again.get()}) {
    ASSERT_EQ(workbench->catalogue().visible_count(), 2u);
    AttachmentEditor editor(*workbench);
    const Catalogue& catalogue = workbench->catalogue();
    for (auto [index, number, file] :
         {std::tuple<size_t, size_t, fs::path>{0, 1, own}, {1, 1, first}, {1, 2, second}}) {
      const fs::path out = books_ / ("out" + std::to_string(index) + std::to_string(number));
      ASSERT_TRUE(editor.SaveAs(catalogue.NodeAtIndex(index), number, out).ok());
      EXPECT_EQ(*ReadFile(out), *ReadFile(file)) << index << " " << number;
    }
  }
  EXPECT_EQ(again->catalogue().RecordAtIndex(1)->attachment_location(), kInBookFile);
}

// Upgrade files are read while the book stays within its entry bound: with room for one
// more entry, the first one-entry file is appended, the second is told as too large and
// reading stops before the third.
TEST_F(UpgradeFilesTest, ReadingStopsBeforeAFileThatWouldPassTheEntryBound) {
  std::unique_ptr<Workbench> author = NewWorkbench();
  AddEntry(*author, "正文", "已发布的内容");
  const BookSettingsRecord published = WithUpgradePassword(author->blocks().settings, "up");
  const fs::path stem = books_ / "book";
  std::unique_ptr<Workbench> upgrades = NewWorkbench();
  AddEntry(*upgrades, "补充", "升级");
  for (int n = 0; n < 3; ++n) {
    ASSERT_TRUE(
        BookTransfer(*upgrades).SaveUpgradeFile(*NextUpgradeFileName(stem), published, 1).ok());
  }
  std::vector<fs::path> appended;
  std::vector<Status> told;
  const Status read = ReadUpgradeFiles(
      FindUpgradeFiles(stem), published, kMostEntriesWithUpgrades - 1, {},
      [&](LoadedUpgrade& upgrade) {
        appended.push_back(upgrade.source.file);
        return Status::Ok();
      },
      [&](const Status& status) { told.push_back(status); });
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(appended, std::vector<fs::path>{stem.string() + "-1.wsj"});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].IsTooLarge()) << told[0].message();
  EXPECT_NE(told[0].message().find("-2.wsj"), std::string::npos);
}

// Where an upgrade's entries go, by its attach level, in the window and in the reading
// commands alike: the published book is 甲, 乙 at the top, with 丙 under 乙 when
// `deep`; the upgrade's one entry 新 ends the catalogue at `depth`, under `parent`.
TEST_F(UpgradeFilesTest, AttachLevelPlacesTheEntriesAndAShorterChainFallsBackToTheTop) {
  struct Case {
    bool deep;
    uint8_t level;
    uint32_t depth;
    const char* parent;  // none: the top level
  };
  const Case cases[] = {
      {true, 1, 0, nullptr}, {true, 2, 1, "乙"},
      {true, 3, 2, "丙"},    {true, 4, 0, nullptr},   // the chain 乙, 丙 is one short of level 4
      {false, 2, 1, "乙"},   {false, 3, 0, nullptr},  // 乙 has no children
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << int{c.level} << (c.deep ? " deep" : " flat"));
    std::unique_ptr<Workbench> author = NewWorkbench();
    AddEntry(*author, "甲", "一");
    const NodeHandle second = AddEntry(*author, "乙", "二");
    if (c.deep) {
      AddEntry(*author, "丙", "三", Place::Under(second));
    }
    author->blocks().settings = WithUpgradePassword(author->blocks().settings, "up");
    author->set_chosen_opening_mode(OpeningMode::kBrowse);
    const fs::path book = books_ / ("book" + std::to_string(++run) + ".mzs");
    ASSERT_TRUE(author->SaveTo(book, WriterMode::kSaveAs).ok());
    const BookSettingsRecord published = author->blocks().settings;
    const fs::path stem = UpgradeStem(book, published.notes_file_name());
    std::unique_ptr<Workbench> upgrades = NewWorkbench();
    AddEntry(*upgrades, "新", "升级");
    ASSERT_TRUE(BookTransfer(*upgrades)
                    .SaveUpgradeFile(*NextUpgradeFileName(stem), published, c.level)
                    .ok());

    std::unique_ptr<Workbench> reader = NewWorkbench();
    ASSERT_TRUE(reader->OpenBook(book).ok());
    const Catalogue& catalogue = reader->catalogue();
    const NodeHandle added = catalogue.NodeAtIndex(catalogue.visible_count() - 1);
    EXPECT_EQ(catalogue.name(added), *gbk::FromUtf8("新"));
    EXPECT_EQ(catalogue.Depth(added), c.depth);
    const NodeHandle parent = catalogue.Parent(added);
    EXPECT_EQ(parent.valid() ? catalogue.name(parent) : std::string(),
              c.parent ? *gbk::FromUtf8(c.parent) : std::string());

    // The reading commands append to the catalogue's lines by the same rule.
    std::vector<CatalogueLine> lines = {{0, "a", {}}, {0, "b", {}}};
    if (c.deep) {
      lines.push_back({1, "c", {}});
    }
    AppendUpgradeLines(lines, {{0, "n", {}}}, c.level);
    EXPECT_EQ(lines.back().depth, c.depth);
  }
}

}  // namespace
}  // namespace mz
