/*
 * Tests picking out a catalogue's rich-text entries and tidying their text. RichTextEntries walks
 * the catalogue in order and skips entries of other kinds. Given an entry, it lists only the
 * entries below that entry, never the entry itself. TidyEntries then rewrites the stored text of
 * each listed entry through the workbench and returns a count, which is 1 for the one entry here.
 */
#include "app/tidy_entries.h"

#include <gtest/gtest.h>

#include "app/workbench.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

const LocalTime kNow{2025, 6, 1, 9, 0, 0, 0};

class TidyEntriesTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so temp_, the scripted prompts, progress, dialogs and
  // random_ all exist before workbench_, declared last, takes them.
  TidyEntriesTest() : workbench_(MakeFolder(), prompts_, progress_, dialogs_, random_) {}

  WorkingFolder MakeFolder() {
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // Inserts a new entry at the visible root, or under parent when it is valid. Only rich-text
  // entries get stored text, so a web-page-folder entry is left without a document.
  NodeHandle Add(std::string_view text, NodeHandle parent = {},
                 DocumentKind kind = DocumentKind::kRichText) {
    EntryRecord record = EntryRecord::CreateNew(false, kNow, random_);
    record.set_document_kind(kind);
    const Place place =
        parent.valid() ? Place::Under(parent) : Place::AtRoot(CatalogueTree::kVisible);
    const NodeHandle node = *workbench_.catalogue().Insert(place, "entry", record);
    if (kind == DocumentKind::kRichText) {
      EXPECT_TRUE(workbench_.StoreRichText(node, RichTextOfPlainText(text), false).ok());
    }
    return node;
  }

  std::string TextOf(NodeHandle node) {
    return PlainTextOfRichTextUtf8(
        *LoadRichText(workbench_.catalogue().record(node), workbench_.data_sources()));
  }

  testing::TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  testing::ScriptedRandom random_{9};
  Workbench workbench_;
};

TEST_F(TidyEntriesTest, TidiesTheRichTextEntriesBelowAnEntryOrAll) {
  const NodeHandle chapter = Add("第一章\n　　天下大势，\n分久必合。\n\n\n合久必分。");
  const NodeHandle section = Add("第一节\n滚滚长江，\n东逝水。", chapter);
  Add("", chapter, DocumentKind::kWebPageFolder);
  const NodeHandle later = Add("后记\n完，\n毕。");

  EXPECT_EQ(RichTextEntries(workbench_.catalogue()),
            (std::vector<NodeHandle>{chapter, section, later}));
  const std::vector<NodeHandle> below = RichTextEntries(workbench_.catalogue(), chapter);
  EXPECT_EQ(below, std::vector<NodeHandle>{section});

  // Only section is tidied: its line ending in a comma joins the next line, while chapter, above
  // it, keeps its indent and its blank lines.
  Result<size_t> tidied = TidyEntries(workbench_, below, progress_);
  ASSERT_TRUE(tidied.ok()) << tidied.status().message();
  EXPECT_EQ(*tidied, 1u);
  EXPECT_EQ(TextOf(section), "第一节\n滚滚长江，东逝水。");
  EXPECT_EQ(TextOf(chapter), "第一章\n　　天下大势，\n分久必合。\n\n\n合久必分。") << "not below itself";

  ASSERT_TRUE(TidyEntries(workbench_, RichTextEntries(workbench_.catalogue()), progress_).ok());
  // Tidying every entry drops the leading ideographic spaces, joins the line after the comma and
  // reduces three line ends to two, while the heading lines stay on their own.
  EXPECT_EQ(TextOf(chapter), "第一章\n天下大势，分久必合。\n\n合久必分。");
  EXPECT_EQ(TextOf(later), "后记\n完，毕。");
}

}  // namespace
}  // namespace mz
