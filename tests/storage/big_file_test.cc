// Saving over a book's own file copies untouched pieces straight from the old file and
// points the records at the new one; big-file books save only their index, and
// compaction and switching modes keep every entry's data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "base/gbk.h"
#include "storage/attachment_record.h"
#include "storage/big_file_book.h"
#include "storage/big_file_folder.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/book_writer.h"
#include "storage/data_store.h"
#include "support/bytes.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Noise;
using testing::TempDir;

const LocalTime kNow{2024, 5, 6, 7, 8, 9, 10};

// A book of a few entries whose pieces are all in the stores of a working folder, as
// after editing: content, link data, music, a summary and an attachment.
class BookFixture : public ::testing::Test {
 protected:
  // Builds a fresh working folder under the temp directory and empties its stores before adding
  // anything. Then it adds four entries, puts music on entry 1, a summary on entry 2 and an
  // attachment on entry 3. Each piece is appended to the matching store and marked kInStore, as an
  // edit would leave it.
  void SetUp() override {
    fs::create_directories(temp_.path() / "root");
    Result<WorkingFolder> folder = WorkingFolder::Create(temp_.path() / "root", kNow);
    ASSERT_TRUE(folder.ok()) << folder.status().message();
    working_.emplace(std::move(*folder));
    // Emptying the stores makes every appended piece start from offset 0 of an empty file, so the
    // positions recorded below depend only on this fixture's own appends.
    ASSERT_TRUE(working_->TruncateStores().ok());
    // stores_ is indexed by the Store value cast to size_t; Path() reads it back the same way.
    for (Store store : kAllStores) {
      stores_[static_cast<size_t>(store)] = working_->StorePath(store);
    }
    // Entry i gets a noise document of 3000 + 1000·i bytes with seed i + 1, giving 3000, 4000,
    // 5000 and 6000 bytes.
    for (int i = 0; i < 4; ++i) {
      Add("第" + std::to_string(i) + "章", Noise(3000 + 1000 * i, i + 1));
    }
    // Music is stored with no item word; its position is 1-based all the same.
    const uint64_t music = *DataStore(Path(Store::kMusic)).AppendRaw(Noise(500, 9));
    // AppendRaw returns the byte offset where the music landed, and the piece position is that
    // offset plus one. Music appended at offset 0 is recorded at position 1 with length 500.
    lines_[1].record.set_piece(EntryPiece::kMusic,
                               {static_cast<int64_t>(music + 1), 500, kInStore});
    // The summary is a single EncodeBlock of GBK text rather than a chunked block. AppendItem
    // returns a reference whose pos and length are copied straight into the record.
    StoreItemRef summary =
        *DataStore(Path(Store::kSummary))
             .AppendItem(EncodeBlock(gbk::FromUtf8("摘要").value(), Compression::kDefault, random_));
    lines_[2].record.set_piece(EntryPiece::kSummary, {summary.pos, summary.length, kInStore});
    AttachOne(lines_[3].record, Noise(2000, 7));
  }

  // Maps a Store to its file path through the same size_t index SetUp filled.
  fs::path Path(Store store) const { return stores_[static_cast<size_t>(store)]; }

  // Every entry is created at depth 0 with its name converted to GBK. documents_ grows in step
  // with lines_, so index i in one always matches index i in the other; ExpectData relies on that.
  void Add(const std::string& utf8_name, const std::string& document) {
    CatalogueLine line{0, gbk::FromUtf8(utf8_name).value(),
                       EntryRecord::CreateNew(false, kNow, random_)};
    SetContent(line.record, document);
    lines_.push_back(std::move(line));
    documents_.push_back(document);
  }

  // Each call appends a new item to the content store and repoints the record. An earlier item for
  // the same record stays in the file, so repeated edits make the store grow.
  void SetContent(EntryRecord& record, const std::string& document) {
    StoreItemRef item = *DataStore(Path(Store::kContent))
                             .AppendItem(EncodeChunked(document, Compression::kDefault, random_));
    record.set_piece(EntryPiece::kContent, {item.pos, item.length, kInStore});
  }

  // Lays out one attachment in its store in this order: a head carrying the head's own offset and
  // the block size, then the chunked file, then the attachment record. The entry's attachments
  // piece points at the record, not at the data.
  void AttachOne(EntryRecord& record, const std::string& file) {
    DataStore store(Path(Store::kAttachment));
    const std::string block = EncodeChunked(file, Compression::kDefault, random_);
    // The current store size is taken before appending, and the ASSERT confirms AppendRaw wrote
    // exactly there. That way the offset stored inside the head and in the attachment record is
    // the real head position.
    const uint64_t at = *store.Size();
    ASSERT_EQ(*store.AppendRaw(EncodeAttachmentHead(static_cast<uint32_t>(at),
                                                    static_cast<uint32_t>(block.size())) +
                               block),
              at);
    AttachmentRecord attachment;
    attachment.set_head_pos(static_cast<uint32_t>(at));
    attachment.set_stored_length(static_cast<uint32_t>(block.size()));
    attachment.set_location(kInStore);
    const uint64_t table = *store.AppendRaw(AsChars(attachment.bytes()));
    // The piece's middle value is 1 here, not a byte length. ExpectData reads this piece back as
    // exactly kAttachmentRecordSize bytes, one record.
    record.set_piece(EntryPiece::kAttachments, {static_cast<int64_t>(table), 1, kInStore});
    attachment_ = file;
  }

  // Gives every write a new header and settings, and points the entries at the names and records
  // inside lines_. Records are held by pointer, so WriteBook's changes to piece locations land in
  // lines_ itself. lines_ must not be reallocated while the request is in use.
  WriteRequest Request(const fs::path& target, EntryDataSources sources) {
    WriteRequest request;
    request.target = target;
    request.blocks.header = NewBookHeader(random_, kNow);
    request.blocks.settings.ResetForNewBook(20, "240506070809.bj");
    for (CatalogueLine& line : lines_) {
      request.entries.push_back({line.depth, &line.name, &line.record});
    }
    request.sources = std::move(sources);
    request.working = &*working_;
    request.random = &random_;
    request.now = kNow;
    return request;
  }

  // Only store paths are set and no book file, so a piece marked kInBookFile cannot be read
  // through these sources.
  EntryDataSources StoresOnly() const {
    EntryDataSources sources;
    sources.stores = stores_;
    return sources;
  }

  // Every entry's document, music, summary and attachment read through `sources`.
  void ExpectData(const std::vector<CatalogueLine>& lines, const EntryDataSources& sources) {
    ASSERT_EQ(lines.size(), documents_.size());
    for (size_t i = 0; i < lines.size(); ++i) {
      // ReadEntryPiece decodes the content through whichever source the record's location names,
      // so the same check works whether the pieces are in stores, a book file or a big-file
      // folder.
      Result<std::string> document = ReadEntryPiece(lines[i].record, EntryPiece::kContent, sources);
      ASSERT_TRUE(document.ok()) << i << ": " << document.status().message();
      EXPECT_EQ(*document, documents_[i]) << i;
    }
    EXPECT_EQ(*ReadEntryPiece(lines[1].record, EntryPiece::kMusic, sources), Noise(500, 9));
    EXPECT_EQ(*ReadEntryPiece(lines[2].record, EntryPiece::kSummary, sources),
              gbk::FromUtf8("摘要").value());
    // ReadStoredPiece returns the raw stored bytes without decoding. The attachment table is
    // therefore checked only by size: one record.
    Result<std::string> table = ReadStoredPiece(lines[3].record, EntryPiece::kAttachments, sources);
    ASSERT_TRUE(table.ok()) << table.status().message();
    ASSERT_EQ(table->size(), kAttachmentRecordSize);
  }

  // Sums every store file, so a write that appended to any store would raise the total.
  uint64_t StoresSize() const {
    uint64_t total = 0;
    for (const fs::path& store : stores_) {
      total += fs::file_size(store);
    }
    return total;
  }

  TempDir temp_;
  std::optional<WorkingFolder> working_;
  DataFilePaths stores_;
  std::vector<CatalogueLine> lines_;
  std::vector<std::string> documents_;
  std::string attachment_;
  // The random source is the system one, so encoded bytes differ from run to run. The tests here
  // compare decoded data and sizes, never encoded bytes.
  RandomSource& random_ = SystemRandom();
};

// On a failed load this records a non-fatal failure and returns an empty LoadedBook. A later size
// ASSERT in ExpectData then stops the test.
LoadedBook Load(const fs::path& book, bool big_file = false) {
  LoadOptions options;
  options.big_file_mode = big_file;
  Result<LoadedBook> loaded = LoadBook(book, options);
  EXPECT_TRUE(loaded.ok()) << loaded.status().message();
  return loaded.ok() ? std::move(*loaded) : LoadedBook{};
}

TEST_F(BookFixture, ASaveOverTheBookCopiesUntouchedPiecesFromItAndPointsTheRecordsThere) {
  const fs::path book = temp_ / "book.mzs";
  WriteRequest first = Request(book, StoresOnly());
  // The first write reads every piece from the stores and puts it into the new book file.
  ASSERT_TRUE(WriteBook(first).ok());

  // Opened again: every piece is in the book file. One document is edited.
  LoadedBook opened = Load(book);
  // From here the fixture works on the loaded records, whose pieces point into the book file.
  lines_ = opened.lines;
  documents_[2] = Noise(4100, 42);
  // Only entry 2 now has a kInStore content piece; every other piece still points into the old
  // book file.
  SetContent(lines_[2].record, documents_[2]);
  const uint64_t stores_before = StoresSize();
  EntryDataSources sources = StoresOnly();
  // Giving the book path and its loaded layout lets the writer read untouched pieces out of the
  // same file it is about to replace.
  sources.book_file = book;
  sources.layout = opened.layout;
  WriteRequest save = Request(book, sources);
  // Reuses the loaded header and settings instead of the fresh ones Request made.
  save.blocks = opened.blocks;
  Result<WrittenBook> written = WriteBook(save);
  ASSERT_TRUE(written.ok()) << written.status().message();

  // Nothing was copied into the stores; the edited piece stays there, the rest is
  // found in the new file.
  EXPECT_EQ(StoresSize(), stores_before);
  for (size_t i = 0; i < lines_.size(); ++i) {
    // The edited entry 2 stays in the store, and every other entry's content now points into the
    // written book file.
    EXPECT_EQ(lines_[i].record.content_location(), i == 2 ? kInStore : kInBookFile) << i;
  }
  EXPECT_EQ(lines_[1].record.piece(EntryPiece::kMusic).location, kInBookFile);
  EXPECT_EQ(lines_[3].record.piece(EntryPiece::kAttachments).location, kInBookFile);
  // After the write the records point into the new file, so reading them needs the layout
  // WriteBook returned rather than the layout loaded before the save.
  sources.layout = written->layout;
  ExpectData(lines_, sources);
  // And the file itself, opened anew, holds the same.
  LoadedBook reopened = Load(book);
  sources.layout = reopened.layout;
  ExpectData(reopened.lines, sources);
}

TEST_F(BookFixture, ASaveOverTheBookMovesRecycledEntriesIntoTheStores) {
  const fs::path book = temp_ / "book.mzs";
  WriteRequest first = Request(book, StoresOnly());
  ASSERT_TRUE(WriteBook(first).ok());
  LoadedBook opened = Load(book);
  lines_ = opened.lines;
  // Taken from the loaded records, so its content still points into the book file that the save
  // replaces.
  EntryRecord recycled = lines_.back().record;  // deleted, still in the recycle bin
  // Removing the entry from lines_ and documents_ keeps both in step for the catalogue written
  // below. The recycled record is handed to the writer separately.
  lines_.pop_back();
  const std::string document = documents_.back();
  documents_.pop_back();
  EntryDataSources sources = StoresOnly();
  sources.book_file = book;
  sources.layout = opened.layout;
  WriteRequest save = Request(book, sources);
  save.recycled.push_back(&recycled);
  ASSERT_TRUE(WriteBook(save).ok());
  // The save moved the recycled content into the stores and updated the record in place. It is
  // then read back with stores alone, no book file.
  EXPECT_EQ(recycled.content_location(), kInStore);
  EXPECT_EQ(*ReadEntryPiece(recycled, EntryPiece::kContent, StoresOnly()), document);
}

class BigFileTest : public BookFixture {
 protected:
  // Writes an ordinary book from the stores and converts it to big-file mode. It then opens the
  // data folder and keeps the folder's data file paths in data_; all later reads go through those
  // paths.
  void MakeBigFileBook() {
    WriteRequest first = Request(book_, StoresOnly());
    ASSERT_TRUE(WriteBook(first).ok());
    BigFileJob job;
    job.working = &*working_;
    job.now = kNow;
    ASSERT_TRUE(EnterBigFileMode(book_, job).ok());
    ASSERT_TRUE(OpenBigFileFolder(book_).ok());
    data_ = BigFileDataFiles(BigFileFolder(book_));
  }

  // Like StoresOnly, but the store paths are the big-file folder's data files, with the book file
  // and its layout added.
  EntryDataSources DataSources(const LoadedBook& loaded) const {
    EntryDataSources sources;
    sources.book_file = book_;
    sources.layout = loaded.layout;
    sources.stores = data_;
    return sources;
  }

  BigFileJob Job() {
    BigFileJob job;
    job.working = &*working_;
    job.now = kNow;
    return job;
  }

  // Built from temp_, a base-class member, which is already constructed when this initialiser
  // runs.
  fs::path book_ = temp_ / "大书.mzs";
  DataFilePaths data_;
};

TEST_F(BigFileTest, EveryEntryIsReadFromTheDataFolderAndTheBookHoldsNoData) {
  MakeBigFileBook();
  // The data folder sits next to the book and is named from its stem plus "mz".
  EXPECT_EQ(BigFileFolder(book_), temp_ / "大书mz");
  LoadedBook loaded = Load(book_, true);
  EXPECT_TRUE(loaded.blocks.header.big_file_mode());
  // In big-file mode the book keeps no content, link or music sections, so their lengths are zero
  // and all data comes from the folder.
  EXPECT_EQ(loaded.blocks.header.content_section_length(), 0u);
  EXPECT_EQ(loaded.blocks.header.link_section_length(), 0u);
  EXPECT_EQ(loaded.blocks.settings.music_section_length(), 0u);
  ExpectData(loaded.lines, DataSources(loaded));
}

TEST_F(BigFileTest, A100SavesAfterEditsRewriteOnlyTheIndexAndCompactionKeepsTheLiveData) {
  MakeBigFileBook();
  // The index file's size right after conversion; every later save must keep exactly this size.
  const uint64_t index = fs::file_size(book_);
  for (int save = 0; save < 100; ++save) {
    LoadedBook loaded = Load(book_, true);
    // An edit appends to the content data file, as the editors do in big-file mode.
    documents_[1] = Noise(3000, 100 + save);
    const std::string block = EncodeChunked(documents_[1], Compression::kDefault, random_);
    StoreItemRef item = *DataStore(data_[static_cast<size_t>(Store::kContent)]).AppendItem(block);
    loaded.lines[1].record.set_piece(EntryPiece::kContent, {item.pos, item.length, kInStore});
    lines_ = loaded.lines;
    WriteRequest request = Request(book_, DataSources(loaded));
    request.blocks = loaded.blocks;
    // Only the index is rewritten. The book stays the same size because records and catalogue keep
    // their sizes when only a piece position changes.
    ASSERT_TRUE(WriteBigFileIndex(request, BigFileFolder(book_)).ok());
    ASSERT_EQ(fs::file_size(book_), index) << "save " << save;
  }
  const fs::path content = data_[static_cast<size_t>(Store::kContent)];
  const uint64_t grown = fs::file_size(content);

  // Compaction returns the number of bytes it reclaimed.
  Result<uint64_t> reclaimed = CompactBigFileBook(book_, Job());
  ASSERT_TRUE(reclaimed.ok()) << reclaimed.status().message();
  LoadedBook compacted = Load(book_, true);
  uint64_t live = 0;
  for (const CatalogueLine& line : compacted.lines) {
    // Sums the stored size of each entry's current content piece, which is all the compacted
    // content file should keep.
    live += StoredSize(line.record, EntryPiece::kContent);
  }
  // After compaction the content file holds exactly the live pieces, with none of the 100
  // superseded copies of entry 1.
  EXPECT_EQ(fs::file_size(content), live);
  // The reclaimed count must cover at least what the content file shrank by.
  EXPECT_GE(*reclaimed, grown - live);
  ExpectData(compacted.lines, DataSources(compacted));
  // A finished compaction leaves no marker behind.
  EXPECT_FALSE(fs::exists(BigFileFolder(book_) / kCompactionMarkerName));

  // Back to one ordinary file: the data folder goes, the data stays.
  ASSERT_TRUE(LeaveBigFileMode(book_, Job()).ok());
  // Leaving big-file mode folds the data back into the book and deletes the folder, so reading
  // needs only the book file.
  EXPECT_FALSE(fs::exists(BigFileFolder(book_)));
  LoadedBook ordinary = Load(book_);
  EXPECT_FALSE(ordinary.blocks.header.big_file_mode());
  EntryDataSources sources;
  sources.book_file = book_;
  sources.layout = ordinary.layout;
  ExpectData(ordinary.lines, sources);
}

TEST_F(BigFileTest, ACompactionStoppedBeforeItsMarkerIsUndoneAndOneAfterItIsFinished) {
  MakeBigFileBook();
  const fs::path folder = BigFileFolder(book_);
  // Both passes start from the same state. Without the marker, opening discards the prepared
  // files; with it, opening finishes the swap.
  for (const bool committed : {false, true}) {
    // What a killed compaction leaves: prepared data files and index, marker or not.
    for (const fs::path& file : data_) {
      // The prepared copies are byte-for-byte the live files, so either outcome leaves the same
      // readable data. The test therefore checks only that every leftover is cleared and the book
      // still reads.
      fs::copy_file(file, CompactedName(file), fs::copy_options::overwrite_existing);
    }
    fs::copy_file(book_, folder / kCompactedIndexName, fs::copy_options::overwrite_existing);
    if (committed) {
      // The marker is created with one zero byte.
      std::ofstream(folder / kCompactionMarkerName).put('\0');
    }
    // Opening the folder is where an interrupted compaction gets resolved, before any load.
    ASSERT_TRUE(OpenBigFileFolder(book_).ok());
    for (const fs::path& file : data_) {
      EXPECT_FALSE(fs::exists(CompactedName(file))) << committed;
    }
    EXPECT_FALSE(fs::exists(folder / kCompactedIndexName));
    EXPECT_FALSE(fs::exists(folder / kCompactionMarkerName));
    LoadedBook loaded = Load(book_, true);
    ExpectData(loaded.lines, DataSources(loaded));
  }
}

// The mode byte is read from the book's own header, where the book starts: a program
// carrying an ordinary book is no big-file book, whatever the program's byte 233 holds,
// and a big-file book carried behind such a program is seen as one.
TEST_F(BigFileTest, TheModeIsReadFromTheHeaderWhereTheBookStarts) {
  // An ordinary book, written before MakeBigFileBook, used for the negative case.
  const fs::path ordinary = temp_ / "普通.mzs";
  WriteRequest request = Request(ordinary, StoresOnly());
  ASSERT_TRUE(WriteBook(request).ok());
  MakeBigFileBook();
  EXPECT_TRUE(IsBigFileBook(book_));
  EXPECT_FALSE(IsBigFileBook(ordinary));

  // A reader program of the older form: "MZ", byte 233 set, the locator at 940 naming
  // the book appended at 2000.
  std::string program(2000, '\0');
  program.replace(0, 2, "MZ");
  // The program's own byte 233 is set, the same offset as the big-file mode field in a book
  // header. It must not be taken as the carried book's mode.
  program[233] = 1;
  // The second value is where the carried book starts, 2000; the other three are written as they
  // stand.
  const uint32_t locator[4] = {400, 2000, 0, 1};
  // Writes the four values little-endian, one after another, at offsets 940 to 955. For 2000
  // (0x7D0) that gives the bytes D0 07 00 00 at 944 to 947.
  for (size_t i = 0; i < 4; ++i) {
    for (size_t k = 0; k < 4; ++k) {
      program[940 + 4 * i + k] = static_cast<char>((locator[i] >> (8 * k)) & 0xFF);
    }
  }
  // Case holds a reference, bound here to ordinary and book_, both of which outlive the loop.
  struct Case {
    const fs::path& book;
    bool big_file;
  };
  for (const Case& c : {Case{ordinary, false}, Case{book_, true}}) {
    const fs::path carried = temp_ / "reader.exe";
    // Truncating on each pass reuses one path. The file is the 2000-byte program followed by the
    // whole book, so the book starts at offset 2000.
    std::ofstream(carried, std::ios::binary | std::ios::trunc)
        << program << std::ifstream(c.book, std::ios::binary).rdbuf();
    ASSERT_EQ(*LocateBook(carried), 2000u);
    // The mode comes from the header at 2000, so the ordinary book reads false despite the
    // program's byte 233.
    EXPECT_EQ(IsBigFileBook(carried), c.big_file) << c.book;
  }
  // A missing file reports false rather than failing.
  EXPECT_FALSE(IsBigFileBook(temp_ / "没有.mzs"));
}

TEST(BigFileFolderTest, FollowsTheNamingRule) {
  TempDir temp;
  // A plain name drops ".mzs" and adds "mz"; a name ending in "~1" maps to the bare stem with no
  // suffix.
  EXPECT_EQ(BigFileFolder(temp / "书.mzs"), temp / "书mz");
  EXPECT_EQ(BigFileFolder(temp / "书~1.mzs"), temp / "书~1");
  // Once a "书~2mz" folder exists holding an mzdatafile.mda file, that folder is the one chosen for
  // "书~2.mzs".
  fs::create_directories(temp / "书~2mz");
  std::ofstream(temp / "书~2mz" / "mzdatafile.mda").put('\0');
  EXPECT_EQ(BigFileFolder(temp / "书~2.mzs"), temp / "书~2mz");
}

}  // namespace
}  // namespace mz
