// Searching the open book through the workbench: the summary index of browse-mode
// books, entries behind an entry password, and clearing the search index.
#include "app/book_search.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/import_files.h"
#include "app/search_index_commands.h"
#include "base/atomic_file.h"
#include "catalogue/entry_properties.h"
#include "documents/plain_text.h"
#include "search/summary_index.h"
#include "storage/book_format.h"
#include "support/book_file_edit.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;

const LocalTime kNow{2024, 6, 1, 9, 30, 0, 0};

// Each test drives one Workbench whose prompts, progress, file dialogs and random draws are
// scripted, so no step waits on a user and every draw repeats from run to run.
class BookSearchTest : public ::testing::Test {
 protected:
  // workbench_ is declared last, so roots_ and random_ are already built when Folder() runs inside
  // its initialiser; declaring it above them would hand Folder() an unbuilt deque and generator.
  BookSearchTest() : workbench_(Folder(), prompts_, progress_, dialogs_, random_) {}

  // Each call adds a fresh temporary root, so every Workbench made in a test gets a working folder
  // of its own. A std::deque keeps the earlier TempDir objects where they are as more are added.
  WorkingFolder Folder() {
    roots_.emplace_back();
    Result<WorkingFolder> folder = WorkingFolder::Create(roots_.back().path(), kNow);
    EXPECT_TRUE(folder.ok());
    return std::move(*folder);
  }

  // The new entry goes under parent, or at the root of the visible tree when no parent is given.
  // Its name is the GBK form of the UTF-8 name.
  NodeHandle Add(std::string_view name, std::optional<NodeHandle> parent = {}) {
    const Place place = parent ? Place::Under(*parent) : Place::AtRoot(CatalogueTree::kVisible);
    return *workbench_.catalogue().Insert(place, Gbk(name),
                                          EntryRecord::CreateNew(false, kNow, random_));
  }

  // Converts plain UTF-8 to rich text before storing it. The ASSERT returns only from this helper,
  // so the calling test carries on after a failed store and fails later at its own checks.
  void SetText(NodeHandle node, std::string_view utf8) {
    ASSERT_TRUE(workbench_.StoreRichText(node, RichTextOfPlainText(utf8), false).ok());
  }

  // Writes the GBK summary straight into the node's record, using the working folder's summary
  // store path rather than a workbench method.
  void SetSummary(NodeHandle node, std::string_view utf8) {
    ASSERT_TRUE(StoreSummaryText(workbench_.catalogue().mutable_record(node), Gbk(utf8),
                                 workbench_.working_folder().StorePath(Store::kSummary), random_)
                    .ok());
  }

  // Searches the workbench it is given, which need not be workbench_, and keeps only each hit's
  // index. The tests read these indices as entry positions in catalogue order: in the password
  // test the nested "下面" is 1 and "公开" is 2.
  std::vector<size_t> Search(Workbench& workbench, std::string_view keyword, SearchField field) {
    BookSearchRequest request;
    request.keyword = Gbk(keyword);
    request.field = field;
    std::vector<size_t> indices;
    for (const SearchHit& hit : SearchOpenBook(workbench, request).hits) {
      indices.push_back(hit.index);
    }
    return indices;
  }

  // One temporary root per Folder() call; they all live until the fixture is destroyed.
  std::deque<testing::TempDir> roots_;
  testing::TempDir books_;
  // books_ is declared just above, so it already exists when this path is built.
  fs::path book_ = books_ / "book.mzs";
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  // Seeded with 5, so the keys and identifiers drawn for entries repeat on every run.
  testing::ScriptedRandom random_{5};
  Workbench workbench_;
};

using Indices = std::vector<size_t>;

// There are three entries, and the second has no summary. A normal save writes no index, so the
// header is rewritten to browse mode, and a browse-mode open followed by a save produces the
// index.
TEST_F(BookSearchTest, BrowseModeSaveWritesTheSummaryIndexAndBrowseModeOpenReadsIt) {
  SetSummary(Add("一"), "第一行\r\n第二行 summary");
  Add("二");
  SetSummary(Add("三"), "天地");
  ASSERT_TRUE(workbench_.SaveTo(book_, WriterMode::kSave).ok());
  EXPECT_FALSE(fs::exists(SummaryIndexPath(book_)));  // normal mode: no index
  // Only the header of the saved file is patched; entries and sections stay as the save wrote
  // them.
  ASSERT_TRUE(testing::RewriteBookHeader(book_, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kBrowse, SystemRandom());
              }).ok());

  // A second workbench, with its own working folder, opens the patched book.
  Workbench browsing(Folder(), prompts_, progress_, dialogs_, random_);
  ASSERT_TRUE(browsing.OpenBook(book_).ok());
  ASSERT_EQ(browsing.opening_mode(), OpeningMode::kBrowse);
  ASSERT_TRUE(browsing.SaveTo(book_, WriterMode::kSave).ok());
  Result<std::string> index = ReadFile(SummaryIndexPath(book_));
  ASSERT_TRUE(index.ok());
  // The index has one line per entry in catalogue order, each ending in " \r\n". The first summary
  // loses its "\r\n" and its Latin letters are upper-cased, and the entry without a summary gives
  // an empty line.
  EXPECT_EQ(*index, Gbk("第一行第二行 SUMMARY \r\n \r\n天地 \r\n"));

  // A browse-mode open searches summaries through the index: a hand-made one shows it.
  ASSERT_TRUE(WriteSummaryIndex(SummaryIndexPath(book_), {"", Gbk("只在索引里"), ""}).ok());
  // The header is marked browse mode again before the next open.
  ASSERT_TRUE(testing::RewriteBookHeader(book_, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kBrowse, SystemRandom());
              }).ok());
  Workbench reader(Folder(), prompts_, progress_, dialogs_, random_);
  ASSERT_TRUE(reader.OpenBook(book_).ok());
  // "索引" appears only in the hand-made line for entry 1, which has no summary of its own. Entry
  // 2's real summary "天地" is no longer found, so a browse-mode search reads the index file and not
  // the records.
  EXPECT_EQ(Search(reader, "索引", SearchField::kSummaries), (Indices{1}));
  EXPECT_EQ(Search(reader, "天地", SearchField::kSummaries), Indices{});
}

TEST_F(BookSearchTest, EntriesBehindAnEntryPasswordAreSearchedByNameOnly) {
  const NodeHandle guarded = Add("上锁");
  const NodeHandle below = Add("下面", guarded);
  const NodeHandle open = Add("公开");
  SetText(guarded, "秘密内容");
  SetText(below, "秘密内容");
  SetText(open, "公开的秘密内容");
  // The password is set on guarded only.
  const Status set = workbench_.access().SetEntryPassword(workbench_.catalogue(), guarded, "", "pw",
                                                          "pw", true, random_);
  ASSERT_TRUE(set.ok()) << set.message();
  // Prompts shown so far are counted, so the final check covers only the lock queries and the
  // searches.
  const size_t told = prompts_.shown().size();
  EXPECT_TRUE(IsLockedForSearch(workbench_, guarded));
  // The lock reaches the child of the guarded entry as well.
  EXPECT_TRUE(IsLockedForSearch(workbench_, below));
  EXPECT_FALSE(IsLockedForSearch(workbench_, open));
  // All three entries hold "秘密内容", but a content search finds only the unguarded "公开".
  EXPECT_EQ(Search(workbench_, "秘密", SearchField::kContent), (Indices{2}));
  // A name search still reaches the child behind the lock.
  EXPECT_EQ(Search(workbench_, "下面", SearchField::kNames), (Indices{1}));
  EXPECT_EQ(prompts_.shown().size(), told);  // nothing was asked
}

TEST_F(BookSearchTest, ClearingTheIndexAsksAndKeepsRichTextCopies) {
  const NodeHandle node = Add("长文");
  // Text that compresses badly, so that the stored document passes the copy threshold.
  std::string text;
  // A linear congruential generator with a fixed seed yields the same 80000 letters on every run.
  // A newline follows every 80th letter (i = 79, 159, …), which makes 1000 lines.
  uint32_t seed = 7;
  for (int i = 0; i < 80000; ++i) {
    seed = seed * 1103515245u + 12345u;
    text += static_cast<char>('a' + (seed >> 16) % 26);
    if (i % 80 == 79) {
      text += '\n';
    }
  }
  // The CJK tail is a keyword that cannot occur among the random Latin letters.
  SetText(node, text + "\n结尾");
  // A nonzero plain_text_length is taken as the stored plain-text copy, which the clear must leave
  // in place.
  const uint32_t copy = workbench_.catalogue().record(node).plain_text_length();
  ASSERT_GT(copy, 0u);
  EXPECT_EQ(Search(workbench_, "结尾", SearchField::kContent), (Indices{0}));

  // The first clear is answered with cancel and reports Cancelled. The second is answered with OK,
  // reports 0, and leaves the copy's length as it was.
  prompts_.Script(MessageAnswer::kCancel);
  EXPECT_TRUE(ClearSearchIndex(workbench_, true).status().IsCancelled());
  prompts_.Script(MessageAnswer::kOk);
  Result<size_t> cleared = ClearSearchIndex(workbench_, true);
  ASSERT_TRUE(cleared.ok());
  EXPECT_EQ(*cleared, 0u);
  EXPECT_EQ(workbench_.catalogue().record(node).plain_text_length(), copy);
}

TEST_F(BookSearchTest, SearchWithinEarlierResultsAndWithAnyTerm) {
  SetText(Add("甲"), "天和地");
  SetText(Add("乙"), "只有天");
  SetText(Add("丙"), "只有地");
  BookSearchRequest request;
  request.field = SearchField::kContent;
  request.keyword = Gbk("天+地");
  // The lambda captures request by reference, so each call sees the fields changed since the last
  // one.
  const auto indices = [&] {
    std::vector<size_t> found;
    for (const SearchHit& hit : SearchOpenBook(workbench_, request).hits) {
      found.push_back(hit.index);
    }
    return found;
  };
  // With the join left as built, only entry 0 is found, since it alone holds both terms.
  EXPECT_EQ(indices(), (Indices{0}));
  request.join = TermJoin::kAny;
  // kAny accepts an entry that holds either term.
  EXPECT_EQ(indices(), (Indices{0, 1, 2}));
  // Within the results {1, 2}: "天" is found in 1 only, though 0 has it too.
  request.join = TermJoin::kAll;
  request.keyword = Gbk("天");
  // within limits the search to these indices, so entry 0 is skipped even though it matches.
  request.within = Indices{1, 2};
  EXPECT_EQ(indices(), (Indices{1}));
  request.within = Indices{};
  // An empty within list gives no hits at all; it does not lift the restriction.
  EXPECT_EQ(indices(), Indices{});
}

// A stand-in for the office converter: "converts" each document by copying its bytes
// (UTF-8 text here) to NAME.txt in the output folder, as the real one writes.
fs::path WriteFakeConverter(const fs::path& folder) {
  const fs::path script = folder / "fake-office";
  // Arguments are read from left to right. --outdir takes the next value as the output folder,
  // --convert-to and its value are skipped, and other options are dropped. Each remaining path is
  // copied to OUT/NAME.txt with its last extension stripped, so word3.docx becomes word3.txt.
  // --outdir must come before the file paths, or out is still empty.
  EXPECT_TRUE(
      WriteFileAtomically(script,
                          "#!/bin/sh\n"
                          "out=\n"
                          "while [ $# -gt 0 ]; do\n"
                          "  case \"$1\" in\n"
                          "    --outdir) out=$2; shift 2 ;;\n"
                          "    --convert-to) shift 2 ;;\n"
                          "    -*) shift ;;\n"
                          "    *) name=$(basename \"$1\"); cp \"$1\" \"$out/${name%.*}.txt\";"
                          " shift ;;\n"
                          "  esac\n"
                          "done\n")
          .ok());
  // owner_all sets the execute bit, so the script can be run as the converter program.
  fs::permissions(script, fs::perms::owner_all);
  return script;
}

// Two more documents than one batch holds, so the second run has exactly two left to convert.
TEST_F(BookSearchTest, WordIndexStopsBetweenRunsAndKeepsTheCopiesMade) {
  const size_t count = kWordIndexBatch + 2;
  std::vector<NodeHandle> words;
  for (size_t i = 0; i < count; ++i) {
    // The .docx files hold plain UTF-8, which the fake converter copies through unchanged.
    const fs::path file = books_ / ("word" + std::to_string(i) + ".docx");
    ASSERT_TRUE(WriteFileAtomically(file, "第" + std::to_string(i) + "篇 正文").ok());
    // The searches below assume that document i becomes entry index i.
    Result<NodeHandle> entry = AddFileEntry(workbench_, file, AddPosition::kSameLevel, NodeHandle{},
                                            ImportOptions{}, random_);
    ASSERT_TRUE(entry.ok());
    words.push_back(*entry);
  }
  OfficeConverter converter;
  converter.program = WriteFakeConverter(books_.path()).string();
  // Counts the documents whose record now carries a plain-text copy.
  const auto copies = [&] {
    size_t with_copy = 0;
    for (NodeHandle node : words) {
      with_copy += workbench_.catalogue().record(node).plain_text_length() > 0 ? 1 : 0;
    }
    return with_copy;
  };

  // Stopped once the first run is done: that run's copies stay, the rest have none.
  std::vector<size_t> told;
  // The callback gets done and total, and returning false stops the run. It returns true while
  // done is below kWordIndexBatch, so it is first called with 0 and stops when done reaches the
  // batch size. The copies already made are kept, and the workbench is marked changed.
  Result<size_t> stopped =
      MakeWordIndex(workbench_, NodeHandle{}, converter, [&](size_t done, size_t total) {
        EXPECT_EQ(total, count);
        told.push_back(done);
        return done < kWordIndexBatch;
      });
  EXPECT_TRUE(stopped.status().IsCancelled());
  EXPECT_EQ(copies(), kWordIndexBatch);
  EXPECT_TRUE(workbench_.changed());
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.front(), 0u);
  EXPECT_EQ(told.back(), kWordIndexBatch);
  EXPECT_EQ(Search(workbench_, "第1篇", SearchField::kContent), (Indices{1}));
  // Document 5 lies past the first batch, so it has no copy yet.
  EXPECT_EQ(Search(workbench_, "第5篇", SearchField::kContent), Indices{});

  // The next run does only the rest.
  Result<size_t> rest = MakeWordIndex(workbench_, NodeHandle{}, converter);
  ASSERT_TRUE(rest.ok());
  EXPECT_EQ(*rest, count - kWordIndexBatch);
  EXPECT_EQ(copies(), count);
  EXPECT_EQ(Search(workbench_, "第5篇", SearchField::kContent), (Indices{5}));
}

}  // namespace
}  // namespace mz
