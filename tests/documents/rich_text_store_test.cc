/*
 * Checks SaveRichText and LoadRichText against real store files in a temporary directory. A
 * RichText is written as RTF into the content store and its link targets as a link list into the
 * link store, and the EntryRecord is updated with where each piece lies and how it is stored.
 * Reading back goes through ReadEntryPiece, ReadPlainTextCopy and LoadRichText, with an
 * EntryDataSources that maps each Store to the same files. The fixture's record starts
 * uncompressed, and the content store already holds one item.
 */
#include "documents/rich_text_store.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk.h"
#include "base/utf8.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

// Only the first six fields show in the record's modified string, which stops at whole seconds; 42
// is dropped.
const LocalTime kNow{2024, 3, 9, 8, 5, 7, 42};

// A document of `paragraphs` centred paragraphs of varied Chinese text (so that it
// does not compress to nothing), every other one bold.
rich::RichText Document(int paragraphs) {
  rich::RichText text;
  uint32_t seed = 1;
  for (int i = 0; i < paragraphs; ++i) {
    rich::Paragraph paragraph;
    paragraph.format.alignment = rich::Alignment::kCentre;
    paragraph.format.left_indent = 400;
    rich::Run run;
    for (int c = 0; c < 20; ++c) {
      // A fixed seed makes every run build the same text, and the shifted value modulo 0x4000
      // keeps each character between U+4E00 and U+8DFF.
      seed = seed * 1103515245 + 12345;
      AppendUtf8(0x4E00 + (seed >> 16) % 0x4000, &run.text);  // CJK, all in GBK
    }
    run.format.bold = i % 2 == 0;
    paragraph.runs.push_back(run);
    text.paragraphs.push_back(paragraph);
  }
  return text;
}

class RichTextStoreTest : public ::testing::Test {
 protected:
  RichTextStoreTest() {
    // The sources point at the same files the stores write, so reads find what the save appended.
    sources_.stores[static_cast<size_t>(Store::kContent)] = store_;
    sources_.stores[static_cast<size_t>(Store::kLink)] = stores_.link;
    record_.set_compression_state(CompressionState::kNoneCompressed);
    // Puts an item ahead of every saved one, so a saved item's position is never zero.
    DataStore(store_).AppendItem("something before");
  }

  testing::TempDir dir_;
  // Member order matters: dir_ must be built before the paths taken from it.
  std::filesystem::path store_ = dir_ / "content";
  RichTextStores stores_{store_, dir_ / "link"};
  EntryDataSources sources_;
  testing::ScriptedRandom random_{7};
  EntryRecord record_;
};

TEST_F(RichTextStoreTest, SmallDocumentIsStoredAsRtfWithoutCopy) {
  const rich::RichText text = Document(3);
  ASSERT_TRUE(SaveRichText(text, false, stores_, kNow, random_, &record_).ok());
  EXPECT_EQ(record_.content_location(), 1);
  EXPECT_EQ(record_.document_kind(), DocumentKind::kRichText);
  EXPECT_EQ(record_.rich_text_stamp(), 71);
  EXPECT_EQ(record_.link_pos(), 0);
  EXPECT_EQ(record_.plain_text_length(), 0u);
  // Saving turns the compression state from none to document-compressed; link_pos and
  // plain_text_length stay 0 as there are no links and no copy.
  EXPECT_EQ(record_.compression_state(), CompressionState::kDocumentCompressed);
  EXPECT_EQ(record_.modified(), "2024-03-09 08:05:07");
  Result<std::string> stored = ReadEntryPiece(record_, EntryPiece::kContent, sources_);
  ASSERT_TRUE(stored.ok()) << stored.status().message();
  EXPECT_EQ(rich::ReadRtf(*stored), text);
}

TEST_F(RichTextStoreTest, LargeDocumentGetsAPlainTextCopy) {
  const rich::RichText text = Document(4000);
  ASSERT_TRUE(SaveRichText(text, false, stores_, kNow, random_, &record_).ok());
  // 4000 paragraphs push the document past the size at which a plain-text copy is stored beside
  // it.
  ASSERT_GT(record_.plain_text_length(), 0u);
  Result<std::string> stored = ReadEntryPiece(record_, EntryPiece::kContent, sources_);
  ASSERT_TRUE(stored.ok()) << stored.status().message();
  EXPECT_EQ(rich::ReadRtf(*stored), text);
  // The document part alone is above the threshold; the copy and its word follow it.
  Result<std::string> copy = ReadPlainTextCopy(record_, sources_);
  ASSERT_TRUE(copy.ok()) << copy.status().message();
  EXPECT_EQ(*copy, PlainTextOfRichText(text));
}

TEST_F(RichTextStoreTest, PlainTextStorageMarksTheEntry) {
  const rich::RichText text = Document(4000);
  ASSERT_TRUE(SaveRichText(text, true, stores_, kNow, random_, &record_).ok());
  // With plain-text storage the content is the plain text itself, link_pos holds kLinkPosMark and
  // no separate copy is kept.
  EXPECT_EQ(record_.link_pos(), EntryRecord::kLinkPosMark);
  EXPECT_EQ(record_.plain_text_length(), 0u);
  EXPECT_EQ(*ReadEntryPiece(record_, EntryPiece::kContent, sources_), PlainTextOfRichText(text));
}

TEST_F(RichTextStoreTest, BlankDocumentStoresAnEmptyItem) {
  rich::RichText blank;
  blank.paragraphs.resize(2);
  blank.paragraphs[0].runs.push_back(rich::Run{" \t", {}, {}, {}});
  ASSERT_TRUE(SaveRichText(blank, false, stores_, kNow, random_, &record_).ok());
  // A whitespace-only document still appends an item, here an empty one after the fixture's.
  EXPECT_NE(record_.content_pos(), 0u);
  EXPECT_EQ(*ReadEntryPiece(record_, EntryPiece::kContent, sources_), "");
}

TEST_F(RichTextStoreTest, LinkEntriesAreLeftAlone) {
  // An entry whose content is an outside file is not touched: neither the record nor the store's
  // size changes.
  record_.set_content_form(ContentForm::kOutsideFile);
  const EntryRecord before = record_;
  const uint64_t size = *DataStore(store_).Size();
  ASSERT_TRUE(SaveRichText(Document(1), false, stores_, kNow, random_, &record_).ok());
  EXPECT_EQ(record_, before);
  EXPECT_EQ(*DataStore(store_).Size(), size);
}

TEST_F(RichTextStoreTest, FailedAppendLeavesTheRecord) {
  const EntryRecord before = record_;
  // The content path's directory does not exist, so the append fails and the record must stay as
  // it was.
  const RichTextStores missing{dir_ / "missing" / "content", stores_.link};
  EXPECT_FALSE(SaveRichText(Document(1), false, missing, kNow, random_, &record_).ok());
  EXPECT_EQ(record_, before);
}

// A document whose links: one to an entry id, one to its own text (a navigation word).
rich::RichText DocumentWithLinks() {
  rich::RichText text = Document(1);
  rich::Run entry_link{"第二章", {}, "{6F9619FF-8B86-D011-B42D-00C04FC964FF}", {}};
  entry_link.format.colour = rich::Colour{3, 3, 253};
  rich::Run navigation{"后一页", {}, "后一页", {}};
  navigation.format.colour = rich::Colour{3, 3, 253};
  text.paragraphs[0].runs.push_back(entry_link);
  text.paragraphs.push_back(rich::Paragraph{{}, {navigation}});
  return text;
}

TEST_F(RichTextStoreTest, LinkTargetsGoToTheLinkStoreAndComeBack) {
  const rich::RichText text = DocumentWithLinks();
  ASSERT_TRUE(SaveRichText(text, false, stores_, kNow, random_, &record_).ok());
  EXPECT_EQ(record_.link_location(), 1);
  ASSERT_GT(record_.link_pos(), 0);
  Result<std::string> links = ReadEntryPiece(record_, EntryPiece::kLink, sources_);
  ASSERT_TRUE(links.ok()) << links.status().message();
  // Only the entry link gets a record; 038 is the byte length of the braced id, 36 characters plus
  // two braces.
  EXPECT_EQ(*links, "??link!!" + *gbk::FromUtf8("第二章") +
                        "!@038{6F9619FF-8B86-D011-B42D-00C04FC964FF}!!end??");

  // The RTF alone would keep the targets too; without them the list must bring them back.
  Result<rich::RichText> loaded = LoadRichText(record_, sources_);
  ASSERT_TRUE(loaded.ok()) << loaded.status().message();
  EXPECT_EQ(*loaded, text);
}

TEST_F(RichTextStoreTest, NoLinkDataWithoutLinksOrWithPlainTextStorage) {
  ASSERT_TRUE(SaveRichText(Document(2), false, stores_, kNow, random_, &record_).ok());
  EXPECT_EQ(record_.link_pos(), 0);
  EXPECT_EQ(record_.link_length(), 0u);
  // Neither save writes link data, so the link store file is never created.
  ASSERT_TRUE(SaveRichText(DocumentWithLinks(), true, stores_, kNow, random_, &record_).ok());
  EXPECT_EQ(record_.link_pos(), EntryRecord::kLinkPosMark);
  EXPECT_EQ(record_.link_length(), 0u);
  EXPECT_FALSE(std::filesystem::exists(stores_.link));
}

TEST_F(RichTextStoreTest, ReturnsTheSizeOfTheDocumentAsWritten) {
  // The returned size equals that of the content item as read back.
  Result<uint64_t> small = SaveRichText(Document(1), false, stores_, kNow, random_, &record_);
  ASSERT_TRUE(small.ok());
  Result<std::string> stored = ReadEntryPiece(record_, EntryPiece::kContent, sources_);
  EXPECT_EQ(*small, stored->size());
}

}  // namespace
}  // namespace mz
