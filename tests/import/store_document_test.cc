// Storing files, web pages and links into entries, and getting the documents back.
#include "import/store_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include "base/coding.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "support/bytes.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Noise;
using testing::ReadFileBytes;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::WriteFileBytes;

const std::string kChinese = "\xD6\xD0\xCE\xC4";  // 中文 in GBK
const LocalTime kNow{2024, 3, 9, 8, 5, 7, 42};

// Every regular file and folder below `root`, by relative path, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = entry.path().lexically_relative(root).string();
    tree[name] = entry.is_directory() ? "<dir>" : ReadFileBytes(entry.path());
  }
  return tree;
}

// A test name from a file name: "a.pdf" -> "a_pdf".
std::string TestName(std::string file_name) {
  for (char& c : file_name) {
    if (c == '.') {
      c = '_';
    }
  }
  return file_name;
}

class StoreDocumentTest : public ::testing::Test {
 protected:
  // work_ is the folder where text conversions leave their copies, and the UTF tests check that it
  // ends up empty.
  StoreDocumentTest() {
    fs::create_directories(work_.path());
    stores_ = {temp_ / "content.tmp", temp_ / "link.tmp", work_.path()};
    sources_.stores[static_cast<size_t>(Store::kContent)] = stores_.content_store;
    sources_.stores[static_cast<size_t>(Store::kLink)] = stores_.link_store;
  }

  fs::path Source(const std::string& name, const std::string& bytes) {
    const fs::path path = files_ / name;
    fs::create_directories(path.parent_path());
    WriteFileBytes(path, bytes);
    return path;
  }

  Result<NewEntry> Import(const fs::path& file, ImportOptions options = {}) {
    return ImportFile(file, stores_, options, kNow, random_);
  }

  // The document as extracted into a fresh folder.
  std::string Extracted(const EntryRecord& record, const std::string& target_name = "out.bin") {
    const fs::path target = out_ / target_name;
    auto written = ExtractEntryDocument(record, sources_, target);
    EXPECT_TRUE(written.ok()) << written.status().message();
    if (!written.ok() || !written->has_value()) {
      return "<no file>";
    }
    return ReadFileBytes(**written);
  }

  // The dereference assumes the store exists and its size can be read.
  uint64_t ContentStoreSize() const { return *DataStore(stores_.content_store).Size(); }

  TempDir temp_;
  TempDir files_;
  TempDir out_;
  TempDir work_;
  DocumentStores stores_;
  EntryDataSources sources_;
  ScriptedRandom random_{7};
};

struct RoundTripCase {
  std::string file_name;
  std::string bytes;
  DocumentKind kind;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) {
  *out << c.file_name;
}

class StoredFileRoundTripTest : public StoreDocumentTest,
                                public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(StoredFileRoundTripTest, ExtractGivesBackTheFileByteForByte) {
  // Each case is the first item in an empty store. It sits at position 1, and the store holds a
  // 4-byte word, the name head if the kind has one, then content_length bytes of encoded data, so
  // content_length counts the encoded item rather than the source file.
  const RoundTripCase& test = GetParam();
  auto entry = Import(Source(test.file_name, test.bytes));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  const EntryRecord& record = entry->record;
  EXPECT_EQ(record.document_kind(), test.kind);
  EXPECT_EQ(record.content_form(), ContentForm::kStored);
  EXPECT_EQ(record.content_pos(), 1u);
  EXPECT_EQ(record.content_location(), 1);
  EXPECT_EQ(record.link_pos(), 0);
  EXPECT_EQ(record.link_location(), 1);
  EXPECT_EQ(record.compression_state(), CompressionState::kDocumentCompressed);
  EXPECT_EQ(record.rich_text_stamp(), EntryRecord::kRichTextStamp);
  // The modified text is formed from kNow, down to the second.
  EXPECT_EQ(record.modified(), "2024-03-09 08:05:07");
  const uint64_t head = KindHasNameHead(test.kind) ? kNameHeadSize : 0;
  EXPECT_EQ(ContentStoreSize(), 4 + head + record.content_length())
      << "the item is the word, the name head and the counted data";
  EXPECT_EQ(Extracted(record), test.bytes);
}

// Covers rich text, pictures, an upper-case ".PDF", a program, an empty file and a file of more
// than two chunks.
INSTANTIATE_TEST_SUITE_P(
    Kinds, StoredFileRoundTripTest,
    ::testing::Values(
        RoundTripCase{"notes.rtf", "{\\rtf1\\ansi " + kChinese + "\\par}", DocumentKind::kRichText},
        RoundTripCase{"photo.jpg", Noise(70000, 1), DocumentKind::kJpegPicture},
        RoundTripCase{"manual.PDF", "%PDF-1.4\n" + Noise(5000, 2), DocumentKind::kPdfDocument},
        RoundTripCase{"tool.exe", Noise(3000, 3), DocumentKind::kProgram},
        RoundTripCase{"empty.doc", "", DocumentKind::kWordDocument},
        // Above 2 MiB: stored as chunks.
        RoundTripCase{"big.bmp", Noise(kChunkSize * 2 + 12345, 4), DocumentKind::kBmpPicture}),
    [](const auto& case_info) { return TestName(case_info.param.file_name); });

// Millisecond takes three digits and the year only its last two, so the digits fill 15 characters.
// The first 4 store bytes, the word before the item, are zero for this item.
TEST_F(StoreDocumentTest, PdfItemCarriesTheImportTimeAsNameHead) {
  auto entry = Import(Source("m.pdf", "%PDF"));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  // hour, minute, second, millisecond, year, month, day; then 15 zero bytes.
  EXPECT_EQ(*ReadNameHead(entry->record, sources_), "080507042240309" + std::string(15, '\0'));
  EXPECT_EQ(*DataStore(stores_.content_store).ReadRaw(0, 4), std::string(4, '\0'));
}

// One byte over kChunkSize already switches to chunks, and the signature sits right after the
// 4-byte word.
TEST_F(StoreDocumentTest, LargeFileIsStoredAsChunks) {
  const std::string bytes = Noise(kChunkSize + 1, 5);
  auto entry = Import(Source("big.png", bytes));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  const std::string signature(kChunkSignature.begin(), kChunkSignature.end());
  EXPECT_EQ(*DataStore(stores_.content_store).ReadRaw(4, 8), signature);
}

// Positions count from 1: the second item begins after the first item's word and data. A first
// item of length L puts the second at 4 + L + 1. Neither rich text nor GIF has a name head.
TEST_F(StoreDocumentTest, ItemsFollowEachOtherInTheStore) {
  auto first = Import(Source("a.rtf", "first"));
  auto second = Import(Source("b.gif", "GIF89a second"));
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_EQ(second->record.content_pos(), 4 + first->record.content_length() + 1);
  EXPECT_EQ(Extracted(first->record), "first");
  EXPECT_EQ(Extracted(second->record), "GIF89a second");
}

// A .txt file becomes a rich text entry marked through link_pos, and its name is the file name
// without the extension.
TEST_F(StoreDocumentTest, PlainTextFileGetsThePlainTextMark) {
  const std::string text = "line one " + kChinese + "\r\n";
  auto entry = Import(Source("readme.txt", text));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_EQ(entry->record.document_kind(), DocumentKind::kRichText);
  EXPECT_EQ(entry->record.link_pos(), EntryRecord::kLinkPosMark);
  EXPECT_EQ(entry->name, "readme");
  EXPECT_EQ(Extracted(entry->record), text);
}

std::string Utf16(std::u16string_view text) {
  // Little-endian UTF-16 behind its FF FE mark: low byte first, then high byte of each unit.
  // Surrogates pass through as given.
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

TEST_F(StoreDocumentTest, Utf16TextIsStoredAsGbk) {
  // 中文, Thai ก and an emoji have no GBK form: each becomes one '?'.
  auto entry = Import(Source("u.txt", Utf16(u"\u4E2D\u6587 ab\r\n\u0E01|\U0001F600.")));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_EQ(entry->record.link_pos(), EntryRecord::kLinkPosMark);
  EXPECT_EQ(Extracted(entry->record), kChinese + " ab\r\n?|?.");
  EXPECT_TRUE(fs::is_empty(work_.path())) << "the converted copy is removed once stored";
}

TEST_F(StoreDocumentTest, Utf16SurrogatePairAcrossConversionSlicesStaysOneCharacter) {
  // Slices are 1 MiB of the text after the mark: 2^19 code units.
  std::u16string text(1 << 19, u'a');
  text.back() = 0xD83D;      // high surrogate ends the first slice ...
  text += char16_t{0xDE00};  // ... its low surrogate starts the second
  text += u"bc";
  auto entry = Import(Source("long.txt", Utf16(text)));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  const std::string stored = Extracted(entry->record);
  EXPECT_EQ(stored, std::string((1 << 19) - 1, 'a') + "?bc");
}

TEST_F(StoreDocumentTest, Utf8TextIsStoredAsGbk) {
  // A text file of the desktop, with or without the UTF-8 mark; Thai ก has no GBK form.
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87 ab\r\n\xE0\xB8\x81.";
  // The marked and unmarked forms give the same stored bytes, and the mark itself is not stored.
  for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
    auto entry = Import(Source("u.txt", bytes));
    ASSERT_TRUE(entry.ok()) << entry.status().message();
    EXPECT_EQ(entry->record.link_pos(), EntryRecord::kLinkPosMark);
    EXPECT_EQ(Extracted(entry->record), kChinese + " ab\r\n?.");
  }
  EXPECT_TRUE(fs::is_empty(work_.path())) << "the converted copies are removed once stored";
}

TEST_F(StoreDocumentTest, Utf8CharacterAcrossConversionSlicesStaysOneCharacter) {
  // Slices are 1 MiB: the second 中 starts at the last byte of the first slice, so the
  // slice the encoding is judged by ends in a cut sequence too.
  const std::string zhong = "\xE4\xB8\xAD";
  // 3 + (2^20 - 4) bytes come before the second character, so it starts at byte 2^20 - 1. Both
  // characters must come out as the same two-byte GBK pair.
  const std::string text = zhong + std::string((1 << 20) - 4, 'a') + zhong + "bc";
  auto entry = Import(Source("long.txt", text));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_EQ(Extracted(entry->record),
            "\xD6\xD0" + std::string((1 << 20) - 4, 'a') + "\xD6\xD0" + "bc");
}

TEST_F(StoreDocumentTest, ShortOrUnmarkedTextIsStoredAsItIs) {
  // The first case is marked UTF-16 but only 4 bytes long. The second has no mark. Both are stored
  // byte for byte.
  for (const std::string& bytes : {std::string("\xFF\xFE"
                                               "a\0",
                                               4),
                                   std::string("\xD6\xD0plain")}) {
    auto entry = Import(Source("t.txt", bytes));
    ASSERT_TRUE(entry.ok()) << entry.status().message();
    EXPECT_EQ(Extracted(entry->record), bytes);
  }
}

// A record that already has a kind keeps it when the extension is not known, and the bytes still
// round-trip.
TEST_F(StoreDocumentTest, UnknownExtensionKeepsTheKindItHad) {
  EntryRecord record;
  record.set_document_kind(DocumentKind::kPngPicture);
  ASSERT_TRUE(StoreFile(Source("data.xyz", "xyz"), stores_, kNow, random_, &record).ok());
  EXPECT_EQ(record.document_kind(), DocumentKind::kPngPicture);
  EXPECT_EQ(Extracted(record), "xyz");
}

TEST_F(StoreDocumentTest, StoringMovesTheCompressionStateAsForAStoredDocument) {
  struct Case {
    CompressionState before;
    CompressionState after;
  };
  // Storing a document adds document compression to the state: none becomes document-compressed,
  // music becomes both, and both stays both. Any earlier plain-text length is cleared.
  for (const Case& test :
       {Case{CompressionState::kNoneCompressed, CompressionState::kDocumentCompressed},
        Case{CompressionState::kMusicCompressed, CompressionState::kBothCompressed},
        Case{CompressionState::kBothCompressed, CompressionState::kBothCompressed}}) {
    EntryRecord record;
    record.set_compression_state(test.before);
    record.set_plain_text_length(99);
    ASSERT_TRUE(StoreFile(Source("a.rtf", "x"), stores_, kNow, random_, &record).ok());
    EXPECT_EQ(record.compression_state(), test.after);
    EXPECT_EQ(record.plain_text_length(), 0u) << "the new item holds no plain-text copy";
  }
}

TEST_F(StoreDocumentTest, MissingFileIsAnErrorAndChangesNothing) {
  EntryRecord record;
  // A missing file and a folder are both refused before anything is written. The record stays
  // default, and the store is absent or empty.
  EXPECT_FALSE(StoreFile(files_ / "gone.rtf", stores_, kNow, random_, &record).ok());
  EXPECT_FALSE(StoreFile(files_.path(), stores_, kNow, random_, &record).ok()) << "a folder";
  EXPECT_EQ(record, EntryRecord());
  EXPECT_FALSE(fs::exists(stores_.content_store) && ContentStoreSize() > 0);
}

// --- The 2 GB limit ---

struct RefusalCase {
  std::string file_name;
  uint64_t room;  // bytes left before the store reaches kMaxManagedBytes
};

void PrintTo(const RefusalCase& c, std::ostream* out) {
  *out << c.file_name << " with " << c.room << " bytes of room";
}

class TooLargeTest : public StoreDocumentTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(TooLargeTest, RefusedAppendLeavesStoreAndRecordUnchanged) {
  DataStore store(stores_.content_store);
  ASSERT_TRUE(store.Truncate().ok());
  // The store is grown to leave exactly `room` bytes under kMaxManagedBytes.
  const uint64_t size = kMaxManagedBytes - GetParam().room;
  fs::resize_file(stores_.content_store, size);  // sparse, costs no disk
  const fs::path file = Source(GetParam().file_name, Noise(4000, 6));
  fs::create_directories(files_ / "page.files");
  WriteFileBytes(files_ / "page.files" / "a.gif", Noise(4000, 7));

  EntryRecord record;
  Status status;
  // Page cases go through StoreWebPage, so its folder of files counts toward the size too.
  if (GetParam().file_name.ends_with(".htm")) {
    status = StoreWebPage(file, false, stores_, kNow, random_, &record).status();
  } else {
    status = StoreFile(file, stores_, kNow, random_, &record);
  }
  // Every refusal is a too-large status with the fixed message, and it leaves the store size and
  // the record exactly as they were, for StoreFile as well as a full Import.
  ASSERT_FALSE(status.ok());
  EXPECT_TRUE(status.IsTooLarge());
  EXPECT_EQ(status.message(), kTooLargeMessage);
  EXPECT_EQ(ContentStoreSize(), size);
  EXPECT_EQ(record, EntryRecord());
  EXPECT_FALSE(Import(file).ok()) << "a whole import is refused the same way";
  EXPECT_EQ(ContentStoreSize(), size);
}

// Each case runs out of room at a different step: the 4000 bytes of data, the PDF name head, the
// 4-byte word, or a page whose files add 4000 more bytes.
INSTANTIATE_TEST_SUITE_P(Kinds, TooLargeTest,
                         ::testing::Values(RefusalCase{"pic.bmp", 1000},  // data does not fit
                                           RefusalCase{"doc.pdf", 20},    // name head does not fit
                                           RefusalCase{"doc.rtf", 2},     // word does not fit
                                           RefusalCase{"page.htm", 6000}),
                         [](const auto& case_info) { return TestName(case_info.param.file_name); });

TEST_F(StoreDocumentTest, ItemThatJustFitsIsStored) {
  const fs::path file = Source("a.rtf", "abc");
  ScriptedRandom same_random{7};
  // A ScriptedRandom built the same way as random_ encodes "abc" the same way, which gives the
  // exact size the item will take.
  const std::string block = EncodeChunked("abc", Compression::kDefault, same_random);
  ASSERT_TRUE(DataStore(stores_.content_store).Truncate().ok());
  // Room is left for exactly the 4-byte word and the encoded block. The store then ends at
  // kMaxManagedBytes itself, so reaching the limit is allowed and only passing it is refused.
  fs::resize_file(stores_.content_store, kMaxManagedBytes - 4 - block.size());
  EntryRecord record;
  Status status = StoreFile(file, stores_, kNow, random_, &record);
  ASSERT_TRUE(status.ok()) << status.message();
  EXPECT_EQ(ContentStoreSize(), kMaxManagedBytes);
  EXPECT_EQ(record.content_pos(), kMaxManagedBytes - 4 - block.size() + 1);
}

// --- Web pages ---

TEST_F(StoreDocumentTest, WebPageWithItsFolderRoundTrips) {
  // The files folder holds a nested subfolder and an empty file, and a sibling page lies outside
  // it. The entry name comes from the GBK title.
  const std::string page = "<html><head><title>" + kChinese +
                           " Guide</title></head>"
                           "<img src=\"guide.files/a.gif\"></html>";
  const fs::path main_file = Source("guide.htm", page);
  Source("guide.files/a.gif", Noise(3000, 8));
  Source("guide.files/style.css", "body{}");
  Source("guide.files/empty.js", "");
  Source("guide.files/sub/deeper/b.png", Noise(500, 9));
  Source("other.htm", "not part of the page");
  auto entry = Import(main_file);
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_EQ(entry->name, kChinese + " Guide");
  const EntryRecord& record = entry->record;
  EXPECT_EQ(record.document_kind(), DocumentKind::kWebPageFolder);
  EXPECT_EQ(record.content_location(), 1);
  EXPECT_EQ(record.rich_text_stamp(), EntryRecord::kRichTextStamp);
  EXPECT_FALSE(record.internal_files_link_mark());
  // Only the word and the data: a web page folder item has no name head.
  EXPECT_EQ(ContentStoreSize(), 4 + record.content_length());

  // The target's file name is ignored, and the page is written into the target's folder under its
  // own name, together with its files folder.
  auto written = ExtractEntryDocument(record, sources_, out_ / "ignored-name.htm");
  ASSERT_TRUE(written.ok()) << written.status().message();
  ASSERT_TRUE(written->has_value());
  EXPECT_EQ(**written, out_ / "guide.htm") << "the page keeps its own name";
  // The unrelated sibling page is removed before comparing, since it was never part of the entry.
  fs::remove(files_ / "other.htm");
  EXPECT_EQ(Tree(out_.path()), Tree(files_.path()));
}

TEST_F(StoreDocumentTest, PageWithUnderscoreFilesFolder) {
  // A folder ending in "_files" is taken with its page in the same way as ".files".
  const fs::path main_file = Source("p.html", "<title>P</title>");
  Source("p_files/x.css", "x");
  auto entry = Import(main_file);
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  ASSERT_TRUE(ExtractEntryDocument(entry->record, sources_, out_ / "p.html").ok());
  EXPECT_EQ(Tree(out_.path()), Tree(files_.path()));
}

TEST_F(StoreDocumentTest, PageCaptionFallsBackToTheFileName) {
  struct Case {
    std::string page;
    bool title_from_file_name;
  };
  // The file name gives the entry name when the page has no title, when the title is blank, or
  // when the option asks for it over a real title.
  for (const Case& test : {Case{"<html>no title</html>", false}, Case{"<title> </title>", false},
                           Case{"<title>Own title</title>", true}}) {
    ImportOptions options;
    options.page_title_from_file_name = test.title_from_file_name;
    auto entry = Import(Source("Home Page.html", test.page), options);
    ASSERT_TRUE(entry.ok()) << entry.status().message();
    EXPECT_EQ(entry->name, "Home Page") << test.page;
  }
}

TEST_F(StoreDocumentTest, RefreshPageGetsTheMarkAndItsFileName) {
  // A refresh page is flagged, and its name comes from the file name even though it has a title.
  auto entry = Import(Source(
      "go.htm", "<title>Moved</title><meta http-equiv=\"refresh\" content=\"0;url=b.htm\">"));
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_TRUE(entry->record.internal_files_link_mark());
  EXPECT_EQ(entry->name, "go");
}

TEST_F(StoreDocumentTest, TemporaryPageCopyIsStoredUnderItsOwnNameAndRemoved) {
  // The stored page comes back as "note.htm" rather than under the copy's name, and the copy is
  // deleted after import.
  const fs::path copy = Source("note_mtmpf17.htm", "<title>T</title>");
  auto entry = Import(copy);
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_FALSE(fs::exists(copy));
  auto written = ExtractEntryDocument(entry->record, sources_, out_ / "x.htm");
  ASSERT_TRUE(written.ok() && written->has_value());
  EXPECT_EQ(**written, out_ / "note.htm");
}

// --- Links to outside files ---

TEST_F(StoreDocumentTest, LinkEntryHoldsThePathAndNoContent) {
  // As an outside link, the path goes into the link store, the content store stays empty, and
  // extraction gives no file. The kind is still taken from the extension.
  const fs::path file = Source("docs/x.pdf", "%PDF");
  ImportOptions options;
  options.as_outside_link = true;
  auto entry = Import(file, options);
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  const EntryRecord& record = entry->record;
  EXPECT_EQ(entry->name, "x");
  EXPECT_EQ(record.content_form(), ContentForm::kOutsideFile);
  EXPECT_EQ(record.document_kind(), DocumentKind::kPdfDocument);
  EXPECT_EQ(record.content_length(), 0u);
  EXPECT_EQ(record.link_location(), 1);
  EXPECT_EQ(*ReadEntryPiece(record, EntryPiece::kLink, sources_), file.string());
  EXPECT_FALSE(fs::exists(stores_.content_store) && ContentStoreSize() > 0);
  EXPECT_FALSE(ExtractEntryDocument(record, sources_, out_ / "x.pdf")->has_value());
}

TEST_F(StoreDocumentTest, LinkTargetInsideTheBookFolderIsRelative) {
  struct Case {
    fs::path book_folder;
    std::string expected;
  };
  const fs::path file = Source("books/docs/x.pdf", "%PDF");
  Source("books2/y.pdf", "%PDF");
  // The trailing slash makes no difference. "books2" starts with "books" but is not a parent, so
  // its path stays absolute. "x.pdf/.." stands for the docs folder, and an empty folder keeps the
  // absolute path.
  for (const Case& test :
       {Case{files_ / "books", "docs/x.pdf"}, Case{files_ / "books/", "docs/x.pdf"},
        Case{files_ / "books2", file.string()},  // a sibling, not a parent
        Case{files_ / "books/docs/x.pdf/..", "x.pdf"}, Case{fs::path(), file.string()}}) {
    ImportOptions options;
    options.as_outside_link = true;
    options.relative_to_folder = test.book_folder;
    auto entry = Import(file, options);
    ASSERT_TRUE(entry.ok()) << entry.status().message();
    EXPECT_EQ(*ReadEntryPiece(entry->record, EntryPiece::kLink, sources_), test.expected)
        << test.book_folder;
  }
}

TEST_F(StoreDocumentTest, LinkPathWithCharactersGbkLacksIsRefused) {
  ImportOptions options;
  options.as_outside_link = true;
  // A path that cannot be put into GBK fails the import before anything reaches the link store.
  EXPECT_FALSE(Import(Source("x\xF0\x9F\x98\x80.pdf", "%PDF"), options).ok());
  EXPECT_FALSE(fs::exists(stores_.link_store) && *DataStore(stores_.link_store).Size() > 0);
}

TEST_F(StoreDocumentTest, NewEntryTakesTheOptionsDefaults) {
  ImportOptions options;
  options.display_icon = 5;
  options.selected_icon = 7;
  options.pictures_as_web_page = true;
  // The name is cut at the ';' by the title rules. Icons and the picture flag come from the
  // options, and the created time comes from kNow.
  auto entry = Import(Source("Chapter 2; draft.rtf", "x"), options);
  ASSERT_TRUE(entry.ok()) << entry.status().message();
  EXPECT_EQ(entry->name, "Chapter 2");
  EXPECT_EQ(entry->record.display_icon(), 5);
  EXPECT_EQ(entry->record.selected_icon(), 7);
  EXPECT_TRUE(entry->record.pictures_as_web_page());
  EXPECT_EQ(entry->record.created(), "2024-03-09 08:05:07");
  EXPECT_EQ(entry->record.entry_id().size(), 38u);
}

// --- Entry titles from file names and pages ---
const std::string kUntitled(kUntitledEntryName);

struct TitleCase {
  std::string raw;
  std::string expected;
};

void PrintTo(const TitleCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.raw);
}

class NormaliseEntryTitleTest : public ::testing::TestWithParam<TitleCase> {};

// Each raw title is cut at its first stop, trimmed, and given kUntitled when nothing is left.
TEST_P(NormaliseEntryTitleTest, CutsAtTheFirstStop) {
  EXPECT_EQ(NormaliseEntryTitle(GetParam().raw), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NormaliseEntryTitleTest,
    ::testing::Values(TitleCase{"  Chapter 1  ", "Chapter 1"},
                      TitleCase{"Intro    to the book", "Intro"},  // four blanks end the title
                      TitleCase{"Intro   three blanks", "Intro   three blanks"},
                      TitleCase{"What; next", "What"}, TitleCase{"Why? Because", "Why"},
                      TitleCase{"Stop! Now", "Stop"}, TitleCase{"one\r\ntwo", "one"},
                      // 第一章 总论。以下: the full-width stop ends the title.
                      TitleCase{"\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xC2\xDB\xA1\xA3\xD2\xD4\xCF\xC2",
                                "\xB5\xDA\xD2\xBB\xD5\xC2 \xD7\xDC\xC2\xDB"},
                      TitleCase{kChinese + "\xA3\xBB"
                                           "x",
                                kChinese},  // ；
                      TitleCase{kChinese + "\xA3\xA1"
                                           "x",
                                kChinese},  // ！
                      TitleCase{kChinese + "\xA3\xBF"
                                           "x",
                                kChinese},  // ？
                      // Bytes A3 BB straddle two characters here: no stop.
                      TitleCase{"\xB0\xA3\xBB\xA1", "\xB0\xA3\xBB\xA1"},
                      TitleCase{"   ", kUntitled}, TitleCase{";", kUntitled},
                      TitleCase{"", kUntitled},
                      TitleCase{"ab\xD6", "ab"}));  // a trailing half character is dropped

// Titles are capped at 250 bytes without splitting a character: 249 'a's plus a two-byte character
// would need 251 bytes, so the character goes.
TEST(NormaliseEntryTitleTest, KeepsAtMost250BytesOfWholeCharacters) {
  EXPECT_EQ(NormaliseEntryTitle(std::string(300, 'a')), std::string(250, 'a'));
  // A double-byte character over the 250-byte mark is dropped whole.
  const std::string text = std::string(249, 'a') + kChinese;
  EXPECT_EQ(NormaliseEntryTitle(text), std::string(249, 'a'));
}

// The extension is matched without regard to case at its first occurrence: in "a.txt.TXT", ".txt"
// first occurs right after "a". Outer blanks are trimmed, and a UTF-8 name comes out in GBK.
TEST(FileNameTitleTest, CutsBeforeTheFirstOccurrenceOfTheExtension) {
  EXPECT_EQ(FileNameTitle("/x/Report.Final.PDF"), "Report.Final");
  EXPECT_EQ(FileNameTitle("/x/a.txt.TXT"), "a");
  EXPECT_EQ(FileNameTitle("/x/README"), "README");
  EXPECT_EQ(FileNameTitle("/x/ spaced name .doc"), "spaced name");
  EXPECT_EQ(FileNameTitle("/x/\xE4\xB8\xAD\xE6\x96\x87.doc"), kChinese);  // UTF-8 on disk
}

TEST(FileNameTitleTest, CharactersGbkLacksBecomeQuestionMarks) {
  // x😀y.doc: the emoji has no GBK form.
  EXPECT_EQ(FileNameTitle("/x/x\xF0\x9F\x98\x80y.doc"), "x?y");
  // The normaliser then ends the entry title at the '?'.
  EXPECT_EQ(EntryTitleFromFileName("/x/x\xF0\x9F\x98\x80y.doc"), "x");
  EXPECT_EQ(EntryTitleFromFileName("/x/Lesson 1; notes.rtf"), "Lesson 1");
}

struct PageCase {
  std::string label;
  std::string page;
  std::string expected;
};

void PrintTo(const PageCase& c, std::ostream* out) {
  *out << c.label;
}

class PageTitleTest : public ::testing::TestWithParam<PageCase> {};

// The declared charset or UTF-8 mark chooses how the title is converted to GBK. An unknown charset
// keeps the bytes. The CRLF case shows that outer blanks go and that a line break is dropped with
// nothing put in its place. A missing or unclosed title gives an empty string.
TEST_P(PageTitleTest, TakesTheTextBetweenTheTitleTags) {
  EXPECT_EQ(PageTitle(GetParam().page), GetParam().expected) << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageTitleTest,
    ::testing::Values(
        PageCase{"gbk, no charset", "<html><head><TITLE> " + kChinese + "\r\nPage </TITLE></head>",
                 kChinese + "Page"},
        PageCase{"gb2312 declared",
                 "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
                 "<title>" +
                     kChinese + "</title>",
                 kChinese},
        PageCase{"utf-8 declared in a meta tag",
                 "<meta charset=\"UTF-8\"><title>\xE4\xB8\xAD\xE6\x96\x87 A</title>",
                 kChinese + " A"},
        PageCase{"utf-8 in the content type",
                 "<meta content=\"text/html; charset=utf-8\"><title>\xE4\xB8\xAD</title>",
                 "\xD6\xD0"},
        PageCase{"utf-8 byte-order mark", "\xEF\xBB\xBF<title>\xE6\x96\x87</title>", "\xCE\xC4"},
        PageCase{"utf-8 with a character GBK lacks",
                 "<meta charset=utf-8><title>a\xF0\x9F\x98\x80</title>", "a?"},
        PageCase{"big5 declared", "<meta charset=big5><title>\xA4\xA4</title>", "\xD6\xD0"},
        PageCase{"unknown charset: bytes kept",
                 "<meta charset=x-no-such-set><title>" + kChinese + "</title>", kChinese},
        PageCase{"letter case of the title kept", "<Title>My Page</Title>", "My Page"},
        PageCase{"trailing half character", "<title>ab\xD6</title>", "ab"},
        PageCase{"first title only", "<title>one</title><title>two</title>", "one"},
        PageCase{"no title", "<html><body>text</body></html>", ""},
        PageCase{"unclosed title", "<title>never ends", ""}),
    [](const ::testing::TestParamInfo<PageCase>& case_info) {
      // The case index is the test name, since the labels contain blanks and punctuation that test
      // names cannot hold.
      return std::to_string(case_info.index);
    });

TEST(IsRefreshPageTest, SmallPagesThatAskForARefresh) {
  const std::string refresh = "<META HTTP-EQUIV=\"Refresh\" content=\"0; url=b.htm\">";
  EXPECT_TRUE(IsRefreshPage(refresh));
  EXPECT_FALSE(IsRefreshPage("<meta http-equiv=\"content-type\">"));
  // The padding brings the page to exactly kRefreshPageLimit bytes, which is refused, while one
  // byte less is still a refresh page.
  const std::string padded = refresh + std::string(kRefreshPageLimit - refresh.size(), ' ');
  EXPECT_FALSE(IsRefreshPage(padded)) << "a page of 3072 bytes or more is a real page";
  EXPECT_TRUE(IsRefreshPage(padded.substr(0, kRefreshPageLimit - 1)));
}

}  // namespace
}  // namespace mz
