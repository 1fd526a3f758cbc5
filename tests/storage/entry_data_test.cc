// Reading an entry's data from a book file at any start offset, or from a data store.
#include "storage/entry_data.h"

#include <gtest/gtest.h>

#include <string>

#include "base/coding.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "storage/folder_pack.h"
#include "support/bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::U32;

// Repeats numbered lines carrying non-ASCII bytes and CRLF endings, then truncates to exactly
// size, so the last line may stop partway through a byte pair.
std::string Text(size_t size) {
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) {
    text += "line " + std::to_string(i) + " \xD6\xD0\xCE\xC4\r\n";
  }
  text.resize(size);
  return text;
}

// A book file with a content, a link, a music and a summary section, each holding the
// given bytes at offset 0 of the section, starting at `start` in the file.
struct BookFixture {
  // Only the summary's place is stored explicitly, in the settings record; content, link and music
  // are placed by their lengths in the header and settings.
  BookFixture(uint64_t start, const std::string& content, const std::string& link,
              const std::string& music, const std::string& summary) {
    BookHeader header;
    header.set_writer_version("8.9.6");
    // No entry table is written; each test hands its record straight to the readers.
    header.set_entry_count(0);
    header.set_entry_record_size(296);
    header.set_content_section_length(static_cast<uint32_t>(content.size()));
    header.set_link_section_length(static_cast<uint32_t>(link.size()));
    BookSettingsRecord settings;
    settings.set_music_section_length(static_cast<uint32_t>(music.size()));
    const uint64_t settings_at = SettingsRecordPosition(header, start);
    // Counts past the settings record, the music and the 396-byte zero gap, in the same order the
    // file is appended below.
    const uint64_t summary_at = settings_at + kBookSettingsRecordSize + music.size() + 396;
    settings.set_summary_section_pos(static_cast<uint32_t>(summary_at));
    settings.set_summary_section_length(static_cast<uint32_t>(summary.size()));

    // Every section's file offset shifts by start, while the positions set in records stay the
    // same for both starts, so they are relative to their section.
    std::string file(start, 'X');  // a program in front of the book
    file.append(reinterpret_cast<const char*>(header.bytes().data()), kBookHeaderSize);
    file += content + link;
    file.append(reinterpret_cast<const char*>(settings.bytes().data()), kBookSettingsRecordSize);
    file += music + std::string(396, '\0') + summary;
    testing::WriteFileBytes(dir / "book.mzs", file);

    sources.book_file = dir / "book.mzs";
    sources.layout = ComputeBookLayout(header, settings, start);
    // Each store gets a file name under dir, but no store file is created here; a store exists
    // only once a test appends to it.
    for (Store store : kAllStores) {
      sources.stores[static_cast<size_t>(store)] = dir / StoreFileName(store, "1");
    }
  }

  TempDir dir;
  EntryDataSources sources;
};

EntryRecord Compressed(DocumentKind kind) {
  EntryRecord record;
  record.set_document_kind(kind);
  record.set_compression_state(CompressionState::kBothCompressed);
  return record;
}

TEST(EntryDataTest, ReadsEveryPieceFromABookAtAnyStartOffset) {
  ScriptedRandom random({3});
  const std::string document = Text(5000);
  const std::string links = "link table";
  const std::string music = "RIFF....WAVEfmt ";
  const std::string summary = "摘要 summary";
  // Each item is a four-byte word followed by its data. The substr(4) below drops one of
  // content_item's two leading words, so it sits right after first_item with a single word in
  // front.
  const std::string content_item =
      U32(0) + U32(0) + EncodeChunked(document, Compression::kDefault, random);
  // The second item of the content section belongs to our entry.
  const std::string first_item = U32(0) + EncodeChunked("other", Compression::kDefault, random);
  const std::string link_item = U32(0) + EncodeChunked(links, Compression::kDefault, random);
  // The music block has no leading word and uses stored rather than compressed chunks.
  const std::string music_block = EncodeChunked(music, Compression::kStored, random);
  const std::string summary_item = U32(0) + EncodeChunked(summary, Compression::kDefault, random);

  // Running at 0 and 12345 checks that sections are found relative to the book's start, not the
  // file's.
  for (uint64_t start : {uint64_t{0}, uint64_t{12345}}) {
    BookFixture book(start, first_item + content_item.substr(4), link_item, music_block,
                     summary_item);
    EntryRecord record = Compressed(DocumentKind::kRichText);
    // Positions are one-based: pos first_item.size() + 1 is byte first_item.size() of the section,
    // where this entry's item begins. Lengths count only the encoded data after the word, hence
    // the - 8 and - 4.
    record.set_content_pos(static_cast<uint32_t>(first_item.size() + 1));
    record.set_content_length(static_cast<uint32_t>(content_item.size() - 8));
    record.set_link_pos(1);
    record.set_link_length(static_cast<uint32_t>(link_item.size() - 4));
    record.set_music_pos(1);
    record.set_music_length(static_cast<uint32_t>(music_block.size()));
    record.set_summary_pos(1);
    record.set_summary_length(static_cast<uint32_t>(summary_item.size() - 4));

    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), document) << start;
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kLink, book.sources), links);
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kMusic, book.sources), music);
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kSummary, book.sources), summary);
  }
}

TEST(EntryDataTest, FollowsTheLocationFlagIntoTheStore) {
  ScriptedRandom random({3});
  BookFixture book(0, "", "", "", "");
  DataStore store(book.sources.stores[static_cast<size_t>(Store::kContent)]);
  ASSERT_TRUE(store.AppendItem(EncodeChunked("old", Compression::kDefault, random)).ok());
  auto item = store.AppendItem(EncodeChunked("edited text", Compression::kDefault, random));
  ASSERT_TRUE(item.ok());
  EntryRecord record = Compressed(DocumentKind::kRichText);
  // Location 1 sends the read to the content store, at the pos and length that AppendItem returned
  // for the second item.
  record.set_content_location(1);
  record.set_content_pos(item->pos);
  record.set_content_length(item->length);
  EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), "edited text");

  fs::remove(store.path());
  // With the store file removed, the read fails with a fixed user-facing message.
  auto gone = ReadEntryPiece(record, EntryPiece::kContent, book.sources);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.status().message(), "数据文件已被删除！");
}

TEST(EntryDataTest, EntriesWithoutThePieceAndUnknownSourcesAreErrors) {
  BookFixture book(0, "", "", "", "");
  EntryRecord record = Compressed(DocumentKind::kJpegPicture);
  EXPECT_FALSE(ReadEntryPiece(record, EntryPiece::kContent, book.sources).ok());
  record.set_link_pos(-1);  // a picture that opens in a new window: no link data
  record.set_link_length(5);
  // The -1 link mark means no link even with a nonzero length.
  EXPECT_FALSE(LocateEntryPiece(record, EntryPiece::kLink, book.sources).ok());
  record.set_content_pos(1);
  record.set_content_length(10);
  record.set_content_location(2);  // an upgrade file this reader does not have
  // Location 2 is not a source these readers resolve, so locating fails.
  EXPECT_FALSE(LocateEntryPiece(record, EntryPiece::kContent, book.sources).ok());
}

// The positions the item key touches, straight from the rule: i = 0, 40960, ... below
// n - 1, j = 0 .. k + 1023, positions i + j and i - j + 10238 below n - 1.
std::vector<bool> KeyedPositions(size_t n, int32_t k) {
  // Worked for k = 1 from i = 0: j runs 0..1024, keying 0..1024 and, mirrored, 10238 down to 9214;
  // the next block starts at 40960. The last byte, n - 1, is never keyed. KeyByTheRule calls this
  // only for k below 60, so j stays at most 1082 and the mirror never goes below zero.
  std::vector<bool> keyed(n, false);
  for (size_t i = 0; i + 1 < n; i += 40960) {
    for (size_t j = 0; j <= static_cast<size_t>(k) + 1023; ++j) {
      if (i + j + 1 < n)
        keyed[i + j] = true;
      const size_t mirror = i + 10238 - j;
      if (mirror + 1 < n)
        keyed[mirror] = true;
    }
  }
  return keyed;
}

// Applies the keying the tests expect readers to undo: a key of zero or less leaves the bytes as
// they are, 60 and up adds k to every byte, and 1 to 59 adds it only at KeyedPositions, each
// addition wrapping modulo 256.
std::string KeyByTheRule(std::string bytes, int32_t k) {
  if (k <= 0)
    return bytes;
  const std::vector<bool> keyed =
      k >= 60 ? std::vector<bool>(bytes.size(), true) : KeyedPositions(bytes.size(), k);
  for (size_t p = 0; p < bytes.size(); ++p) {
    if (keyed[p])
      bytes[p] = static_cast<char>(static_cast<uint8_t>(bytes[p]) + k);
  }
  return bytes;
}

TEST(EntryDataTest, DecodesPlainStoredItemsOfOlderBooks) {
  const std::string document = Text(100000);  // spans three key periods
  // Covers a negative key, zero, both sides of the switch between 59 and 60, and a key well above
  // 60.
  for (int32_t key : {-7, 0, 1, 59, 60, 200}) {
    const std::string keyed_item = U32(static_cast<uint32_t>(key)) + KeyByTheRule(document, key);
    std::string link_item = U32(static_cast<uint32_t>(key)) + "links";
    // The link item gains the key on every byte after its word, with no position rule.
    if (key > 0) {
      for (size_t i = 4; i < link_item.size(); ++i)
        link_item[i] = static_cast<char>(link_item[i] + key);
    }
    BookFixture book(77, keyed_item, link_item, "raw music", "");
    EntryRecord record;
    record.set_document_kind(DocumentKind::kRichText);
    record.set_compression_state(CompressionState::kNoneCompressed);
    record.set_content_pos(1);
    record.set_content_length(static_cast<uint32_t>(document.size()));
    record.set_link_pos(1);
    record.set_link_length(5);
    record.set_music_pos(1);
    record.set_music_length(9);
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), document) << key;
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kLink, book.sources), "links") << key;
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kMusic, book.sources), "raw music") << key;
  }
}

TEST(EntryDataTest, ReadsTheNameHeadOfEmbeddedFiles) {
  ScriptedRandom random({3});
  // Fifteen digits and fifteen NULs make 30 bytes; the reads below line up only if this equals
  // kNameHeadSize, since the content length subtracts it.
  const std::string head = "123456789012345" + std::string(15, '\0');
  const std::string pdf = "%PDF-1.4 ...";
  // Compressed: the head is stored as it is.
  {
    const std::string item = U32(0) + head + EncodeChunked(pdf, Compression::kDefault, random);
    BookFixture book(0, item, "", "", "");
    EntryRecord record = Compressed(DocumentKind::kPdfDocument);
    record.set_content_pos(1);
    // The length leaves out the word and the name head, so the content data starts after both.
    record.set_content_length(static_cast<uint32_t>(item.size() - 4 - kNameHeadSize));
    EXPECT_EQ(*ReadNameHead(record, book.sources), head);
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), pdf);
  }
  // Plain-stored with a negative key: every head byte + (k mod 256) + 1.
  {
    const int32_t key = -300;
    std::string keyed_head = head;
    // -300 modulo 256 is 212 (that is, -300 + 512), plus one, so each head byte gains 213 with
    // wrap. The pdf body after it stays as it is, like any body under a key of zero or less.
    for (char& byte : keyed_head)
      byte = static_cast<char>(static_cast<uint8_t>(byte) + 212 + 1);
    const std::string item = U32(static_cast<uint32_t>(key)) + keyed_head + pdf;
    BookFixture book(0, item, "", "", "");
    EntryRecord record;
    record.set_document_kind(DocumentKind::kProgram);
    record.set_content_pos(1);
    record.set_content_length(static_cast<uint32_t>(pdf.size()));
    EXPECT_EQ(*ReadNameHead(record, book.sources), head);
    EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), pdf);
  }
}

TEST(EntryDataTest, SeparatesTheDocumentFromItsPlainTextCopy) {
  ScriptedRandom random({3});
  const std::string document = Text(40000);
  const std::string copy_text = "plain text of the page";
  const std::string copy_block = EncodeChunked(copy_text, Compression::kDefault, random);
  // The item holds the document's block, a second word and the copy's block. The content length
  // spans all of it, and plain_text_length marks the copy at the tail, not counting its word.
  const std::string item =
      U32(0) + EncodeChunked(document, Compression::kDefault, random) + U32(0) + copy_block;
  BookFixture book(0, item, "", "", "");
  EntryRecord record = Compressed(DocumentKind::kRichText);
  record.set_content_pos(1);
  record.set_content_length(static_cast<uint32_t>(item.size() - 4));
  record.set_plain_text_length(static_cast<uint32_t>(copy_block.size()));
  EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kContent, book.sources), document);
  EXPECT_EQ(*ReadPlainTextCopy(record, book.sources), copy_text);

  // Plain-stored: the copy is keyed by its own word.
  const std::string plain_item =
      U32(70) + KeyByTheRule(document, 70) + U32(9) + KeyByTheRule(copy_text, 9);
  BookFixture old_book(0, plain_item, "", "", "");
  EntryRecord old_record;
  old_record.set_content_pos(1);
  old_record.set_content_length(static_cast<uint32_t>(plain_item.size() - 4));
  old_record.set_plain_text_length(static_cast<uint32_t>(copy_text.size()));
  EXPECT_EQ(*ReadEntryPiece(old_record, EntryPiece::kContent, old_book.sources), document);
  EXPECT_EQ(*ReadPlainTextCopy(old_record, old_book.sources), copy_text);
}

TEST(EntryDataTest, UnpacksAWebPageWithItsFolder) {
  TempDir page;
  testing::WriteFileBytes(page / "p.htm", "<img src=p.files/a.gif>");
  fs::create_directory(page / "p.files");
  testing::WriteFileBytes(page / "p.files" / "a.gif", "GIF89a");
  ScriptedRandom random({3});
  StringSink pack;
  ASSERT_TRUE(EncodePagePack(page / "p.htm", random, pack).ok());
  // The pack follows the item's word directly, and its length alone is the content length.
  const std::string item = U32(0) + pack.data();
  BookFixture book(500, item, "", "", "");
  EntryRecord record = Compressed(DocumentKind::kWebPageFolder);
  record.set_content_pos(1);
  record.set_content_length(static_cast<uint32_t>(pack.data().size()));
  TempDir out;
  // Unpacks into out and returns the main page's path, with the folder recreated beside it holding
  // its file.
  auto main_file = UnpackEntryPiece(record, EntryPiece::kContent, book.sources, out.path());
  ASSERT_TRUE(main_file.ok()) << main_file.status().message();
  EXPECT_EQ(testing::ReadFileBytes(*main_file), "<img src=p.files/a.gif>");
  EXPECT_EQ(testing::ReadFileBytes(out / "p.files" / "a.gif"), "GIF89a");
}

}  // namespace
}  // namespace mz
