// The shared per-file import step and the batch on a workbench: where the entries go
// for each position, how they are named and what they hold, the entry limit in the
// middle of a batch, and the refusals.
#include "app/import_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/catalogue_editor.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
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

// Each test gets a fresh temporary folder, a workbench with a new book, and scripted prompts,
// progress and dialogs that record what they were shown.
class ImportFilesTest : public ::testing::Test {
 protected:
  ImportFilesTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_) {
    // Every test starts with a new, empty book.
    EXPECT_TRUE(workbench_.NewBook().ok());
    // Source files live in their own folder, apart from the working folder.
    fs::create_directories(sources_);
  }

  // Writes the bytes as a file in the sources folder and returns its path for an import list.
  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = sources_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  // Appends a visible top-level entry with a new record and returns its handle; it does not go
  // through the import, so tests can build the reference entries with it.
  NodeHandle Root(const std::string& name) {
    return *workbench_.catalogue().Insert(
        Place::AtRoot(CatalogueTree::kVisible), Gbk(name),
        EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom()));
  }

  // The visible catalogue as "name" lines, indented two blanks per level.
  std::string Outline() const {
    // Walks the visible entries in index order, which lists each parent before its children, so
    // depth alone gives the indentation.
    const Catalogue& catalogue = workbench_.catalogue();
    std::string out;
    for (size_t i = 0; i < catalogue.visible_count(); ++i) {
      const NodeHandle node = catalogue.NodeAtIndex(i);
      out += std::string(2 * catalogue.Depth(node), ' ') + gbk::ToUtf8Lossy(catalogue.name(node)) +
             "\n";
    }
    return out;
  }

  // Imports plain files through the per-file step, with no log, at the given position relative to
  // the reference.
  ImportedFiles Import(const std::vector<fs::path>& files, AddPosition position,
                       NodeHandle reference) {
    FileImport import;
    import.position = position;
    import.reference = reference;
    return ImportFiles(workbench_, files, import, progress_);
  }

  // Members are built in this order: temp_ first because sources_ and the workbench use its path,
  // and workbench_ last because it takes the prompts, progress and dialogs built before it.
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
    // Each case starts a new book, so the outlines do not add up across cases.
    ASSERT_TRUE(workbench_.NewBook().ok());
    Root("A");
    const NodeHandle e = Root("E");
    Root("Z");
    // The three files are of different kinds, so the placement is shown not to depend on kind.
    const ImportedFiles imported =
        Import({Source("a.rtf", "{\\rtf1 a}"), Source("b.txt", "b"), Source("c.pdf", "%PDF")},
               c.position, e);
    ASSERT_TRUE(imported.status.ok()) << imported.status.message();
    EXPECT_EQ(Outline(), c.outline);
    ASSERT_EQ(imported.entries.size(), 3u);
    // The last imported entry becomes the current one.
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
  // The first progress text names the first file in the list, and the progress is hidden once the
  // batch ends.
  EXPECT_EQ(progress_.texts().front(), "文件：说明.rtf");
  EXPECT_FALSE(progress_.visible());
}

TEST_F(ImportFilesTest, AStoredFileReportsHowFarItHasBeenRead) {
  const std::string big(3 * 1024 * 1024 + 5, 'x');
  ASSERT_TRUE(Import({Source("big.bin", big)}, AddPosition::kSameLevel, {}).status.ok());
  // The last report must cover the whole file, with done and total both equal to its odd size.
  EXPECT_EQ(progress_.last_done(), big.size());
  EXPECT_EQ(progress_.last_total(), big.size());
}

TEST_F(ImportFilesTest, TheEntryLimitEndsTheBatchAndKeepsWhatCameBefore) {
  // Fills the book to one short of the limit, so the first file fits and the second is refused.
  for (size_t i = 1; i < EntryLimit::kBeforeBookOpened; ++i) {
    Root("f");
  }
  const ImportedFiles imported =
      Import({Source("a.rtf", "a"), Source("b.rtf", "b")}, AddPosition::kSameLevel, {});
  EXPECT_TRUE(imported.status.IsRefused());
  // Shown means the refusal has already been told to the user, as the prompt text checked below
  // proves.
  EXPECT_TRUE(imported.status.shown());
  // The entry made before the refusal stays, and the book ends exactly at the limit.
  EXPECT_EQ(imported.entries.size(), 1u);
  EXPECT_EQ(prompts_.texts().back(), "已达到最大目录数，10000\n另新建一文件吧!");
  EXPECT_EQ(workbench_.catalogue().visible_count(), EntryLimit::kBeforeBookOpened);
}

TEST_F(ImportFilesTest, AFileThatCannotBeStoredLeavesNoEntryAndIsToldOnce) {
  const ImportedFiles imported =
      Import({Source("a.rtf", "a"), sources_ / "missing.rtf"}, AddPosition::kSameLevel, {});
  EXPECT_FALSE(imported.status.ok());
  EXPECT_TRUE(imported.status.shown());
  // The failure is told with a single prompt, and only the first file's entry is left.
  EXPECT_EQ(prompts_.texts().size(), 1u);
  EXPECT_EQ(Outline(), "a\n");
}

TEST_F(ImportFilesTest, AReadOnlyBookRefusesAndChangesNothing) {
  Root("A");
  const fs::path book = temp_.path() / "book.mzs";
  // Saves the book, marks its header read-only and opens it again, so the import meets a read-only
  // book.
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(testing::RewriteBookHeader(book, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
              }).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  const ImportedFiles imported = Import({Source("a.rtf", "a")}, AddPosition::kSameLevel, {});
  EXPECT_FALSE(imported.status.ok());
  EXPECT_TRUE(imported.entries.empty());
  EXPECT_EQ(Outline(), "A\n");
  // The refusal leaves the book unchanged, so there is nothing to save.
  EXPECT_FALSE(workbench_.changed());
}

// --- Folders, the import log, cancelling, office text copies ---

// Asks to stop once `after` files have been reported.
class CancellingProgress final : public Progress {
 public:
  explicit CancellingProgress(size_t after) : after_(after) {}
  // Counts every file report; CancelRequested turns true once the count reaches after_.
  void Report(std::string_view) override { ++reports_; }
  void Advance(uint64_t, uint64_t) override {}
  void Finish() override {}
  bool CancelRequested() override { return reports_ >= after_; }

 private:
  size_t after_;
  size_t reports_ = 0;
};

class FolderImportTest : public ImportFilesTest {
 protected:
  // Turns on page-link processing and points the import at the shared log, which the tests read to
  // see what was skipped.
  FileImport Logged() {
    FileImport import;
    import.options.page_links = PageLinks::kProcess;
    import.log = &log_;
    return import;
  }
  ImportLog log_{temp_.path() / "import.log"};
};

TEST_F(FolderImportTest, AFolderBecomesABranchInNameOrderWithItsPagesPictures) {
  fs::create_directories(sources_ / "docs/pic");
  fs::create_directories(sources_ / "docs/index.files");
  fs::create_directories(sources_ / "docs/第二章");
  Source("docs/index.htm", Gbk("<html><title>首页</title><img src=\"pic/p.jpg\"></html>"));
  Source("docs/index.files/own.jpg", "own");
  Source("docs/pic/p.jpg", "picture");
  Source("docs/第二章/b.txt", "b");
  Source("docs/a.txt", "a");
  Source("docs/~$a.doc", "lock");
  Source("docs/.hidden.txt", "hidden");
  const NodeHandle e = Root("E");
  Root("Z");
  FileImport import = Logged();
  import.position = AddPosition::kChild;
  import.reference = e;
  // The docs folder becomes a branch under E; index.files goes in with its page and gets no entry
  // of its own, and the lock file and dot file are left out without a log line.
  const ImportedFiles imported = ImportPaths(workbench_, {{sources_ / "docs"}}, import, progress_);
  ASSERT_TRUE(imported.status.ok()) << imported.status.message();
  EXPECT_EQ(Outline(),
            "E\n  docs\n    第二章\n      b\n    a\n    首页\n    pic\n      p\n"
            "Z\n");
  EXPECT_EQ(log_.count(), 0u);
  // The page went in with its own files folder and the picture copied beside it.
  const NodeHandle page = workbench_.catalogue().NodeAtIndex(5);
  const auto unpacked =
      ExtractEntryDocument(workbench_.catalogue().record(page), workbench_.data_sources(),
                           temp_.path() / "unpacked/index.htm");
  ASSERT_TRUE(unpacked.ok() && unpacked->has_value());
  // The picture the page points at is copied into the page's files folder as pmz1.jpg and the
  // page's src is rewritten to it, while the folder's own file keeps its name.
  EXPECT_EQ(testing::ReadFileBytes(temp_.path() / "unpacked/index.files/pmz1.jpg"), "picture");
  EXPECT_EQ(testing::ReadFileBytes(temp_.path() / "unpacked/index.files/own.jpg"), "own");
  EXPECT_NE(testing::ReadFileBytes(**unpacked).find("src=\"index.files/pmz1.jpg\""),
            std::string::npos);
  // The scratch copy of the page is gone.
  EXPECT_FALSE(fs::exists(workbench_.working_folder().path() / "tmp"));
}

TEST_F(FolderImportTest, ABatchIsSortedSoEachPositionGivesTheSameOrder) {
  struct Case {
    AddPosition position;
    const char* outline;
  } cases[] = {
      {AddPosition::kChild, "E\n  a\n  B\n  c\n"},
      {AddPosition::kBefore, "c\nB\na\nE\n"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(workbench_.NewBook().ok());
    FileImport import = Logged();
    import.position = c.position;
    import.reference = Root("E");
    // Chosen as c, a, B, the batch is sorted without regard to letter case into a, B, c; kChild
    // lists that order and kBefore, placing each file before the last, lists c, B, a.
    const std::vector<fs::path> chosen = {Source("c.htm", "<p>c</p>"), Source("a.doc", "doc"),
                                          Source("B.txt", "b")};
    ASSERT_TRUE(ImportPaths(workbench_, chosen, import, progress_).status.ok());
    EXPECT_EQ(Outline(), c.outline);
  }
}

TEST_F(FolderImportTest, ProblemsAreLoggedAndTheImportGoesOn) {
  fs::create_directories(sources_ / "docs");
  Source("docs/a.txt", "a");
  Source("docs/c.txt", "c");
  // A fifo and a dangling symlink sit between the readable files; both are logged in name order
  // and the import still succeeds.
  ASSERT_EQ(mkfifo((sources_ / "docs/b.txt").c_str(), 0600), 0);
  fs::create_symlink(sources_ / "gone.txt", sources_ / "docs/d.txt");
  const ImportedFiles imported =
      ImportPaths(workbench_, {{sources_ / "docs"}}, Logged(), progress_);
  EXPECT_TRUE(imported.status.ok());
  EXPECT_EQ(Outline(), "docs\n  a\n  c\n");
  ASSERT_EQ(log_.count(), 2u);
  EXPECT_NE(log_.lines()[0].find("b.txt"), std::string::npos);
  EXPECT_NE(log_.lines()[1].find("d.txt"), std::string::npos);
  // The summary names the log file's path.
  EXPECT_NE(log_.Summary().find((temp_.path() / "import.log").string()), std::string::npos);
  // The log file outlives the run, one line per problem.
  const std::string written = testing::ReadFileBytes(temp_.path() / "import.log");
  EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 2);
  // Logged problems are not prompted as well.
  EXPECT_TRUE(prompts_.texts().empty());
}

TEST_F(FolderImportTest, ACancelledImportKeepsWhatItStored) {
  fs::create_directories(sources_ / "docs");
  for (const char* name : {"a.rtf", "b.rtf", "c.rtf", "d.rtf"}) {
    Source(std::string("docs/") + name, std::string("{\\rtf1 ") + name + "}");
  }
  // Cancels once two reports have been made; the outline shows two of the four files stored.
  CancellingProgress progress(2);
  const ImportedFiles imported = ImportPaths(workbench_, {{sources_ / "docs"}}, Logged(), progress);
  EXPECT_TRUE(imported.status.IsCancelled());
  EXPECT_EQ(Outline(), "docs\n  a\n  b\n");
  // Every entry made is whole: the book saves and opens again with the same tree.
  const fs::path book = temp_.path() / "cancelled.mzs";
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(Outline(), "docs\n  a\n  b\n");
  // Index 2 is b, after docs and a; its content must equal the file's bytes, showing the entry was
  // stored whole before the cancel.
  const Result<std::string> b =
      ReadEntryPiece(workbench_.catalogue().record(workbench_.catalogue().NodeAtIndex(2)),
                     EntryPiece::kContent, workbench_.data_sources());
  ASSERT_TRUE(b.ok());
  EXPECT_EQ(*b, "{\\rtf1 b.rtf}");
}

TEST_F(FolderImportTest, TextFilesCanBeTitledByTheirFirstLine) {
  FileImport import = Logged();
  import.options.text_title_from_first_line = true;
  // In 1.txt the blank lines are passed and the first line with text gives the title, cut before
  // its full stop; 2.txt holds only blanks and is named by the count; 3.txt starts with a UTF-8
  // byte order mark, which is dropped.
  const std::vector<fs::path> files = {Source("1.txt", Gbk("\r\n   \r\n第一章 总论。以下\r\n正文")),
                                       Source("2.txt", "  \r\n \r\n"),
                                       Source("3.txt",
                                              "\xEF\xBB\xBF"
                                              "UTF-8 第三行\n")};
  ASSERT_TRUE(ImportPaths(workbench_, files, import, progress_).status.ok());
  EXPECT_EQ(Outline(), "第一章 总论\n目录2\nUTF-8 第三行\n");
}

// A source that gives the same numbers to every import that starts it afresh.
class CountingRandom final : public RandomSource {
 public:
  // A linear congruential step reduced modulo bound: from 7 the state becomes 7 * 1103515245 +
  // 12345 mod 2^32 = 3429651764, so Below(10) first returns 4.
  uint32_t Below(uint32_t bound) override { return (next_ = next_ * 1103515245u + 12345u) % bound; }

 private:
  uint32_t next_ = 7;
};

TEST_F(FolderImportTest, FilesEncodedOnSeveralThreadsGiveTheBookOneThreadGives) {
  // Nested folders, pages with pictures in a sibling folder, texts, a file large enough
  // to wait in a scratch file while the writer catches up, and failures in between.
  const std::string big(3 * 1024 * 1024 + 17, 'b');
  for (int part = 0; part < 3; ++part) {
    const std::string folder = "docs/part" + std::to_string(part);
    fs::create_directories(sources_ / folder / "pages");
    fs::create_directories(sources_ / folder / "pic");
    for (int i = 0; i < 12; ++i) {
      const std::string n = std::to_string(i);
      Source(folder + "/a" + n + ".txt", Gbk("第" + n + "章\r\n") + std::string(i * 700, 'x'));
      Source(folder + "/c" + n + ".rtf", "{\\rtf1 " + n + "}");
      Source(folder + "/pages/p" + n + ".htm",
             Gbk("<html><title>页" + n + "</title><img src=\"../pic/q" + n + ".jpg\"></html>"));
      Source(folder + "/pic/q" + n + ".jpg", std::string(5000 + i, static_cast<char>('a' + i)));
    }
  }
  Source("docs/part1/big.txt", big);
  ASSERT_EQ(mkfifo((sources_ / "docs/part2/fifo.txt").c_str(), 0600), 0);

  struct Run {
    std::string outline;
    std::vector<std::string> documents;
    std::string store;
  };
  // Each run starts a new book and a new CountingRandom, so both runs draw the same numbers and
  // their entry ids can be compared.
  auto import_with = [&](size_t threads) {
    EXPECT_TRUE(workbench_.NewBook().ok());
    FileImport import = Logged();
    import.threads = threads;
    CountingRandom random;
    const ImportedFiles imported =
        ImportPaths(workbench_, {{sources_ / "docs"}}, import, progress_, random);
    EXPECT_TRUE(imported.status.ok()) << imported.status.message();
    // The content store file is read whole so the two runs can be compared byte for byte.
    Run run{Outline(),
            {},
            testing::ReadFileBytes(workbench_.working_folder().StorePath(Store::kContent))};
    for (NodeHandle node : imported.entries) {
      const EntryRecord& record = workbench_.catalogue().record(node);
      Result<std::string> content =
          ReadEntryPiece(record, EntryPiece::kContent, workbench_.data_sources());
      // An unreadable piece shows as "?", so it cannot match real content.
      run.documents.push_back(record.entry_id() + ":" + (content.ok() ? *content : "?"));
    }
    return run;
  };
  const Run one = import_with(1);
  const Run four = import_with(4);
  EXPECT_EQ(four.outline, one.outline);
  ASSERT_EQ(four.documents.size(), one.documents.size());
  for (size_t i = 0; i < one.documents.size(); ++i) {
    EXPECT_TRUE(four.documents[i] == one.documents[i]) << "entry " << i << " differs";
  }
  EXPECT_TRUE(four.store == one.store) << "the content stores differ";
  // 3 folders + docs, 4 x 12 files each (pic files included), the big file; the fifo is
  // logged and left out in both runs.
  EXPECT_EQ(one.documents.size(), 4u + 3u * 2u + 3u * 48u + 1u);
  const auto with_big = std::find_if(one.documents.begin(), one.documents.end(),
                                     [&](const std::string& d) { return d.ends_with(":" + big); });
  EXPECT_NE(with_big, one.documents.end()) << "the large file does not read back whole";
  EXPECT_EQ(log_.count(), 2u);  // the fifo, once per run
  // Scratch files used while the writer catches up are gone by the end.
  EXPECT_FALSE(fs::exists(workbench_.working_folder().path() / "tmp"));
}

TEST_F(FolderImportTest, WordDocumentsGetTheirTextCopiesFromOneConverterRun) {
  // A stand-in converter: writes "text of STEM" for each document and counts its runs.
  const fs::path converter = temp_.path() / "fake-office";
  // The script appends a line to runs each time it starts, and for each document argument writes a
  // text file named by its stem into the --outdir folder.
  WriteFileBytes(
      converter,
      "#!/bin/sh\n"
      "echo run >> \"$(dirname \"$0\")/runs\"\n"
      "while [ $# -gt 0 ]; do\n"
      "  case $1 in --outdir) out=$2; shift ;; -*|txt:*) ;; *) "
      "stem=$(basename \"$1\"); echo \"text of ${stem%.*}\" > \"$out/${stem%.*}.txt\" ;; "
      "esac\n"
      "  shift\n"
      "done\n");
  // The script must be executable for the import to run it.
  fs::permissions(converter, fs::perms::owner_all);
  OfficeConverter office;
  office.program = converter.string();
  FileImport import = Logged();
  import.office = &office;
  const std::vector<fs::path> files = {Source("a.doc", "doc a"), Source("b.docx", "doc b"),
                                       Source("c.rtf", "{\\rtf1 c}")};
  const ImportedFiles imported = ImportPaths(workbench_, files, import, progress_);
  ASSERT_TRUE(imported.status.ok());
  // Both Word documents get text copies from the single run the runs file records; the rtf entry
  // gets no text.
  EXPECT_EQ(imported.text_copies, 2u);
  EXPECT_EQ(testing::ReadFileBytes(temp_.path() / "runs"), "run\n");
  const Catalogue& catalogue = workbench_.catalogue();
  EXPECT_NE(catalogue.record(imported.entries[0]).plain_text_length(), 0u);
  EXPECT_NE(catalogue.record(imported.entries[1]).plain_text_length(), 0u);
  EXPECT_EQ(catalogue.record(imported.entries[2]).plain_text_length(), 0u);

  // Without the converter the documents still go in, and the log says why they have no text.
  office.program = (temp_.path() / "no-such-office").string();
  // With a program that does not exist, the document still goes in, without text, and the log
  // holds one line with the no-text message.
  const ImportedFiles without =
      ImportPaths(workbench_, {{Source("d.doc", "doc d")}}, import, progress_);
  EXPECT_TRUE(without.status.ok());
  EXPECT_EQ(without.entries.size(), 1u);
  EXPECT_EQ(catalogue.record(without.entries[0]).plain_text_length(), 0u);
  ASSERT_EQ(log_.count(), 1u);
  EXPECT_NE(log_.lines()[0].find(kNoOfficeTextMessage), std::string::npos);
}

}  // namespace
}  // namespace mz
