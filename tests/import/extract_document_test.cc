// Extracting entry documents: what gives "no file", and what a failure leaves behind.
#include "documents/extract_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "import/store_document.h"
#include "storage/block_codec.h"
#include "support/scripted_random.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::ScriptedRandom;
using testing::TempDir;
using testing::WriteFileBytes;

// Every store call in this file gets the same fixed import time, so stored items do not depend on
// the real clock.
const LocalTime kNow{2024, 3, 9, 8, 5, 7, 42};

class ExtractDocumentTest : public ::testing::Test {
 protected:
  ExtractDocumentTest() {
    // The stores write into temp_, and sources_ points the Store slots at the same two files, so
    // ExtractEntryDocument reads back exactly what StoreFile appended.
    stores_ = {temp_ / "content.tmp", temp_ / "link.tmp", temp_.path()};
    sources_.stores[static_cast<size_t>(Store::kContent)] = stores_.content_store;
    sources_.stores[static_cast<size_t>(Store::kLink)] = stores_.link_store;
  }

  // The name's file is written into temp_ and stored. A failure is only an EXPECT, so the test
  // goes on with whatever the record holds.
  EntryRecord Stored(const std::string& name, const std::string& bytes) {
    WriteFileBytes(temp_ / name, bytes);
    EntryRecord record;
    const Status status = StoreFile(temp_ / name, stores_, kNow, random_, &record);
    EXPECT_TRUE(status.ok()) << status.message();
    return record;
  }

  TempDir temp_;
  // A folder separate from temp_, so fs::is_empty and fs::exists see only what extraction wrote.
  TempDir out_;
  DocumentStores stores_;
  EntryDataSources sources_;
  ScriptedRandom random_{7};
};

// Five records that name no stored item: a default record, two with a content form other than
// stored, one of length zero and one at position zero. Stored positions count from 1, so zero
// means none. Each must give an ok result holding no path, and nothing may be written.
TEST_F(ExtractDocumentTest, EntriesWithoutAStoredDocumentGiveNoFile) {
  const EntryRecord stored = Stored("a.rtf", "text");
  EntryRecord outside_file = stored;
  outside_file.set_content_form(ContentForm::kOutsideFile);
  EntryRecord web_address = stored;
  web_address.set_content_form(ContentForm::kWebAddress);
  EntryRecord no_length = stored;
  no_length.set_content_length(0);
  EntryRecord no_pos = stored;
  no_pos.set_content_pos(0);
  for (const EntryRecord& record : {EntryRecord(), outside_file, web_address, no_length, no_pos}) {
    auto written = ExtractEntryDocument(record, sources_, out_ / "x.rtf");
    ASSERT_TRUE(written.ok()) << written.status().message();
    EXPECT_FALSE(written->has_value());
  }
  EXPECT_TRUE(fs::is_empty(out_.path()));
}

// Asking for rich text as a page is refused outright, and no target file is created. The picture
// below takes the same option and is written unchanged.
TEST_F(ExtractDocumentTest, RichTextIsOnlyWrittenAsStoredForNow) {
  const EntryRecord rich_text = Stored("a.rtf", "{\\rtf1 x}");
  EXPECT_FALSE(
      ExtractEntryDocument(rich_text, sources_, out_ / "a.rtf", RichTextOutput::kAsPage).ok());
  EXPECT_FALSE(fs::exists(out_ / "a.rtf"));
  // Other kinds do not depend on the choice.
  const EntryRecord picture = Stored("b.gif", "GIF89a");
  auto written = ExtractEntryDocument(picture, sources_, out_ / "b.gif", RichTextOutput::kAsPage);
  ASSERT_TRUE(written.ok() && written->has_value());
  EXPECT_EQ(ReadFileBytes(**written), "GIF89a");
}

TEST_F(ExtractDocumentTest, DamagedDocumentLeavesNoPartialFile) {
  // kChunkSize plus 100 bytes makes the item chunked, so the output is written in more than one
  // step.
  std::string bytes(kChunkSize + 100, 'a');
  const EntryRecord record = Stored("big.bmp", bytes);
  // Damage the last chunk: the first one has been written by the time it is read.
  {
    std::fstream store(stores_.content_store, std::ios::in | std::ios::out | std::ios::binary);
    // The item is the last thing in the store, so the final 20 bytes lie inside its last chunk.
    store.seekp(static_cast<std::streamoff>(fs::file_size(stores_.content_store) - 20));
    store.write("XXXXXXXXXXXXXXXXXXXX", 20);
  }
  auto written = ExtractEntryDocument(record, sources_, out_ / "big.bmp");
  EXPECT_FALSE(written.ok());
  // Extraction fails after the first chunk has already been written out, yet no file is left at
  // the target.
  EXPECT_FALSE(fs::exists(out_ / "big.bmp"));
}

// Removing the store after storing turns extraction into an error rather than an ok result without
// a file.
TEST_F(ExtractDocumentTest, MissingStoreIsAnError) {
  const EntryRecord record = Stored("a.gif", "GIF89a");
  fs::remove(stores_.content_store);
  EXPECT_FALSE(ExtractEntryDocument(record, sources_, out_ / "a.gif").ok());
}

}  // namespace
}  // namespace mz
