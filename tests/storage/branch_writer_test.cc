// The branch writer: a branch read back through the book reader holds exactly the
// branch's entries, with their data byte for byte and their passwords still guarding.
#include "storage/branch_writer.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "storage/attachment_record.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/data_store.h"
#include "storage/password_block.h"
#include "support/bytes.h"
#include "support/gbk_text.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::Noise;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::U32;

const LocalTime kNow{2024, 5, 6, 7, 8, 9, 10};
const PasswordHashing kFastHashing{10};

// An entry's data as stored, undecoded, piece by piece; attachments as (name, stored
// bytes after the head).
struct StoredEntry {
  std::string name;
  std::vector<std::string> pieces;
  std::vector<std::pair<std::string, std::string>> attachments;
  friend bool operator==(const StoredEntry&, const StoredEntry&) = default;
};

// Builds the entry's stored form without decoding anything: each of the four pieces is located
// through the record and the sources, and its raw bytes are cut from that file at the stored
// extent. Attachments come from the record table, which holds attachment_count fixed-size records;
// each record's data starts just past its head.
StoredEntry ReadStored(const std::string& name, const EntryRecord& record,
                       const EntryDataSources& sources) {
  StoredEntry stored{name, {}, {}};
  for (EntryPiece piece :
       {EntryPiece::kContent, EntryPiece::kLink, EntryPiece::kMusic, EntryPiece::kSummary}) {
    Result<ItemLocation> at = LocateEntryPiece(record, piece, sources);
    // A piece that cannot be located still takes its slot as an empty string, so the four slots
    // keep their order. Two entries that both lack a piece then compare equal.
    if (!at.ok()) {
      stored.pieces.emplace_back();
      continue;
    }
    const Extent extent = at->stored();
    const std::string file = testing::ReadFileBytes(at->file);
    stored.pieces.push_back(file.substr(extent.offset, extent.length));
  }
  // With no attachments there is no table to read, so the entry ends with its four pieces.
  if (record.attachment_count() == 0) {
    return stored;
  }
  const std::string table = *ReadStoredPiece(record, EntryPiece::kAttachments, sources);
  // Attachment positions are relative to the attachment store when kept there, but relative to the
  // layout's attachment_data area when kept in the book file. For example, a head at 40 in a book
  // whose area starts at 1000 has data at 1000 + 40 + kAttachmentHeadSize.
  const bool in_store = record.attachment_location() == kInStore;
  const std::string file = testing::ReadFileBytes(
      in_store ? sources.stores[static_cast<size_t>(Store::kAttachment)] : sources.book_file);
  const uint64_t base = in_store ? 0 : sources.layout.attachment_data;
  // Record j occupies bytes j * kAttachmentRecordSize up to (j + 1) * kAttachmentRecordSize of the
  // table, so j = 1 starts one record in.
  for (size_t j = 0; j < record.attachment_count(); ++j) {
    const auto attachment = AttachmentRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(table.data()) + j * kAttachmentRecordSize,
                  kAttachmentRecordSize));
    stored.attachments.emplace_back(attachment.name(),
                                    file.substr(base + attachment.head_pos() + kAttachmentHeadSize,
                                                attachment.stored_length()));
  }
  return stored;
}

// Names and records live in deques, because WriterEntry keeps pointers to them and a deque's
// push_back never moves earlier elements.
class BranchWriterTest : public ::testing::Test {
 protected:
  // The root directory must exist before WorkingFolder::Create. EXPECT rather than ASSERT is used
  // here because a constructor cannot return early.
  BranchWriterTest() {
    fs::create_directories(dir_ / "root");
    Result<WorkingFolder> created = WorkingFolder::Create(dir_ / "root", kNow);
    EXPECT_TRUE(created.ok());
    working_.emplace(std::move(*created));
  }

  DataStore StoreFile(Store store) const { return DataStore(working_->StorePath(store)); }

  // Each entry gets an id from its position, so the third entry added is "{id-3}". The returned
  // reference stays valid while later entries are added.
  EntryRecord& AddEntry(uint32_t depth, std::string_view utf8_name) {
    names_.push_back(Gbk(utf8_name));
    records_.emplace_back();
    EntryRecord& record = records_.back();
    record.set_document_kind(DocumentKind::kRichText);
    record.set_compression_state(CompressionState::kBothCompressed);
    record.set_entry_id("{id-" + std::to_string(records_.size()) + "}");
    entries_.push_back({depth, &names_.back(), &record});
    return record;
  }

  // Every kind of piece, each with its own bytes.
  void StoreEverything(EntryRecord& record, uint32_t seed) {
    auto content =
        StoreFile(Store::kContent)
            .AppendItem(EncodeChunked(Noise(3000, seed), Compression::kDefault, random_));
    record.set_content_pos(static_cast<uint32_t>(content->pos));
    record.set_content_length(content->length);
    record.set_content_location(kInStore);
    auto link =
        StoreFile(Store::kLink).AppendItem(EncodeBlock("link", Compression::kDefault, random_));
    record.set_link_pos(static_cast<int32_t>(link->pos));
    record.set_link_length(link->length);
    record.set_link_location(kInStore);
    const std::string music =
        EncodeChunked("RIFF" + Noise(900, seed + 1), Compression::kStored, random_);
    // The music is appended raw, and the record takes its position as the returned offset plus
    // one.
    const uint64_t music_at = *StoreFile(Store::kMusic).AppendRaw(music);
    record.set_music_pos(static_cast<uint32_t>(music_at + 1));
    record.set_music_length(static_cast<uint32_t>(music.size()));
    record.set_music_location(kInStore);
    auto summary = StoreFile(Store::kSummary)
                       .AppendItem(EncodeBlock(Gbk("摘要"), Compression::kDefault, random_));
    record.set_summary_pos(summary->pos);
    record.set_summary_length(summary->length);
    record.set_summary_location(kInStore);
    const DataStore attachments = StoreFile(Store::kAttachment);
    std::string table;
    for (uint32_t j = 0; j < 2; ++j) {
      const std::string block =
          EncodeChunked(Noise(700, seed + 2 + j), Compression::kDefault, random_);
      // The size is read before appending, so it is the offset where this head begins. The head
      // encodes that offset and the block length.
      const auto at = static_cast<uint32_t>(*attachments.Size());
      // ASSERT here returns only from this helper, not from the test.
      ASSERT_TRUE(
          attachments
              .AppendRaw(EncodeAttachmentHead(at, static_cast<uint32_t>(block.size())) + block)
              .ok());
      AttachmentRecord attachment;
      attachment.set_head_pos(at);
      attachment.set_stored_length(static_cast<uint32_t>(block.size()));
      attachment.set_location(kInStore);
      attachment.set_name("file" + std::to_string(j) + ".txt");
      table.append(reinterpret_cast<const char*>(attachment.bytes().data()), kAttachmentRecordSize);
    }
    record.set_attachment_count(2);
    // The table of both records goes after their data, and its offset becomes the entry's table
    // position.
    record.set_attachment_table_pos(static_cast<uint32_t>(*attachments.AppendRaw(table)));
    record.set_attachment_location(kInStore);
  }

  // The request copies entries_ when called, so entries must be added first. The sources point at
  // the working folder's stores, where StoreEverything put the data.
  WriteRequest Request(const fs::path& target) {
    WriteRequest request;
    request.target = target;
    request.mode = WriterMode::kSaveAs;
    request.blocks.header = NewBookHeader(random_, kNow);
    request.blocks.settings.set_notes_file_name("240506070809.bj");
    request.blocks.has_text_format = true;
    request.entries = entries_;
    for (Store store : kAllStores) {
      request.sources.stores[static_cast<size_t>(store)] = working_->StorePath(store);
    }
    request.working = &*working_;
    request.random = &random_;
    request.now = kNow;
    return request;
  }

  // The target is only needed to build a request; nothing is written to it, and only its sources
  // are used.
  StoredEntry Source(size_t i) {
    return ReadStored(names_[i], records_[i], Request(dir_ / "x").sources);
  }

  // The branch file as the reader loads it, each entry's data as stored.
  std::vector<StoredEntry> ReadBranch(const fs::path& file,
                                      std::vector<uint32_t>* depths = nullptr) {
    // The book loads into its own working folder, apart from the one holding the source stores.
    LoadOptions options;
    options.working_folder = dir_ / "loaded";
    fs::create_directories(options.working_folder);
    Result<LoadedBook> book = LoadBook(file, options);
    EXPECT_TRUE(book.ok()) << book.status().message();
    std::vector<StoredEntry> entries;
    if (!book.ok()) {
      return entries;
    }
    // Only the book file and its layout are given, with no store paths, so the written pieces are
    // read from the branch file itself.
    EntryDataSources sources;
    sources.book_file = file;
    sources.layout = book->layout;
    for (const CatalogueLine& line : book->lines) {
      entries.push_back(ReadStored(line.name, line.record, sources));
      if (depths != nullptr) {
        depths->push_back(line.depth);
      }
    }
    // Each call replaces the previously loaded book, so checks on loaded_ refer to the last file
    // read.
    loaded_ = std::move(*book);
    return entries;
  }

  TempDir dir_;
  std::optional<WorkingFolder> working_;
  // The same scripted random source feeds both encoding and the header, so each run writes the
  // same bytes.
  ScriptedRandom random_{3};
  std::deque<std::string> names_;
  std::deque<EntryRecord> records_;
  std::vector<WriterEntry> entries_;
  std::optional<LoadedBook> loaded_;
};

// A: B (B1 (B1a), B2), C; the branch of each entry holds exactly its sub-tree.
TEST_F(BranchWriterTest, BranchHoldsItsEntriesWithTheirDataByteForByte) {
  // Indexes 0 to 5 with depths: entry 1 has children 2 and 4, and 2 has child 3. Entry 5 is a
  // top-level sibling, which ends entry 1's sub-tree.
  const std::vector<std::pair<uint32_t, const char*>> tree = {
      {0, "甲"}, {0, "乙"}, {1, "乙一"}, {2, "乙一甲"}, {1, "乙二"}, {0, "丙"}};
  for (size_t i = 0; i < tree.size(); ++i) {
    StoreEverything(AddEntry(tree[i].first, tree[i].second), static_cast<uint32_t>(10 * i));
  }
  struct Case {
    size_t first;
    std::vector<size_t> entries;
    std::vector<uint32_t> depths;
  };
  // Depths are expected relative to the chosen entry: entry 2 at depth 1 and its child at depth 2
  // come back as 0 and 1.
  const Case cases[] = {
      {1, {1, 2, 3, 4}, {0, 1, 2, 1}},  // a top-level entry with two levels below it
      {2, {2, 3}, {0, 1}},              // a nested branch is rebased to depth 0
      {3, {3}, {0}},                    // a leaf deep down
      {5, {5}, {0}},                    // the last entry
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    const fs::path target = dir_ / ("branch" + std::to_string(c.first) + ".mzs");
    WriteRequest request = Request(target);
    ASSERT_TRUE(WriteBranch(request, c.first).ok());
    std::vector<uint32_t> depths;
    const std::vector<StoredEntry> written = ReadBranch(target, &depths);
    std::vector<StoredEntry> expected;
    for (size_t i : c.entries) {
      expected.push_back(Source(i));
    }
    // Whole-vector equality requires the same entries in the same order with every piece and
    // attachment identical.
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(depths, c.depths);
    ASSERT_EQ(loaded_->lines.size(), c.entries.size());
    // The first line read back must be the entry the branch was taken from.
    EXPECT_EQ(loaded_->lines[0].record.entry_id(), records_[c.first].entry_id());
  }
}

TEST_F(BranchWriterTest, LeavesTheBookItsRecordsWorkingBackupAndSaveLog) {
  StoreEverything(AddEntry(0, "甲"), 1);
  AddEntry(1, "  ");  // a blank name
  // A copy made before writing lets the test check that WriteBranch left the source records
  // unchanged.
  const std::vector<EntryRecord> before(records_.begin(), records_.end());
  WriteRequest request = Request(dir_ / "branch.mzs");
  // Big file mode is set on the request, yet the branch is expected to be read back without it.
  request.blocks.header.set_big_file_mode(true);
  ASSERT_TRUE(WriteBranch(request, 0).ok());

  EXPECT_TRUE(std::equal(before.begin(), before.end(), records_.begin()));
  // No temporary file named after the working folder and no backup folder may remain after the
  // write.
  EXPECT_FALSE(fs::exists(working_->FilePath("bf" + working_->name() + ".tmp")));
  EXPECT_FALSE(fs::exists(working_->root() / "filebak"));
  ReadBranch(dir_ / "branch.mzs");
  EXPECT_FALSE(loaded_->blocks.header.big_file_mode());
  ASSERT_EQ(loaded_->lines.size(), 2u);
  // The blank-named second entry is read back under a generated name carrying its position, 2.
  EXPECT_EQ(loaded_->lines[1].name, Gbk("目录2"));
}

TEST_F(BranchWriterTest, RefusesTheBooksOwnFileAndAnEntryThatIsNotThere) {
  AddEntry(0, "甲");
  testing::WriteFileBytes(dir_ / "book.mzs", "old book");
  WriteRequest request = Request(dir_ / "book.mzs");
  // The path is spelled with an extra "." component, so the refusal must match the target against
  // the book however the path is written.
  request.sources.book_file = dir_ / "." / "book.mzs";
  Result<WrittenBook> own = WriteBranch(request, 0);
  EXPECT_TRUE(own.status().IsRefused());
  EXPECT_EQ(own.status().message(), kBranchOverOwnBookMessage);
  // A refused write leaves the existing file's bytes as they were.
  EXPECT_EQ(testing::ReadFileBytes(dir_ / "book.mzs"), "old book");
  // Only one entry exists, so index 1 is out of range; the write fails before creating the target.
  EXPECT_TRUE(WriteBranch(Request(dir_ / "other.mzs"), 1).status().IsInvalidArgument());
  EXPECT_FALSE(fs::exists(dir_ / "other.mzs"));
}

// 甲 has a password; 乙 (under it) and its child 乙一 (under the nearest, 乙) are guarded
// by it. The branch of 乙 has no 甲, so 乙 carries 甲's password itself.
TEST_F(BranchWriterTest, EntriesUnderAnAncestorOutsideTheBranchKeepTheirPassword) {
  EntryRecord& guard = AddEntry(0, "甲");
  ASSERT_TRUE(SetEntryPassword(guard, "pw", random_, kFastHashing).ok());
  // Both entries are marked as guarded by an ancestor's password, without one of their own.
  SetEntryUnderAncestorPassword(AddEntry(1, "乙"), true);
  SetEntryUnderAncestorPassword(AddEntry(2, "乙一"), true);
  AddEntry(1, "丙");  // free
  WriteRequest request = Request(dir_ / "branch.mzs");
  // The branch of index 1 covers 乙 and 乙一; 丙 is at 乙's depth, so it is left out.
  ASSERT_TRUE(WriteBranch(request, 1).ok());

  ReadBranch(dir_ / "branch.mzs");
  ASSERT_EQ(loaded_->lines.size(), 2u);
  const EntryRecord& root = loaded_->lines[0].record;
  // Without 甲 in the branch, the root holds the password itself and drops the ancestor flag. The
  // next checks show the same password is carried over.
  EXPECT_TRUE(EntryHasOwnPassword(root));
  EXPECT_FALSE(EntryUnderAncestorPassword(root));
  EXPECT_EQ(CheckPassword(EntryPasswordBlock(root), "pw", kFastHashing), PasswordCheck::kMatch);
  EXPECT_EQ(CheckPassword(EntryPasswordBlock(root), "other", kFastHashing),
            PasswordCheck::kMismatch);
  // 乙一 keeps its ancestor flag, since its nearest guard, 乙, is inside the branch.
  EXPECT_TRUE(EntryUnderAncestorPassword(loaded_->lines[1].record));
  // The branch of 丙, not under any password, stays free.
  ASSERT_TRUE(WriteBranch(Request(dir_ / "free.mzs"), 3).ok());
  ReadBranch(dir_ / "free.mzs");
  EXPECT_FALSE(EntryHasOwnPassword(loaded_->lines[0].record));
}

}  // namespace
}  // namespace mz
