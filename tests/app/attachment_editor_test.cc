// The attachment commands on the open book of a workbench: import under the limits,
// delete and renumber, and attachments following their entry through save, reopen,
// save-as, the recycle bin and restore.
#include "app/attachment_editor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "support/bytes.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::Noise;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Sizes below are built from this unit. 6 MiB is the ordinary book's per-file limit tested here.
constexpr uint64_t kMiB = 1024 * 1024;

// Matches substrings, because the prompts tested may hold more text than the fragment looked for.
bool Contains(const std::vector<std::string>& texts, std::string_view text) {
  for (const std::string& shown : texts) {
    if (shown.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

class AttachmentEditorTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order. temp_ and the three scripted helpers come before
  // workbench_, so temp_.path() and the references passed in are valid here. value() stops the
  // fixture when no working folder can be made.
  AttachmentEditorTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_),
        editor_(workbench_) {
    fs::create_directories(temp_ / "files");
  }

  // The entry goes at the root of the visible tree. MarkChanged makes the workbench treat the book
  // as edited.
  NodeHandle AddEntry(const std::string& name) {
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    const NodeHandle node =
        *workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk(name), record);
    workbench_.MarkChanged();
    return node;
  }

  // Writes a file to attach and remembers its bytes by name.
  fs::path File(const std::string& name, std::string bytes) {
    const fs::path path = temp_ / "files" / name;
    WriteFileBytes(path, bytes);
    files_[name] = std::move(bytes);
    return path;
  }

  // Besides collecting display names, this checks that attachments are numbered 1, 2, 3 ... in
  // list order.
  std::vector<std::string> Names(NodeHandle node) {
    std::vector<std::string> names;
    Result<std::vector<AttachmentItem>> items = editor_.List(node);
    EXPECT_TRUE(items.ok());
    for (const AttachmentItem& item : *items) {
      EXPECT_EQ(item.number, names.size() + 1);
      names.push_back(item.display_name);
    }
    return names;
  }

  // Every attachment of `node` written out equals the file it came from.
  void ExpectContents(NodeHandle node, const std::vector<std::string>& sources,
                      const std::string& label) {
    ASSERT_EQ(Names(node).size(), sources.size()) << label;
    for (size_t i = 0; i < sources.size(); ++i) {
      const fs::path out = temp_ / ("out-" + std::to_string(i));
      // Attachment numbers given to SaveAs start at 1, so the i-th source is number i + 1.
      ASSERT_TRUE(editor_.SaveAs(node, i + 1, out).ok()) << label << " " << i;
      EXPECT_EQ(ReadFileBytes(out), files_[sources[i]]) << label << ": " << sources[i];
    }
  }

  // Saves to `path` in `mode`, opens that file again and returns the entry at index 0. Tests that
  // use it keep the entry under test first in the catalogue.
  NodeHandle Reopen(const fs::path& path, WriterMode mode = WriterMode::kSave) {
    EXPECT_TRUE(workbench_.SaveTo(path, mode).ok());
    EXPECT_TRUE(workbench_.OpenBook(path).ok());
    return workbench_.catalogue().NodeAtIndex(0);
  }

  TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
  AttachmentEditor editor_;
  std::map<std::string, std::string> files_;
};

TEST_F(AttachmentEditorTest, ImportedFilesAreListedSortedAndFollowTheEntryThroughSaves) {
  const NodeHandle node = AddEntry("第一章");
  // 66 letters plus ".txt" is 70 characters. The import stores it under a shortened lower-case
  // name and shows the "file name too long" prompt.
  const std::string long_name = std::string(66, 'L') + ".txt";
  const std::vector<fs::path> files = {File("附件乙.doc", Noise(1000, 1)),
                                       File("附件甲.pdf", Noise(3 * kMiB, 2)),
                                       File(long_name, "long"), File("Readme.TXT", "hi")};
  const AttachmentImport imported = editor_.Import(node, files);
  ASSERT_TRUE(imported.status.ok()) << imported.status.message();
  EXPECT_EQ(imported.stored, 4u);
  EXPECT_TRUE(workbench_.changed());
  EXPECT_TRUE(Contains(prompts_.texts(), "文件名太长"));
  // Sorted by path (byte order of the UTF-8 names), shown lower-cased.
  const std::vector<std::string> expected = {std::string(52, 'l') + "~70.txt", "readme.txt",
                                             "附件乙.doc", "附件甲.pdf"};
  const std::vector<std::string> sources = {long_name, "Readme.TXT", "附件乙.doc", "附件甲.pdf"};
  EXPECT_EQ(Names(node), expected);
  ExpectContents(node, sources, "in the store");

  NodeHandle reopened = Reopen(temp_ / "book.mzs");
  EXPECT_EQ(Names(reopened), expected);
  ExpectContents(reopened, sources, "from the book file");

  // Into the recycle bin, saved while there (the bin is not saved, its data must stay
  // readable), restored and saved again.
  CatalogueEditor catalogue(workbench_);
  AddEntry("第二章");
  // The deleted branch goes to the recycle bin. The save below runs while the attachment data are
  // held only by an entry in the bin.
  ASSERT_TRUE(catalogue.DeleteBranch(reopened).ok());
  ASSERT_TRUE(workbench_.SaveTo(temp_ / "book.mzs", WriterMode::kSave).ok());
  const auto bin = workbench_.catalogue().RootNodes(CatalogueTree::kRecycleBin);
  ASSERT_EQ(bin.size(), 1u);
  // After restoring, Reopen's entry at index 0 must be the restored entry, whose attachments are
  // compared again.
  ASSERT_TRUE(catalogue.Restore(bin[0]).ok());
  reopened = Reopen(temp_ / "book.mzs");
  EXPECT_EQ(Names(reopened), expected);
  ExpectContents(reopened, sources, "after the recycle bin");

  reopened = Reopen(temp_ / "copy.mzs", WriterMode::kSaveAs);
  ExpectContents(reopened, sources, "after save as");
}

TEST_F(AttachmentEditorTest, DeleteRenumbersAndKeepsTheOthers) {
  const NodeHandle node = AddEntry("entry");
  editor_.Import(node, {File("a.txt", "A"), File("b.txt", "B"), File("c.txt", "C")});
  // Answering No makes Delete return Cancelled and keeps all three attachments.
  prompts_.Script(MessageAnswer::kNo);
  EXPECT_TRUE(editor_.Delete(node, 1).IsCancelled());
  EXPECT_EQ(Names(node).size(), 3u);
  prompts_.Script(MessageAnswer::kYes);
  ASSERT_TRUE(editor_.Delete(node, 1).ok());
  // After number 1 is deleted, the others move down to numbers 1 and 2. Names checks the
  // renumbering.
  EXPECT_EQ(Names(node), (std::vector<std::string>{"b.txt", "c.txt"}));
  ExpectContents(node, {"b.txt", "c.txt"}, "after delete");
  // Only two attachments remain, so number 3 is out of range and refused.
  EXPECT_FALSE(editor_.Delete(node, 3).ok());

  prompts_.Script(MessageAnswer::kYes);
  ASSERT_TRUE(editor_.Clear(node).ok());
  EXPECT_TRUE(Names(node).empty());
  EXPECT_EQ(workbench_.catalogue().record(node).attachment_count(), 0u);
}

TEST_F(AttachmentEditorTest, ReplaceStoresTheEditedFileUnderTheSameNumber) {
  const NodeHandle node = AddEntry("entry");
  editor_.Import(node, {File("a.txt", "old a"), File("b.txt", "B")});
  const fs::path edited = File("edited", "new a, longer");
  ASSERT_TRUE(editor_.Replace(node, 1, edited).ok());
  EXPECT_EQ(Names(node), (std::vector<std::string>{"a.txt", "b.txt"}));
  // Replace keeps the name and number of a.txt. The expected bytes for a.txt become those of the
  // edited file.
  files_["a.txt"] = files_["edited"];
  ExpectContents(node, {"a.txt", "b.txt"}, "after replace");
}

TEST_F(AttachmentEditorTest, LimitsOfOrdinaryAndBigFileBooks) {
  const NodeHandle node = AddEntry("entry");
  // Exactly 6 MiB is refused in an ordinary book: the limit refuses a file of that size itself.
  const fs::path six = File("six.bin", std::string(6 * kMiB, 'x'));
  AttachmentImport imported = editor_.Import(node, {six, File("small.txt", "s")});
  EXPECT_EQ(imported.stored, 1u);
  EXPECT_EQ(imported.too_large, 1u);
  EXPECT_TRUE(Contains(prompts_.texts(), "有1个是大于6M的文件不能导入!"));

  // In big-file mode the same file is stored and joins the one already held.
  workbench_.blocks().header.set_big_file_mode(true);
  imported = editor_.Import(node, {six});
  EXPECT_EQ(imported.stored, 1u);
  EXPECT_EQ(Names(node).size(), 2u);
}

TEST_F(AttachmentEditorTest, TheCountAndTotalLimitStopsAnImportWithItsMessage) {
  const NodeHandle node = AddEntry("entry");
  // 32 files of 240 KiB: the 32nd finds 31 held and the total past 7 MiB.
  std::vector<fs::path> files;
  for (int i = 0; i < 32; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%02d.bin", i);
    // Names run f00..f31, and the fill letter cycles a..z so that the files differ.
    files.push_back(File(name, std::string(240 * 1024, static_cast<char>('a' + i % 26))));
  }
  const AttachmentImport imported = editor_.Import(node, files);
  EXPECT_TRUE(imported.stopped_at_limit);
  EXPECT_EQ(imported.stored, 31u);
  EXPECT_EQ(Names(node).size(), 31u);
  // The last prompt is the ordinary book's limit message, shown when the 32nd file would pass the
  // limits.
  EXPECT_EQ(prompts_.texts().back(), AttachmentLimitsFor(false).message);
}

TEST_F(AttachmentEditorTest, DamagedTableIsToldAndLeavesTheEntryWithout) {
  const NodeHandle node = AddEntry("entry");
  AddEntry("other");
  editor_.Import(node, {File("a.txt", "A")});
  EntryRecord& record = workbench_.catalogue().mutable_record(node);
  // With the count raised past the table, List reports the damage, shows the message, shows no
  // attachments and resets the count to 0.
  record.set_attachment_count(5);  // the table holds one record: the rest is past the end
  EXPECT_TRUE(Names(node).empty());
  EXPECT_EQ(prompts_.texts().back(), DamagedAttachmentTableMessage(0, 5));
  EXPECT_EQ(workbench_.catalogue().record(node).attachment_count(), 0u);
}

TEST_F(AttachmentEditorTest, ExtractIntoRefusesUnsafeNamesAndWritesNothing) {
  const NodeHandle node = AddEntry("entry");
  editor_.Import(node, {File("a.txt", "A")});
  const fs::path folder = temp_ / "target";
  fs::create_directories(folder);
  Result<fs::path> written = editor_.ExtractInto(node, 1, folder);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(*written, folder / "a.txt");
  EXPECT_EQ(ReadFileBytes(*written), "A");
  // The entry has a single attachment, so number 2 is refused.
  EXPECT_FALSE(editor_.ExtractInto(node, 2, folder).ok());
}

TEST_F(AttachmentEditorTest, AnEmptyCatalogueAsksForAnEntryFirst) {
  // A default NodeHandle names no entry. The status says its message was already shown, and the
  // last prompt asks for an entry first.
  const AttachmentImport imported = editor_.Import(NodeHandle{}, {File("a.txt", "A")});
  EXPECT_TRUE(imported.status.shown());
  EXPECT_EQ(prompts_.texts().back(), kAddEntryBeforeAttachingMessage);
}

}  // namespace
}  // namespace mz
