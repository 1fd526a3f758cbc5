// The shared per-file import step and the batch on a workbench: where the entries go
// for each position, how they are named and what they hold, the entry limit in the
// middle of a batch, and the refusals.
#include "app/import_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "base/gbk.h"
#include "storage/entry_data.h"
#include "support/book_file_edit.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::TempDir;
using testing::WriteFileBytes;

class ImportFilesTest : public ::testing::Test {
 protected:
  ImportFilesTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_) {
    EXPECT_TRUE(workbench_.NewBook().ok());
    fs::create_directories(sources_);
  }

  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = sources_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  NodeHandle Root(const std::string& name) {
    return *workbench_.catalogue().Insert(
        Place::AtRoot(CatalogueTree::kVisible), Gbk(name),
        EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom()));
  }

  // The visible catalogue as "name" lines, indented two blanks per level.
  std::string Outline() const {
    const Catalogue& catalogue = workbench_.catalogue();
    std::string out;
    for (size_t i = 0; i < catalogue.visible_count(); ++i) {
      const NodeHandle node = catalogue.NodeAtIndex(i);
      out += std::string(2 * catalogue.Depth(node), ' ') + gbk::ToUtf8Lossy(catalogue.name(node)) +
             "\n";
    }
    return out;
  }

  ImportedFiles Import(const std::vector<fs::path>& files, AddPosition position,
                       NodeHandle reference) {
    FileImport import;
    import.position = position;
    import.reference = reference;
    return ImportFiles(workbench_, files, import, progress_);
  }

  TempDir temp_;
  const fs::path sources_ = temp_.path() / "sources";
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(ImportFilesTest, EachPositionPlacesTheBatchAsTheImportStepDoes) {
  struct Case {
    AddPosition position;
    const char* outline;
  } cases[] = {
      // At the end of the reference's level.
      {AddPosition::kSameLevel, "A\nE\nZ\na\nb\nc\n"},
      {AddPosition::kChild, "A\nE\n  a\n  b\n  c\nZ\n"},
      // Each file goes before the one before it.
      {AddPosition::kBefore, "A\nc\nb\na\nE\nZ\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(workbench_.NewBook().ok());
    Root("A");
    const NodeHandle e = Root("E");
    Root("Z");
    const ImportedFiles imported =
        Import({Source("a.rtf", "{\\rtf1 a}"), Source("b.txt", "b"), Source("c.pdf", "%PDF")},
               c.position, e);
    ASSERT_TRUE(imported.status.ok()) << imported.status.message();
    EXPECT_EQ(Outline(), c.outline);
    ASSERT_EQ(imported.entries.size(), 3u);
    EXPECT_EQ(workbench_.marks().current(), imported.entries.back());
    EXPECT_TRUE(workbench_.changed());
    // The parent of children trades its automatic icon for the folder icon.
    EXPECT_EQ(workbench_.catalogue().record(e).display_icon() == 1,
              c.position == AddPosition::kChild);
  }
}

TEST_F(ImportFilesTest, EntriesAreNamedAndHoldTheirFiles) {
  const ImportedFiles imported =
      Import({Source("说明.rtf", "{\\rtf1 x}"), Source("   .txt", "no name"),
              Source("data.xyz", "opaque bytes"), Source("~$lock.docx", "lock"),
              Source("page.htm", "<html><title>页面标题</title></html>")},
             AddPosition::kSameLevel, {});
  ASSERT_TRUE(imported.status.ok()) << imported.status.message();
  // The lock file is skipped; a file that gives no name is named by the count.
  EXPECT_EQ(Outline(), "说明\n目录2\ndata\n页面标题\n");
  const Catalogue& catalogue = workbench_.catalogue();
  ASSERT_EQ(imported.entries.size(), 4u);
  EXPECT_EQ(catalogue.record(imported.entries[0]).document_kind(), DocumentKind::kRichText);
  EXPECT_TRUE(catalogue.record(imported.entries[1]).link_pos_is_mark());  // plain text
  // A file of no known kind is kept as it is, for export.
  EXPECT_EQ(catalogue.record(imported.entries[2]).document_kind(), DocumentKind::kArchive);
  EXPECT_EQ(*ReadEntryPiece(catalogue.record(imported.entries[2]), EntryPiece::kContent,
                            workbench_.data_sources()),
            "opaque bytes");
  EXPECT_EQ(catalogue.record(imported.entries[3]).document_kind(), DocumentKind::kWebPageFolder);
  EXPECT_EQ(progress_.texts().front(), "文件：说明.rtf");
  EXPECT_FALSE(progress_.visible());
}

TEST_F(ImportFilesTest, AStoredFileReportsHowFarItHasBeenRead) {
  const std::string big(3 * 1024 * 1024 + 5, 'x');
  ASSERT_TRUE(Import({Source("big.bin", big)}, AddPosition::kSameLevel, {}).status.ok());
  EXPECT_EQ(progress_.last_done(), big.size());
  EXPECT_EQ(progress_.last_total(), big.size());
}

TEST_F(ImportFilesTest, TheEntryLimitEndsTheBatchAndKeepsWhatCameBefore) {
  for (size_t i = 1; i < EntryLimit::kBeforeBookOpened; ++i) {
    Root("f");
  }
  const ImportedFiles imported =
      Import({Source("a.rtf", "a"), Source("b.rtf", "b")}, AddPosition::kSameLevel, {});
  EXPECT_TRUE(imported.status.IsRefused());
  EXPECT_TRUE(imported.status.shown());
  EXPECT_EQ(imported.entries.size(), 1u);
  EXPECT_EQ(prompts_.texts().back(), "已达到最大目录数，10000\n另新建一文件吧!");
  EXPECT_EQ(workbench_.catalogue().visible_count(), EntryLimit::kBeforeBookOpened);
}

TEST_F(ImportFilesTest, AFileThatCannotBeStoredLeavesNoEntryAndIsToldOnce) {
  const ImportedFiles imported =
      Import({Source("a.rtf", "a"), sources_ / "missing.rtf"}, AddPosition::kSameLevel, {});
  EXPECT_FALSE(imported.status.ok());
  EXPECT_TRUE(imported.status.shown());
  EXPECT_EQ(prompts_.texts().size(), 1u);
  EXPECT_EQ(Outline(), "a\n");
}

TEST_F(ImportFilesTest, AReadOnlyBookRefusesAndChangesNothing) {
  Root("A");
  const fs::path book = temp_.path() / "book.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(testing::RewriteBookHeader(book, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
              }).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  const ImportedFiles imported = Import({Source("a.rtf", "a")}, AddPosition::kSameLevel, {});
  EXPECT_FALSE(imported.status.ok());
  EXPECT_TRUE(imported.entries.empty());
  EXPECT_EQ(Outline(), "A\n");
  EXPECT_FALSE(workbench_.changed());
}

}  // namespace
}  // namespace mz
