// Saving a book: the written file is read back through the format layer (header,
// checksums, layout, entry records and the pieces they point at).
#include "storage/book_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <set>

#include "base/coding.h"
#include "base/gbk.h"
#include "base/line_file.h"
#include "independent_book.h"
#include "storage/attachment_record.h"
#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/bookmark_marks.h"
#include "storage/data_store.h"
#include "storage/folder_pack.h"
#include "support/bytes.h"
#include "support/file_size_limit.h"
#include "support/gbk_text.h"
#include "support/scripted_platform.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::FileSizeLimit;
using testing::Gbk;
using testing::Noise;
using testing::ReadFileBytes;
using testing::RecordingProgress;
using testing::ScriptedPrompts;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::U32;
using testing::WriteFileBytes;

// Fixed local time for every request. Its date is what the saved header must show as 2024-05-06,
// and the notes file name set below is built from the same fields.
const LocalTime kNow{2024, 5, 6, 7, 8, 9, 10};

template <typename Record>
std::string BytesOf(const Record& record) {
  return {reinterpret_cast<const char*>(record.bytes().data()), record.bytes().size()};
}

// Views a string's bytes as unsigned bytes without copying, so the string must outlive the span.
std::span<const uint8_t> SpanOf(std::string_view bytes) {
  return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

// The 30-byte head in front of every stored attachment.
std::string AttachmentHead(uint32_t position, uint32_t length) {
  // Builds the head as 4 fixed bytes, then the position and the length as 4-byte words, then 18
  // filler bytes. The filler is a running sum of 2·i² from i = 13, taken modulo 256: i = 13 gives
  // 338, so byte 82; i = 14 adds 392 for 730, so byte 218. The reader side checks only the first
  // two bytes, 255 and 0.
  std::string head = std::string("\xFF\x00\xFF\x01", 4) + U32(position) + U32(length);
  uint32_t sum = 0;
  for (uint32_t i = 13; head.size() < 30; ++i) {
    sum += 2 * i * i;
    head += static_cast<char>(sum % 256);
  }
  return head;
}

// Writes a fixture file, creating its folders.
// The writer's reports shown as a progress panel and message boxes would show them.
SaveReports ReportsTo(RecordingProgress& progress, ScriptedPrompts& prompts) {
  // The lambdas capture progress and prompts by reference, so both must outlive the write that
  // uses these reports. A damage notice becomes a warning with only an OK button.
  SaveReports reports;
  reports.step = [&progress](std::string_view text) { progress.Report(text); };
  reports.advance = [&progress](uint64_t done, uint64_t total) { progress.Advance(done, total); };
  reports.finished = [&progress] { progress.Finish(); };
  reports.damage = [&prompts](const std::string& notice) {
    prompts.Ask(Message{notice, {}, MessageButtons::kOk, MessageIcon::kWarning});
  };
  return reports;
}

void WriteFile(const fs::path& path, std::string_view bytes) {
  // Creates the parent folders first, so fixtures can go into subfolders that do not exist yet.
  fs::create_directories(path.parent_path());
  WriteFileBytes(path, bytes);
}

std::set<std::string> Names(const fs::path& folder) {
  // Lists only the direct children of the folder. The failure tests use it to prove that no stray
  // or temporary files are left behind.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// A written book as a reader sees it, checked the way a reader checks it.
struct BookOnDisk {
  // Reads the whole file and checks the marker, both checksums and the current record size. It
  // then finds the settings record from the header alone with start 0, builds the layout from
  // header and settings, and reads header.entry_count() records packed one after another from
  // layout.records. Sources are pointed at this file and layout so that pieces can be read from
  // it.
  explicit BookOnDisk(const fs::path& file, std::string_view marker = kBookMarker) {
    bytes = ReadFileBytes(file);
    header = BookHeader::FromBytes(SpanOf(bytes).first(kBookHeaderSize));
    EXPECT_EQ(header.book_marker(), marker);
    EXPECT_TRUE(HeaderChecksumMatches(header));
    EXPECT_TRUE(*FileChecksumMatches(StringSource(bytes)));
    EXPECT_EQ(header.entry_record_size(), kCurrentEntryRecordSize);
    settings = BookSettingsRecord::FromBytes(
        SpanOf(bytes).subspan(SettingsRecordPosition(header, 0), kBookSettingsRecordSize));
    layout = ComputeBookLayout(header, settings, 0);
    for (uint32_t i = 0; i < header.entry_count(); ++i) {
      records.push_back(EntryRecord::FromBytes(
          SpanOf(bytes).subspan(layout.records + i * kEntryRecordSize, kEntryRecordSize)));
    }
    sources.book_file = file;
    sources.layout = layout;
  }

  // The record of entry i as a reader holds it after opening: every flag 0.
  EntryRecord Opened(size_t i) const {
    // Clearing the location flags makes every piece resolve through sources.book_file, the way a
    // freshly opened book's records do.
    EntryRecord record = records[i];
    record.ClearLocationFlags();
    return record;
  }
  std::string Piece(size_t i, EntryPiece piece) const {
    // On a failed read this records a test failure and returns an empty string, so the caller's
    // comparison fails too instead of dereferencing an error.
    Result<std::string> data = ReadEntryPiece(Opened(i), piece, sources);
    EXPECT_TRUE(data.ok()) << data.status().message();
    return data.ok() ? *data : std::string();
  }
  std::string Bytes(uint64_t at, uint64_t length) const { return bytes.substr(at, length); }
  std::string Catalogue() const {
    return *DecodeBlock(Bytes(layout.catalogue, header.catalogue_text_length()));
  }
  // (name, data) of each attachment of entry i.
  std::vector<std::pair<std::string, std::string>> Attachments(size_t i) const {
    std::vector<std::pair<std::string, std::string>> attachments;
    for (uint32_t j = 0; j < records[i].attachment_count(); ++j) {
      const std::string table = Bytes(
          layout.attachment_tables + records[i].attachment_table_pos() + j * kAttachmentRecordSize,
          kAttachmentRecordSize);
      const AttachmentRecord record = AttachmentRecord::FromBytes(SpanOf(table));
      const uint64_t head = layout.attachment_data + record.head_pos();
      EXPECT_EQ(static_cast<uint8_t>(bytes[head]), 255);
      EXPECT_EQ(bytes[head + 1], 0);
      attachments.emplace_back(record.name(),
                               *DecodeChunked(Bytes(head + 30, record.stored_length())));
    }
    return attachments;
  }

  std::string bytes;
  BookHeader header;
  BookSettingsRecord settings;
  BookLayout layout;
  std::vector<EntryRecord> records;
  EntryDataSources sources;
};

class BookWriterTest : public ::testing::Test {
 protected:
  // Every test starts with a working folder under dir_/root; its store files are where edited
  // pieces are appended.
  BookWriterTest() { working_ = NewWorkingFolder(); }

  WorkingFolder NewWorkingFolder() {
    fs::create_directories(dir_ / "root");
    Result<WorkingFolder> created = WorkingFolder::Create(dir_ / "root", kNow);
    if (!created.ok()) {
      ADD_FAILURE() << created.status().message();
      // The fixture cannot go on without a working folder, so the message is recorded first and
      // the run stops.
      std::abort();
    }
    return std::move(*created);
  }

  // Opens the store file of whichever working folder is current, so tests that replace working_
  // get its fresh, empty stores.
  DataStore StoreFile(Store store) const { return DataStore(working_->StorePath(store)); }

  EntryRecord& AddEntry(uint32_t depth, std::string_view utf8_name, DocumentKind kind) {
    // Names and records live in deques because appending at the end keeps earlier elements in
    // place, so the pointers kept in entries_ and the references handed back stay valid as entries
    // are added.
    names_.push_back(Gbk(utf8_name));
    records_.emplace_back();
    EntryRecord& record = records_.back();
    record.set_document_kind(kind);
    record.set_compression_state(CompressionState::kBothCompressed);
    entries_.push_back({depth, &names_.back(), &record});
    return record;
  }

  // Stores `item` (what follows the item word) as the entry's content.
  void StoreContentItem(EntryRecord& record, const std::string& item, uint32_t length) {
    // The item is a zero 4-byte word followed by the data. The stored position is the item's
    // offset plus one: an item at offset 0 is recorded as position 1. The length is passed in,
    // because for content it counts the data after the word and the head.
    Result<uint64_t> at = StoreFile(Store::kContent).AppendRaw(U32(0) + item);
    ASSERT_TRUE(at.ok());
    record.set_content_pos(static_cast<uint32_t>(*at + 1));
    record.set_content_length(length);
    // Location 1 marks the piece as held in a store; a later test reads a record with this flag
    // from the stores alone.
    record.set_content_location(1);
  }
  void StoreContent(EntryRecord& record, std::string_view data) {
    const std::string block = EncodeChunked(data, Compression::kDefault, random_);
    StoreContentItem(record, block, static_cast<uint32_t>(block.size()));
  }
  void StoreLink(EntryRecord& record, std::string_view data) {
    // AppendItem returns both the position and the length of the item it wrote, so the link fields
    // are set from those and not worked out here.
    auto item =
        StoreFile(Store::kLink).AppendItem(EncodeChunked(data, Compression::kDefault, random_));
    ASSERT_TRUE(item.ok());
    record.set_link_pos(static_cast<int32_t>(item->pos));
    record.set_link_length(item->length);
    record.set_link_location(1);
  }
  void StoreMusic(EntryRecord& record, std::string_view data) {
    // Music is stored uncompressed and appended raw, with no item word, and its position is still
    // offset plus one.
    const std::string block = EncodeChunked(data, Compression::kStored, random_);
    Result<uint64_t> at = StoreFile(Store::kMusic).AppendRaw(block);
    ASSERT_TRUE(at.ok());
    record.set_music_pos(static_cast<uint32_t>(*at + 1));
    record.set_music_length(static_cast<uint32_t>(block.size()));
    record.set_music_location(1);
  }
  void StoreSummary(EntryRecord& record, std::string_view text) {
    // Summaries are written with EncodeBlock, not the chunked encoding used for content, link and
    // attachment data.
    auto item =
        StoreFile(Store::kSummary).AppendItem(EncodeBlock(text, Compression::kDefault, random_));
    ASSERT_TRUE(item.ok());
    record.set_summary_pos(item->pos);
    record.set_summary_length(item->length);
    record.set_summary_location(1);
  }
  // Each attachment is appended as its head followed by its data, the head recording the store
  // size before the append as its own position. Once every file is in, the table of records is
  // appended after them, and the entry keeps the table's plain offset, with no plus one, and the
  // count.
  void StoreAttachments(EntryRecord& record,
                        const std::vector<std::pair<std::string, std::string>>& files) {
    const DataStore store = StoreFile(Store::kAttachment);
    std::string table;
    for (const auto& [name, data] : files) {
      const std::string block = EncodeChunked(data, Compression::kDefault, random_);
      const uint64_t at = *store.Size();
      ASSERT_TRUE(store
                      .AppendRaw(AttachmentHead(static_cast<uint32_t>(at),
                                                static_cast<uint32_t>(block.size())) +
                                 block)
                      .ok());
      AttachmentRecord attachment;
      attachment.set_head_pos(static_cast<uint32_t>(at));
      attachment.set_stored_length(static_cast<uint32_t>(block.size()));
      attachment.set_location(1);
      attachment.set_name(name);
      table += BytesOf(attachment);
    }
    Result<uint64_t> at = store.AppendRaw(table);
    ASSERT_TRUE(at.ok());
    record.set_attachment_count(static_cast<uint32_t>(files.size()));
    record.set_attachment_table_pos(static_cast<uint32_t>(*at));
    record.set_attachment_location(1);
  }

  WriteRequest Request(const fs::path& target, WriterMode mode = WriterMode::kSave) {
    // The entries vector is copied, but its elements hold pointers into names_ and records_, so
    // whatever the writer does to the records shows up in the fixture's own records.
    WriteRequest request;
    request.target = target;
    request.mode = mode;
    request.blocks.header = NewBookHeader(random_, kNow);
    request.blocks.settings.set_title_text(Gbk("书名!end!页脚"));
    request.blocks.settings.set_notes_file_name("240506070809.bj");
    request.blocks.text_format.set_font_name(Gbk("宋体"));
    request.blocks.text_format.set_font_size(12);
    request.blocks.has_text_format = true;
    request.entries = entries_;
    for (Store store : kAllStores) {
      // Every store of the current working folder is offered as a source, so pieces flagged as in
      // a store can be found.
      request.sources.stores[static_cast<size_t>(store)] = working_->StorePath(store);
    }
    request.working = &*working_;
    request.reports = ReportsTo(progress_, prompts_);
    request.random = &random_;
    request.now = kNow;
    return request;
  }

  // A book of four entries with every kind of piece: rich text with link data, music,
  // summary and two attachments; a web page with its folder and a page picture; a PDF
  // with its name head; a picture that opens in a new window (the link mark).
  void AddSampleEntries() {
    EntryRecord& text = AddEntry(0, " 第一章\r\n", DocumentKind::kRichText);
    StoreContent(text, document_);
    StoreLink(text, "??link!!a!@003x.htm!!end??");
    StoreMusic(text, music_);
    text.set_word_wrap_off(true);
    StoreSummary(text, Gbk("本章摘要 summary"));
    StoreAttachments(text, {{"a.txt", "first attachment"}, {Gbk("表.xls"), Noise(5000, 9)}});

    EntryRecord& page = AddEntry(1, "网页", DocumentKind::kWebPageFolder);
    WriteFile(dir_ / "page" / "index.htm", page_);
    fs::create_directories(dir_ / "page" / "index.files");
    WriteFile(dir_ / "page" / "index.files" / "a.css", "body {}");
    StringSink pack;
    ASSERT_TRUE(EncodePagePack(dir_ / "page" / "index.htm", random_, pack).ok());
    StoreContentItem(page, pack.data(), static_cast<uint32_t>(pack.data().size()));
    StoreLink(page, picture_);

    EntryRecord& pdf = AddEntry(1, "说明.pdf", DocumentKind::kPdfDocument);
    const std::string block = EncodeChunked(pdf_, Compression::kDefault, random_);
    StoreContentItem(pdf, name_head_ + block, static_cast<uint32_t>(block.size()));

    EntryRecord& picture = AddEntry(0, "图", DocumentKind::kJpegPicture);
    StoreContent(picture, picture_);
    // Marks the picture entry with kLinkPosMark; it has no link data stored.
    picture.set_link_pos(EntryRecord::kLinkPosMark);
  }

  TempDir dir_;
  std::optional<WorkingFolder> working_;
  ScriptedRandom random_{3};
  RecordingProgress progress_;
  ScriptedPrompts prompts_;
  std::deque<std::string> names_;
  std::deque<EntryRecord> records_;
  std::vector<WriterEntry> entries_;

  const std::string document_ = Noise(200000, 1);  // several copy slices
  const std::string music_ = "RIFF" + Noise(3000, 2);
  const std::string page_ = "<html><body>page</body></html>";
  const std::string picture_ = "\xFF\xD8" + Noise(2000, 3);
  const std::string pdf_ = "%PDF-1.4 " + Noise(1000, 4);
  // Fifteen digit characters followed by fifteen zero bytes make the 30-byte head the PDF item
  // carries.
  const std::string name_head_ = "070809010245060" + std::string(15, '\0');
};

TEST_F(BookWriterTest, SavedBookReadsBackEveryPiece) {
  AddSampleEntries();
  WriteRequest request = Request(dir_ / "book.mzs");
  Result<WrittenBook> written = WriteBook(request);
  ASSERT_TRUE(written.ok()) << written.status().message();

  const BookOnDisk book(dir_ / "book.mzs");
  ASSERT_EQ(book.records.size(), 4u);
  // EXPECT_TRUE on an equality keeps a failure from printing the 200000-byte document, which
  // EXPECT_EQ would print in full.
  EXPECT_TRUE(book.Piece(0, EntryPiece::kContent) == document_);
  EXPECT_EQ(book.Piece(0, EntryPiece::kLink), "??link!!a!@003x.htm!!end??");
  EXPECT_TRUE(book.Piece(0, EntryPiece::kMusic) == music_);
  EXPECT_EQ(book.Piece(0, EntryPiece::kSummary), Gbk("本章摘要 summary"));
  EXPECT_EQ(book.Attachments(0),
            (std::vector<std::pair<std::string, std::string>>{{"a.txt", "first attachment"},
                                                              {Gbk("表.xls"), Noise(5000, 9)}}));

  // Unpacking writes the page and recreates its .files folder beside it, returning the path of the
  // main page.
  Result<fs::path> main_file =
      UnpackEntryPiece(book.Opened(1), EntryPiece::kContent, book.sources, dir_ / "unpacked");
  ASSERT_TRUE(main_file.ok()) << main_file.status().message();
  EXPECT_EQ(ReadFileBytes(*main_file), page_);
  EXPECT_EQ(ReadFileBytes(dir_ / "unpacked" / "index.files" / "a.css"), "body {}");
  EXPECT_EQ(book.Piece(1, EntryPiece::kLink), picture_);

  // The PDF's name head reads back on its own, apart from the document that follows it.
  EXPECT_EQ(*ReadNameHead(book.Opened(2), book.sources), name_head_);
  EXPECT_EQ(book.Piece(2, EntryPiece::kContent), pdf_);

  EXPECT_EQ(book.Piece(3, EntryPiece::kContent), picture_);
  // The mark is carried into the saved record unchanged.
  EXPECT_EQ(book.records[3].link_pos(), EntryRecord::kLinkPosMark);

  // Names are normalised in the catalogue text, one line per entry with its depth.
  EXPECT_EQ(book.Catalogue(), Gbk("第一章\r\n\t网页\r\n\t说明.pdf\r\n图\r\n"));
  // What the writer returns must agree with what a reader finds in the file.
  EXPECT_EQ(written->layout.content_base, book.layout.content_base);
  EXPECT_EQ(written->blocks.header, book.header);
}

TEST_F(BookWriterTest, WritesTheBookLevelBlocks) {
  AddSampleEntries();
  WriteRequest request = Request(dir_ / "book.mzs");
  request.blocks.notice = "{\\rtf1 notice}";
  request.blocks.annotations = Gbk("批注列表");
  request.external_links = Gbk("外部链接");
  WriteFile(dir_ / "inipzs", "[bookset]\r\n");
  request.configuration_file = dir_ / "inipzs";
  ASSERT_TRUE(WriteBook(request).ok());

  const BookOnDisk book(dir_ / "book.mzs");
  EXPECT_EQ(DecodeOpeningMode(book.header), OpeningMode::kNormal);
  EXPECT_EQ(book.settings.opening_mode(), OpeningMode::kNormal);
  EXPECT_EQ(book.header.save_date(), "2024-05-06");
  EXPECT_TRUE(book.header.has_settings_title());
  EXPECT_EQ(book.settings.title_text(), Gbk("书名!end!页脚"));

  // The notice is stored with notice_key added to each byte, so subtracting the key byte by byte
  // gives back the original text.
  std::string notice = book.Bytes(book.layout.notice, book.header.notice_length());
  for (char& byte : notice) {
    byte = static_cast<char>(byte - book.header.notice_key());
  }
  EXPECT_EQ(notice, "{\\rtf1 notice}");
  EXPECT_EQ(*DecodeBlock(book.Bytes(book.layout.annotation, book.settings.annotation_length())),
            Gbk("批注列表"));
  ASSERT_TRUE(book.layout.text_format.has_value());
  // The text-format block is read back as 396 raw bytes from the position the layout gives it.
  EXPECT_EQ(TextFormatBlock::FromBytes(SpanOf(book.Bytes(*book.layout.text_format, 396))),
            request.blocks.text_format);

  const StringSource file(book.bytes);
  // The links pack sits inside its section; PackInSection gives the extent of the pack itself,
  // which then decodes to one file named outfile.
  const Extent link_pack = PackInSection(book.layout.external_link_pack);
  const SubSource links(file, link_pack.offset, link_pack.length);
  ASSERT_TRUE(DecodePack(links, dir_ / "links").ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "links" / "outfile"), Gbk("外部链接"));
  // The links file is packed without leaving an outfile in the working folder.
  EXPECT_FALSE(fs::exists(working_->FilePath("outfile")));
  const Extent configuration_pack = PackInSection(book.layout.configuration_pack);
  const SubSource configuration(file, configuration_pack.offset, configuration_pack.length);
  ASSERT_TRUE(DecodePack(configuration, dir_ / "configuration").ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "configuration" / "inipzs"), "[bookset]\r\n");

  // A normal-mode book ends with a copy of its header (taken before the file checksum).
  std::string trailer = book.bytes.substr(book.bytes.size() - kBookHeaderSize);
  std::string header = book.bytes.substr(0, kBookHeaderSize);
  // Both copies get their checksum field zeroed before they are compared, because the trailer copy
  // is taken before the file checksum is stamped into the header.
  trailer.replace(228, 4, 4, '\0');
  header.replace(228, 4, 4, '\0');
  EXPECT_EQ(trailer, header);
  // The configuration pack ends exactly where the trailer starts, so nothing lies between them.
  EXPECT_EQ(book.layout.configuration_pack.end(), book.bytes.size() - kBookHeaderSize);
}

TEST_F(BookWriterTest, LeavesWorkingBackupSaveLogAndEditedPiecesInTheStores) {
  AddSampleEntries();
  WriteRequest request = Request(dir_ / "book.mzs");
  ASSERT_TRUE(WriteBook(request).ok());

  for (const WriterEntry& entry : request.entries) {
    for (EntryPiece piece : kAllEntryPieces) {
      if (entry.record->has_piece(piece)) {
        // After a save, every piece an entry has is flagged as in the store.
        EXPECT_EQ(entry.record->piece(piece).location, kInStore);
      }
    }
  }
  // The working backup: the header, the records as after the save (here all pointing
  // into the stores), the catalogue block, the records once more and the book's path.
  const BookOnDisk book(dir_ / "book.mzs");
  // The backup's bytes 0..227 must match the book's header up to the file checksum field. The
  // records written twice are the records as they stand after the save, and the book's path closes
  // the file.
  const std::string backup = ReadFileBytes(working_->FilePath("bf" + working_->name() + ".tmp"));
  std::string records;
  for (const WriterEntry& entry : request.entries) {
    records += BytesOf(*entry.record);
  }
  const std::string catalogue =
      book.Bytes(book.layout.catalogue, book.header.catalogue_text_length());
  EXPECT_EQ(backup.substr(0, 228), book.bytes.substr(0, 228));
  const std::string target = (dir_ / "book.mzs").string();
  EXPECT_EQ(backup.substr(kBookHeaderSize), records + catalogue + records + target);

  // The save log holds the target path, then the path with ",,,," and the working folder's name.
  EXPECT_EQ(*ReadLocalLines(working_->root() / "filebak"),
            (std::vector<std::string>{target, target + ",,,," + working_->name()}));

  // The progress texts run from the first step to the success text, with one text per entry
  // written (here "(4)-1" for four entries); the panel is hidden once the writer has finished.
  EXPECT_EQ(progress_.texts().front(), "正在初始化数据");
  EXPECT_NE(std::find(progress_.texts().begin(), progress_.texts().end(), "正在写正文数据(4)-1"),
            progress_.texts().end());
  EXPECT_EQ(progress_.texts().back(), "数据保存成功");
  EXPECT_FALSE(progress_.visible());
}

TEST_F(BookWriterTest, SavingAgainFromTheNewFileKeepsEverySectionByteForByte) {
  AddSampleEntries();
  WriteRequest first = Request(dir_ / "first.mzs");
  ASSERT_TRUE(WriteBook(first).ok());
  const BookOnDisk a(dir_ / "first.mzs");

  // Opened again: the records come from the file with every flag 0, and the stores
  // of a new working folder are empty. The recycle bin holds a copy of entry 0.
  working_ = NewWorkingFolder();
  for (size_t i = 0; i < entries_.size(); ++i) {
    *entries_[i].record = a.Opened(i);
  }
  EntryRecord recycled = a.Opened(0);
  WriteRequest second = Request(dir_ / "second.mzs");
  second.sources.book_file = dir_ / "first.mzs";
  second.sources.layout = a.layout;
  second.recycled = {&recycled};
  // With becomes_book_file the new file becomes the source the in-memory records point into; the
  // recycled record is not written into the book.
  second.becomes_book_file = true;
  ASSERT_TRUE(WriteBook(second).ok());
  const BookOnDisk b(dir_ / "second.mzs");

  // Each section as (position, length) in a and in b; the attachment tables and data
  // run from the tables' position to the summary section.
  struct Section {
    const char* name;
    std::pair<uint64_t, uint64_t> in_a;
    std::pair<uint64_t, uint64_t> in_b;
  };
  const Section sections[] = {
      {"entry table",
       {a.layout.records, 4 * kEntryRecordSize},
       {b.layout.records, 4 * kEntryRecordSize}},
      {"content",
       {a.layout.content_base, a.header.content_section_length()},
       {b.layout.content_base, b.header.content_section_length()}},
      {"link",
       {a.layout.link_base, a.header.link_section_length()},
       {b.layout.link_base, b.header.link_section_length()}},
      {"music",
       {a.layout.music_base, a.settings.music_section_length()},
       {b.layout.music_base, b.settings.music_section_length()}},
      {"summary",
       {a.layout.summary_base, a.settings.summary_section_length()},
       {b.layout.summary_base, b.settings.summary_section_length()}},
      {"attachments",
       {a.layout.attachment_tables, a.layout.summary_base - a.layout.attachment_tables},
       {b.layout.attachment_tables, b.layout.summary_base - b.layout.attachment_tables}},
  };
  for (const Section& section : sections) {
    EXPECT_GT(section.in_a.second, 0u) << section.name;
    EXPECT_TRUE(b.Bytes(section.in_b.first, section.in_b.second) ==
                a.Bytes(section.in_a.first, section.in_a.second))
        << section.name;
  }
  EXPECT_EQ(b.Catalogue(), a.Catalogue());

  // The records in memory now point into the new file; nothing was copied into the
  // stores but the recycled entry, which the new file does not hold.
  EntryDataSources new_file = second.sources;
  new_file.book_file = dir_ / "second.mzs";
  new_file.layout = b.layout;
  EntryDataSources stores_only = second.sources;
  // Clearing book_file leaves only the stores to read from, which proves the recycled entry's
  // pieces were copied into them.
  stores_only.book_file.clear();
  // Music is found in the new file: the units digit of byte 33 says so, the tens digit
  // (word wrap off) stays.
  EXPECT_EQ(entries_[0].record->music_location_and_word_wrap(), 10);
  for (EntryRecord* record : {entries_[0].record, entries_[2].record}) {
    EXPECT_EQ(record->content_location(), 0);
    EXPECT_TRUE(ReadEntryPiece(*record, EntryPiece::kContent, new_file).ok());
  }
  EXPECT_TRUE(*ReadEntryPiece(*entries_[0].record, EntryPiece::kMusic, new_file) == music_);
  EXPECT_EQ(*ReadNameHead(*entries_[2].record, new_file), name_head_);
  // The recycled record is flagged 1, held in a store.
  EXPECT_EQ(recycled.content_location(), 1);
  EXPECT_TRUE(ReadEntryPiece(recycled, EntryPiece::kContent, stores_only).ok());
  EXPECT_TRUE(*ReadEntryPiece(recycled, EntryPiece::kMusic, stores_only) == music_);
  EXPECT_EQ(b.Attachments(0), a.Attachments(0));
}

TEST_F(BookWriterTest, EntryEditedTwiceWritesOnlyItsLastItem) {
  EntryRecord& record = AddEntry(0, "a", DocumentKind::kRichText);
  StoreContent(record, "first version");
  StoreContent(record, "second version");
  WriteRequest request = Request(dir_ / "book.mzs");
  ASSERT_TRUE(WriteBook(request).ok());

  const BookOnDisk book(dir_ / "book.mzs");
  // Both versions were appended to the store, but the record points at the second, so the section
  // holds one 4-byte word plus the last item's length.
  EXPECT_EQ(book.header.content_section_length(), 4 + record.content_length());
  EXPECT_EQ(book.Piece(0, EntryPiece::kContent), "second version");
}

TEST_F(BookWriterTest, PlainStoredItemsOfOlderBooksAreCarriedByteForByte) {
  // Rich text with a partly keyed document (0 < key < 60) and keyed link data; a PDF
  // with a wholly keyed document, a keyed name head and plain music.
  const std::string text = Noise(50000, 5);
  // The item word doubles as the key (5, 9 and 70 here); the writer must copy these items
  // unchanged, and the reader must undo the keys.
  std::string keyed_text = text;
  KeyDocumentBytes(keyed_text, 0, keyed_text.size(), 5);
  std::string keyed_link = "link data";
  for (char& byte : keyed_link) {
    byte = static_cast<char>(byte + 9);
  }
  const std::string text_item = U32(5) + keyed_text;
  const std::string link_item = U32(9) + keyed_link;

  std::string keyed_pdf = pdf_;
  KeyDocumentBytes(keyed_pdf, 0, keyed_pdf.size(), 70);
  std::string keyed_head = name_head_;
  for (char& byte : keyed_head) {
    // The name head is keyed with the key plus one, unlike the document bytes after it.
    byte = static_cast<char>(byte + 70 + 1);
  }
  const std::string pdf_item = U32(70) + keyed_head + keyed_pdf;

  EntryRecord& rich = AddEntry(0, "old text", DocumentKind::kRichText);
  EntryRecord& pdf = AddEntry(0, "old pdf", DocumentKind::kPdfDocument);
  ASSERT_TRUE(StoreFile(Store::kContent).AppendRaw(text_item + pdf_item).ok());
  ASSERT_TRUE(StoreFile(Store::kLink).AppendRaw(link_item).ok());
  ASSERT_TRUE(StoreFile(Store::kMusic).AppendRaw(music_).ok());
  // Marks both records as uncompressed and held in the stores before their positions are set.
  for (EntryRecord* record : {&rich, &pdf}) {
    record->set_compression_state(CompressionState::kNoneCompressed);
    record->SetLocationFlagsToStores();
  }
  // Positions are the item's offset plus one: the rich text item starts at offset 0, so position
  // 1, and the PDF item starts right after it.
  rich.set_content_pos(1);
  rich.set_content_length(static_cast<uint32_t>(keyed_text.size()));
  rich.set_link_pos(1);
  rich.set_link_length(static_cast<uint32_t>(keyed_link.size()));
  pdf.set_content_pos(static_cast<uint32_t>(text_item.size() + 1));
  pdf.set_content_length(static_cast<uint32_t>(keyed_pdf.size()));
  // Music was appended raw at offset 0, so its position is 1.
  pdf.set_music_pos(1);
  pdf.set_music_length(static_cast<uint32_t>(music_.size()));

  WriteRequest request = Request(dir_ / "book.mzs");
  ASSERT_TRUE(WriteBook(request).ok());
  const BookOnDisk book(dir_ / "book.mzs");
  EXPECT_EQ(book.Bytes(book.layout.content_base, book.header.content_section_length()),
            text_item + pdf_item);
  EXPECT_EQ(book.Bytes(book.layout.link_base, book.header.link_section_length()), link_item);
  EXPECT_EQ(book.Bytes(book.layout.music_base, book.settings.music_section_length()), music_);
  EXPECT_EQ(book.Piece(0, EntryPiece::kContent), text);
  EXPECT_EQ(book.Piece(0, EntryPiece::kLink), "link data");
  EXPECT_EQ(book.Piece(1, EntryPiece::kContent), pdf_);
  EXPECT_EQ(*ReadNameHead(book.Opened(1), book.sources), name_head_);
  EXPECT_EQ(book.Piece(1, EntryPiece::kMusic), music_);
  // Carrying these items must raise no damage notice.
  EXPECT_TRUE(prompts_.shown().empty());
}

TEST_F(BookWriterTest, WriterModesChooseOpeningModeMarkerAndTrailer) {
  struct Case {
    WriterMode mode;
    OpeningMode book_mode;
    OpeningMode written;
    std::string_view marker;
    bool trailer;
    bool book_picture;
  };
  // A plain save of a browse book writes a normal-mode book with a trailer. Save-as keeps
  // read-only or browse and writes no trailer. An upgrade file gets the upgrade marker, browse
  // mode and no book picture. Each case overwrites the same target.
  const Case cases[] = {
      {WriterMode::kSave, OpeningMode::kBrowse, OpeningMode::kNormal, kBookMarker, true, true},
      {WriterMode::kSaveAs, OpeningMode::kReadOnly, OpeningMode::kReadOnly, kBookMarker, false,
       true},
      {WriterMode::kSaveAs, OpeningMode::kBrowse, OpeningMode::kBrowse, kBookMarker, false, true},
      {WriterMode::kUpgrade, OpeningMode::kNormal, OpeningMode::kBrowse, kUpgradeMarker, false,
       false},
  };
  StoreContent(AddEntry(0, "a", DocumentKind::kRichText), "text");
  WriteFile(dir_ / "picture.jpg", "\xFF\xD8 picture");
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    WriteRequest request = Request(dir_ / "book.mzs", c.mode);
    request.opening_mode = c.book_mode;
    request.book_picture = dir_ / "picture.jpg";
    ASSERT_TRUE(WriteBook(request).ok());
    const BookOnDisk book(dir_ / "book.mzs", c.marker);
    EXPECT_EQ(DecodeOpeningMode(book.header), c.written);
    EXPECT_EQ(book.settings.opening_mode(), c.written);
    EXPECT_EQ(book.settings.book_picture_length() > 0, c.book_picture);
    const uint64_t end = book.layout.configuration_pack.end();
    // The file length is the configuration pack's end, plus a header-sized trailer only where the
    // case expects one.
    EXPECT_EQ(book.bytes.size(), end + (c.trailer ? kBookHeaderSize : 0));
  }
}

TEST_F(BookWriterTest, BrowseModeBookCarriesItsResourceFolderWithTheSummaryIndex) {
  StoreSummary(AddEntry(0, "a", DocumentKind::kRichText), Gbk("摘要\r\nabc"));
  EntryRecord& page = AddEntry(0, "b", DocumentKind::kWebPageFolder);
  StoreContent(page, "page pack");
  StoreLink(page, picture_);
  const fs::path folder = dir_ / "browse" / "mzsinid.files";
  WriteFile(folder / "bookset.ini", "[PDF]\r\n");
  WriteRequest request = Request(dir_ / "book.mzs", WriterMode::kSaveAs);
  request.opening_mode = OpeningMode::kBrowse;
  request.resource_folder = folder;
  ASSERT_TRUE(WriteBook(request).ok());

  const BookOnDisk book(dir_ / "book.mzs");
  // The expected index holds the first entry's summary with its line break dropped and its letters
  // in upper case, then a space and CRLF after each of the two entries. It is written into the
  // resource folder itself as well as into the pack.
  const std::string index = Gbk("摘要ABC") + " \r\n \r\n";
  EXPECT_EQ(ReadFileBytes(folder / "zydata"), index);
  ASSERT_TRUE(book.layout.resource_pack.has_value());
  const StringSource file(book.bytes);
  const Extent resource_pack = PackInSection(*book.layout.resource_pack);
  Result<fs::path> stem =
      DecodePack(SubSource(file, resource_pack.offset, resource_pack.length), dir_ / "out");
  ASSERT_TRUE(stem.ok()) << stem.status().message();
  // The resource pack decodes to the stem mzsinid plus its .files folder.
  EXPECT_EQ(stem->filename(), "mzsinid");
  EXPECT_EQ(ReadFileBytes(dir_ / "out" / "mzsinid.files" / "zydata"), index);
  EXPECT_EQ(ReadFileBytes(dir_ / "out" / "mzsinid.files" / "bookset.ini"), "[PDF]\r\n");
  // The page picture serves only the page-flip view, which a browse-mode book lacks.
  EXPECT_EQ(book.records[1].link_pos(), 0);
  EXPECT_EQ(book.header.link_section_length(), 0u);
}

// Every book-level pack our writer makes reads back through the separate reader of
// independent_book.h: a 4-byte word, then the pack with its own zero word, the size
// counting both.
TEST_F(BookWriterTest, BookLevelPacksReadBackThroughAnIndependentReader) {
  // The web template pack is among the expected files here because this entry uses the web
  // template.
  AddEntry(0, "a", DocumentKind::kRichText).set_use_web_template(true);
  const fs::path folder = dir_ / "browse" / "mzsinid.files";
  WriteFile(folder / "bookset.ini", "[PDF]\r\n");
  WriteFile(dir_ / "htmlmodel.htm", "<html>model</html>");
  WriteFile(dir_ / "htmlmodel.files" / "m.css", "p {}");
  WriteFile(dir_ / "inipzs", "[bookset]\r\n");
  WriteFile(dir_ / "inipzs.files" / "about.txt", "about");
  WriteRequest request = Request(dir_ / "book.mzs", WriterMode::kSaveAs);
  request.opening_mode = OpeningMode::kBrowse;
  request.resource_folder = folder;
  request.external_links = "links";
  request.web_template_page = dir_ / "htmlmodel.htm";
  request.configuration_file = dir_ / "inipzs";
  ASSERT_TRUE(WriteBook(request).ok());

  const std::map<std::string, std::string> files =
      independent::ReadPacks(ReadFileBytes(dir_ / "book.mzs"));
  const std::map<std::string, std::string> expected = {
      {"resource/mzsinid", ""},
      {"resource/mzsinid.files/bookset.ini", "[PDF]\r\n"},
      {"resource/mzsinid.files/zydata", " \r\n"},
      {"external_links/outfile", "links"},
      {"web_template/htmlmodel.htm", "<html>model</html>"},
      {"web_template/htmlmodel.files/m.css", "p {}"},
      {"configuration/inipzs", "[bookset]\r\n"},
      {"configuration/inipzs.files/about.txt", "about"},
  };
  EXPECT_EQ(files, expected);
}

TEST_F(BookWriterTest, FailedSaveLeavesTheOldBookAndNoTemporaryFile) {
  struct Case {
    const char* name;
    std::function<void(WriteRequest&)> prepare;
    // 0 means any step is accepted, and an empty message means any message is accepted.
    int step;                  // 0: any
    std::string_view message;  // empty: any
    StatusCode code;
  };
  const Case cases[] = {
      {"read-only target",
       [this](WriteRequest&) { fs::permissions(dir_ / "books" / "book.mzs", fs::perms(0444)); }, 8,
       kReadOnlyTargetMessage, StatusCode::kRefused},
      {"read-only folder",
       [this](WriteRequest&) { fs::permissions(dir_ / "books", fs::perms(0555)); }, 9,
       kTargetOpenErrorMessage, StatusCode::kIoError},
      {"target is a folder",
       [this](WriteRequest& request) {
         fs::create_directories(dir_ / "books" / "folder.mzs");
         request.target = dir_ / "books" / "folder.mzs";
       },
       9, kTargetOpenErrorMessage, StatusCode::kIoError},
      {"content store deleted",
       [this](WriteRequest&) { fs::remove(working_->StorePath(Store::kContent)); }, 15,
       kDataFileDeletedMessage, StatusCode::kNotFound},
      {"disk full", nullptr, 0, "", StatusCode::kIoError},
  };
  StoreContent(AddEntry(0, "a", DocumentKind::kRichText), document_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A superuser could write into the read-only folder anyway, so that case would not fail and is
    // skipped.
    if (std::string_view(c.name) == "read-only folder" && geteuid() == 0) {
      continue;  // the superuser writes into any folder
    }
    // Each case starts from a fresh books folder holding only the old book.
    fs::remove_all(dir_ / "books");
    WriteFile(dir_ / "books" / "book.mzs", "old book");
    WriteRequest request = Request(dir_ / "books" / "book.mzs");
    if (c.prepare) {
      c.prepare(request);
    }
    const std::set<std::string> working_files = Names(working_->path());
    // Starts as an error, so a write that never ran counts as a failure.
    Result<WrittenBook> written = Status::Error("not run");
    if (c.prepare) {
      written = WriteBook(request);
    } else {
      // The file size limit is scoped to this one write, which stands in for a full disk.
      FileSizeLimit limit(64 * 1024);
      written = WriteBook(request);
    }
    // Permissions are restored before any assertion, so a failed check cannot leave files that
    // block the next case's remove_all.
    fs::permissions(dir_ / "books", fs::perms(0755));
    fs::permissions(dir_ / "books" / "book.mzs", fs::perms(0644));
    ASSERT_FALSE(written.ok());
    if (c.step != 0) {
      EXPECT_EQ(written.status().step(), c.step) << written.status().message();
    }
    if (!c.message.empty()) {
      EXPECT_EQ(written.status().message(), c.message);
    }
    EXPECT_EQ(written.status().code(), c.code) << written.status().message();
    // However the save fails, the old book keeps its bytes and no temporary file is left beside
    // it. In the working folder only the backup file may be new.
    EXPECT_EQ(ReadFileBytes(dir_ / "books" / "book.mzs"), "old book");
    std::set<std::string> books = Names(dir_ / "books");
    books.erase("folder.mzs");
    EXPECT_EQ(books, std::set<std::string>{"book.mzs"});
    std::set<std::string> working = Names(working_->path());
    working.erase("bf" + working_->name() + ".tmp");
    EXPECT_EQ(working, working_files);
    // That case deleted the content store, so the content is stored again for the cases that
    // follow.
    if (std::string_view(c.name) == "content store deleted") {
      StoreContent(*entries_[0].record, document_);
    }
  }
}

TEST_F(BookWriterTest, ASaveStoppedByAFullDiskLeavesBookStoresAndRecordsAsTheyWere) {
  StoreContent(AddEntry(0, "a", DocumentKind::kRichText), "small");
  StoreContent(AddEntry(0, "b", DocumentKind::kRichText), document_);
  WriteRequest first = Request(dir_ / "book.mzs");
  ASSERT_TRUE(WriteBook(first).ok());
  const BookOnDisk book(dir_ / "book.mzs");
  const std::string before = book.bytes;

  // A new, empty working folder and reopened records: every piece has to come from book.mzs.
  working_ = NewWorkingFolder();
  for (size_t i = 0; i < entries_.size(); ++i) {
    *entries_[i].record = book.Opened(i);
  }
  WriteRequest again = Request(dir_ / "book.mzs");
  again.sources.book_file = dir_ / "book.mzs";
  again.sources.layout = book.layout;
  Result<WrittenBook> written = Status::Error("not run");
  {
    FileSizeLimit limit(64 * 1024);
    // 64 KiB cannot hold the 200000-byte document, so the write must stop while copying it.
    written = WriteBook(again);
  }
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.status().step(), 15);  // copying the content section
  // Untouched pieces go straight from the old file to the new one: the stores stay
  // empty, and the records still point into the old file, which is unchanged.
  EXPECT_EQ(*StoreFile(Store::kContent).Size(), 0u);
  EXPECT_EQ(entries_[0].record->content_location(), 0);
  EXPECT_EQ(entries_[1].record->content_location(), 0);
  EXPECT_TRUE(ReadFileBytes(dir_ / "book.mzs") == before);
}

TEST_F(BookWriterTest, SavingOverABookKeepsItsPermissions) {
  StoreContent(AddEntry(0, "a", DocumentKind::kRichText), "text");
  WriteFile(dir_ / "book.mzs", "old book");
  fs::permissions(dir_ / "book.mzs", fs::perms(0640));
  WriteRequest request = Request(dir_ / "book.mzs");
  Result<WrittenBook> written = WriteBook(request);
  ASSERT_TRUE(written.ok()) << written.status().message();
  EXPECT_EQ(fs::status(dir_ / "book.mzs").permissions(), fs::perms(0640));
  EXPECT_EQ(written->identity, *IdentifyFile(dir_ / "book.mzs"));
  EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"book.mzs", "root"}));
}

TEST_F(BookWriterTest, AnExecutableNeedsItsProgram) {
  WriteRequest request = Request(dir_ / "book.exe", WriterMode::kExecutable);
  // Executable mode without a program part must fail before creating the target.
  Result<WrittenBook> written = WriteBook(request);
  ASSERT_FALSE(written.ok());
  EXPECT_TRUE(written.status().IsInvalidArgument());
  EXPECT_FALSE(fs::exists(dir_ / "book.exe"));
}

// The book follows the program part; its positions are absolute in the executable, so
// the reader finds every piece from the start S; the seal patches the program part.
TEST_F(BookWriterTest, ExecutableCarriesTheBookAfterTheProgram) {
  AddSampleEntries();
  const std::string program_bytes = Noise(5000, 7);
  WriteFile(dir_ / "reader", program_bytes);
  uint64_t sealed_length = 0;
  // The seal is handed the output and the book's length. Here it records that length and patches
  // four bytes at offset 100 of the program copy.
  ProgramPart program{dir_ / "reader", program_bytes.size(),
                      [&sealed_length](ReplacingFile& out, uint64_t book_length) {
                        sealed_length = book_length;
                        return out.Patch(100, "SEAL");
                      }};
  WriteRequest request = Request(dir_ / "book.exe", WriterMode::kExecutable);
  request.opening_mode = OpeningMode::kBrowse;
  request.program = &program;
  Result<WrittenBook> written = WriteBook(request);
  ASSERT_TRUE(written.ok()) << written.status().message();

  const std::string bytes = ReadFileBytes(dir_ / "book.exe");
  std::string expected_program = program_bytes;
  expected_program.replace(100, 4, "SEAL");
  EXPECT_TRUE(bytes.substr(0, program_bytes.size()) == expected_program);
  // The length handed to the seal is everything after the program part.
  EXPECT_EQ(sealed_length, bytes.size() - program_bytes.size());
  // The program file itself is read but not changed.
  EXPECT_EQ(ReadFileBytes(dir_ / "reader"), program_bytes);
  EXPECT_EQ(written->layout.start, program_bytes.size());

  // The executable is checked and loaded with start set to the program length, since every
  // position in it counts from the program's start.
  ASSERT_TRUE(CheckBook(dir_ / "book.exe", program_bytes.size()).ok());
  LoadOptions options;
  options.start = program_bytes.size();
  options.working_folder = dir_ / "loaded";
  options.resource_root = dir_ / "resources";
  fs::create_directories(options.working_folder);
  Result<LoadedBook> loaded = LoadBook(dir_ / "book.exe", options);
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  EXPECT_EQ(loaded->mode, OpeningMode::kBrowse);
  ASSERT_EQ(loaded->lines.size(), 4u);
  EXPECT_EQ(loaded->layout.content_base, written->layout.content_base);
  EntryDataSources sources;
  sources.book_file = dir_ / "book.exe";
  sources.layout = loaded->layout;
  Result<std::string> content =
      ReadEntryPiece(loaded->lines[0].record, EntryPiece::kContent, sources);
  ASSERT_TRUE(content.ok()) << content.status().message();
  EXPECT_TRUE(*content == document_);
  EXPECT_EQ(*ReadEntryPiece(loaded->lines[0].record, EntryPiece::kSummary, sources),
            Gbk("本章摘要 summary"));
  EXPECT_EQ(*ReadNameHead(loaded->lines[2].record, sources), name_head_);
}

TEST_F(BookWriterTest, DamagedDataIsReportedAndTheSaveGoesOn) {
  // Entry 1: a compressed document whose item word is not zero; its second attachment
  // has a damaged head. Entry 2: an attachment table that the first book cannot hold.
  EntryRecord& first = AddEntry(0, "甲", DocumentKind::kRichText);
  StoreContent(first, "text");
  StoreAttachments(first, {{"a.txt", "kept"}, {"b.txt", "damaged"}});
  EntryRecord& second = AddEntry(0, "乙", DocumentKind::kRichText);
  StoreAttachments(second, {{"c.txt", "lost"}});
  // Damage the stored bytes: the content word, and byte 0 of the second head.
  std::string content = ReadFileBytes(working_->StorePath(Store::kContent));
  // content_pos is the item's offset plus one, so pos - 1 is the first byte of the item word; a
  // nonzero word on a compressed document is the damage.
  content[first.content_pos() - 1] = 7;
  WriteFile(working_->StorePath(Store::kContent), content);
  std::string attachments = ReadFileBytes(working_->StorePath(Store::kAttachment));
  // The second head comes after the first head's 30 bytes and the first block; zeroing its first
  // byte breaks the 255 the reader expects there.
  const size_t second_head = 30 + EncodeChunked("kept", Compression::kDefault, random_).size();
  attachments[second_head] = 0;
  WriteFile(working_->StorePath(Store::kAttachment), attachments);

  WriteRequest request = Request(dir_ / "first.mzs");
  ASSERT_TRUE(WriteBook(request).ok());
  // The first save reports the bad content word once, naming the entry, and still succeeds.
  ASSERT_EQ(prompts_.texts().size(), 1u);
  EXPECT_EQ(prompts_.texts()[0],
            "提示2：第1个目录数据可能存在异常，请查看，如果有异常，则进行备份并打开备份文件！\n"
            "目录名：甲");

  // Opened again, with the second entry claiming more attachments than the file holds.
  const BookOnDisk a(dir_ / "first.mzs");
  working_ = NewWorkingFolder();
  // Assigning through the references replaces the fixture's records, so entries_ sees the reopened
  // ones.
  first = a.Opened(0);
  second = a.Opened(1);
  // An attachment count of 1000 goes past what the file holds for this entry's table.
  second.set_attachment_count(1000);
  WriteRequest again = Request(dir_ / "second.mzs");
  again.sources.book_file = dir_ / "first.mzs";
  again.sources.layout = a.layout;
  ASSERT_TRUE(WriteBook(again).ok());
  const std::vector<std::string> texts = prompts_.texts();
  // The second save reports the damaged second attachment of entry 1, the bad attachment index of
  // entry 2 with its count, and then the content notice again.
  EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()),
            (std::vector<std::string>{
                "第1个目录 第2个附件数据出错，请手动复制一份mzs文件到其它盘，再点确定按钮保存",
                "第2附件索引出错,附件数：1000",
                "提示2：第1个目录数据可能存在异常，请查看，如果有异常，则进行备份并打开备份文件！\n"
                "目录名：甲"}));
  const BookOnDisk b(dir_ / "second.mzs");
  // The damaged attachment is dropped and the entry keeps only the first. Entry 2's count is set
  // to 0 both in the file and in the record in memory.
  EXPECT_EQ(b.Attachments(0),
            (std::vector<std::pair<std::string, std::string>>{{"a.txt", "kept"}}));
  EXPECT_EQ(b.records[1].attachment_count(), 0u);
  EXPECT_EQ(second.attachment_count(), 0u);
}

TEST(FreeSpaceTest, RefusesOnlyWhenLittleIsFreeAndTheBookNeedsMore) {
  constexpr uint64_t kMiB = 1024 * 1024;
  struct Case {
    uint64_t free_mib;
    uint64_t needed_mib;
    bool refused;
  };
  // The cases fit 20 MiB being added to what the book needs: with 310 needed, 330 free passes and
  // 329 fails. Having 600 free passes even against 5000 needed, so refusal comes only when little
  // is free.
  const Case cases[] = {
      {500, 300, false}, {100, 300, true}, {600, 5000, false}, {330, 310, false}, {329, 310, true},
  };
  for (const Case& c : cases) {
    const Status status = CheckFreeSpace(c.free_mib * kMiB, c.needed_mib * kMiB, "/books");
    EXPECT_EQ(!status.ok(), c.refused) << c.free_mib << " free, " << c.needed_mib << " needed";
  }
  // The message shows the free space in MiB and 320 for 300 MiB + 5 bytes, so the 5 extra bytes do
  // not raise the number.
  EXPECT_EQ(CheckFreeSpace(100 * kMiB, 300 * kMiB + 5, "/books").message(),
            "系统盘/books:空间:100M不足!320，请先清理系统盘!");
}

class BookmarkTest : public BookWriterTest {};

TEST_F(BookmarkTest, WriteBackChangesOnlyTheMarksAndKeepsTheChecksum) {
  for (const char* name : {"a", "b", "c"}) {
    StoreContent(AddEntry(0, name, DocumentKind::kRichText), name);
  }
  WriteRequest request = Request(dir_ / "book.mzs");
  request.blocks.notice = "notice";
  ASSERT_TRUE(WriteBook(request).ok());
  const std::string book = ReadFileBytes(dir_ / "book.mzs");
  const BookOnDisk written(dir_ / "book.mzs");

  // The same book at the start of its file and appended to a program.
  for (const uint64_t start : {uint64_t{0}, uint64_t{1000}}) {
    SCOPED_TRACE(start);
    // The book is placed at start 0 and again after 1000 filler bytes, so mark positions and the
    // checksum must be counted from start.
    const std::string before = std::string(start, 'P') + book;
    WriteFile(dir_ / "file", before);
    // Entry 1's mark is 0, as it already was, so only entries 0 and 2 change.
    const uint8_t marks[] = {1, 0, 1};
    ASSERT_TRUE(WriteBookmarkMarks(dir_ / "file", start, marks).ok());

    const std::string after = ReadFileBytes(dir_ / "file");
    ASSERT_EQ(after.size(), before.size());
    std::set<uint64_t> changed;
    for (uint64_t i = 0; i < after.size(); ++i) {
      if (after[i] != before[i]) {
        changed.insert(i);
      }
    }
    const uint64_t records = start + written.layout.records;
    EXPECT_TRUE(changed.contains(records + 12));
    EXPECT_TRUE(changed.contains(records + 2 * kEntryRecordSize + 12));
    // Apart from byte 12 of the two marked records, the only bytes allowed to change are the file
    // checksum field at start + 228..231.
    for (uint64_t at : changed) {
      EXPECT_TRUE(at == records + 12 || at == records + 2 * kEntryRecordSize + 12 ||
                  (at >= start + 228 && at < start + 232))
          << at;
    }
    const StringSource file(after);
    // The restamped checksum must still match the book when it is read from start.
    EXPECT_TRUE(*FileChecksumMatches(SubSource(file, start, after.size() - start)));
    // The write-back leaves no temporary file behind.
    EXPECT_EQ(Names(dir_.path()), (std::set<std::string>{"book.mzs", "file", "root"}));
  }
}

TEST_F(BookmarkTest, WriteBackRefusesACatalogueThatDoesNotMatch) {
  StoreContent(AddEntry(0, "a", DocumentKind::kRichText), "a");
  WriteRequest request = Request(dir_ / "book.mzs");
  ASSERT_TRUE(WriteBook(request).ok());
  const std::string book = ReadFileBytes(dir_ / "book.mzs");
  const uint8_t marks[] = {1, 1};
  // Two marks for a book with one entry must be refused.
  EXPECT_FALSE(WriteBookmarkMarks(dir_ / "book.mzs", 0, marks).ok());
  std::string damaged = book;
  // Flipping a byte in the middle of the file must make the write-back refuse even with the right
  // count, and leave the file byte for byte as it was.
  damaged[book.size() / 2] ^= 1;
  WriteFile(dir_ / "book.mzs", damaged);
  EXPECT_FALSE(WriteBookmarkMarks(dir_ / "book.mzs", 0, std::span(marks, 1)).ok());
  EXPECT_EQ(ReadFileBytes(dir_ / "book.mzs"), damaged);
}

}  // namespace
}  // namespace mz
