// Attachments on records and files: the head, storing and extracting, the damaged-table
// rule, the import limits and the names that may become files.
#include "documents/attachments.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/coding.h"
#include "base/gbk.h"
#include "storage/data_store.h"
#include "support/bytes.h"
#include "support/gbk_text.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::Noise;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

constexpr uint64_t kMiB = 1024 * 1024;

// Gives each test its own temporary folder with an empty attachment store, fj.tmp, registered in
// sources_ so that extraction and table loading read the very file Store() writes to.
class AttachmentsTest : public ::testing::Test {
 protected:
  AttachmentsTest() {
    store_ = temp_ / "fj.tmp";
    WriteFileBytes(store_, "");
    // Lookup of a name before :: sees only types and namespaces, so Store here is the type and not
    // the member function below; only the attachment slot of sources_ is filled.
    sources_.stores[static_cast<size_t>(Store::kAttachment)] = store_;
  }

  // Writes the bytes to a fresh numbered input file and stores it under the GBK form of the UTF-8
  // name; EXPECT_TRUE is used because gtest's ASSERT macros need a void function.
  AttachmentRecord Store(const std::string& name_utf8, const std::string& bytes) {
    const fs::path file = temp_ / ("in-" + std::to_string(count_++));
    WriteFileBytes(file, bytes);
    Result<StoredAttachment> stored =
        StoreAttachmentFile(file, Gbk(name_utf8), store_, SystemRandom());
    EXPECT_TRUE(stored.ok()) << stored.status().message();
    return stored->record;
  }

  TempDir temp_;
  fs::path store_;
  EntryDataSources sources_;
  int count_ = 0;
};

// Bytes 0 to 3 hold the fixed mark, 4 to 7 the head's own position and 8 to 11 the stored length,
// both read with DecodeFixed32; bytes 12 to 14 hold filler.
TEST(AttachmentHeadTest, CarriesMarkPositionLengthAndFiller) {
  const std::string head = EncodeAttachmentHead(0x01020304, 0x0A0B0C0D);
  ASSERT_EQ(head.size(), kAttachmentHeadSize);
  EXPECT_EQ(head.substr(0, 4), std::string("\xFF\x00\xFF\x01", 4));
  const auto* bytes = reinterpret_cast<const uint8_t*>(head.data());
  EXPECT_EQ(DecodeFixed32(bytes + 4), 0x01020304u);
  EXPECT_EQ(DecodeFixed32(bytes + 8), 0x0A0B0C0Du);
  // 2*13*13 = 338, + 2*14*14 = 730, + 2*15*15 = 1180.
  EXPECT_EQ(bytes[12], 338 % 256);
  // Each filler byte keeps only the low byte of a running total: 338 gives 82, 730 gives 218 and
  // 1180 gives 156.
  EXPECT_EQ(bytes[13], 730 % 256);
  EXPECT_EQ(bytes[14], 1180 % 256);
  EXPECT_TRUE(IsAttachmentHead(head));
  // As these cases show, the bytes after the first two may be anything; a wrong second byte, an
  // all-zero head or a 29-byte prefix of a real head are refused.
  EXPECT_TRUE(IsAttachmentHead(std::string("\xFF\x00", 2) + std::string(28, 'x')));
  EXPECT_FALSE(IsAttachmentHead(std::string("\xFF\x01", 2) + std::string(28, '\0')));
  EXPECT_FALSE(IsAttachmentHead(std::string(30, '\0')));
  EXPECT_FALSE(IsAttachmentHead(head.substr(0, 29)));
}

TEST(AttachmentNameTest, DisplayNameIsTheStoredNameLowerCased) {
  EXPECT_EQ(AttachmentDisplayName("Report.PDF"), "report.pdf");
  // A name shortened when it was stored is shown as stored, not shortened once more.
  const std::string shortened = ShortenAttachmentName(std::string(66, 'A') + ".Doc").name;
  // Here 66 + 4 = 70 bytes went in and 52 + 7 = 59 came out; showing it only changes the letter
  // case.
  EXPECT_EQ(AttachmentDisplayName(shortened), std::string(52, 'a') + "~70.doc");
  // A Chinese name keeps its characters (no byte-wise case change of trail bytes).
  EXPECT_EQ(AttachmentDisplayName(Gbk("附件ABC.txt")), Gbk("附件abc.txt"));
}

TEST_F(AttachmentsTest, StoredFileComesBackByteForByte) {
  // Over 2 MiB: stored as chunks.
  const std::string big = Noise(2 * kMiB + 12345, 1);
  const AttachmentRecord first = Store("大文件.bin", big);
  const AttachmentRecord second = Store("b.txt", "small");
  EXPECT_EQ(first.head_pos(), 0u);
  // Each attachment takes a head of kAttachmentHeadSize bytes followed by its stored_length()
  // bytes, so the second head starts right after the first attachment's data.
  EXPECT_EQ(second.head_pos(), kAttachmentHeadSize + first.stored_length());
  EXPECT_EQ(first.location(), kInStore);
  EXPECT_EQ(first.size_kib(), AttachmentSizeKib(big.size()));
  EXPECT_EQ(first.name(), Gbk("大文件.bin"));
  // The head in the store names its own position and the stored length.
  const std::string stored = ReadFileBytes(store_);
  const std::string head = stored.substr(second.head_pos(), kAttachmentHeadSize);
  EXPECT_EQ(head, EncodeAttachmentHead(second.head_pos(), second.stored_length()));

  ASSERT_TRUE(ExtractAttachment(first, sources_, temp_ / "out1").ok());
  ASSERT_TRUE(ExtractAttachment(second, sources_, temp_ / "out2").ok());
  EXPECT_EQ(ReadFileBytes(temp_ / "out1"), big);
  EXPECT_EQ(ReadFileBytes(temp_ / "out2"), "small");
}

TEST_F(AttachmentsTest, LongNameIsShortenedWithANotice) {
  Result<StoredAttachment> stored = [&] {
    WriteFileBytes(temp_ / "x", "data");
    return StoreAttachmentFile(temp_ / "x", std::string(66, 'n') + ".txt", store_, SystemRandom());
  }();
  ASSERT_TRUE(stored.ok());
  EXPECT_EQ(stored->record.name(), std::string(52, 'n') + "~70.txt");
  ASSERT_TRUE(stored->notice.has_value());
  EXPECT_NE(stored->notice->find("文件名太长"), std::string::npos);
}

TEST_F(AttachmentsTest, DamagedHeadOrLengthWritesNothing) {
  const AttachmentRecord good = Store("a.txt", "hello");
  struct Case {
    const char* what;
    AttachmentRecord record;
  };
  // At position 1 the store holds the mark shifted by one byte, 0x00 0xFF and so on, which is no
  // head.
  AttachmentRecord bad_head = good;
  bad_head.set_head_pos(1);
  AttachmentRecord too_long = good;
  too_long.set_stored_length(good.stored_length() + 1000);
  AttachmentRecord past_end = good;
  past_end.set_head_pos(1u << 30);
  for (const Case& c : {Case{"head", bad_head}, Case{"length", too_long}, Case{"end", past_end}}) {
    const fs::path target = temp_ / c.what;
    const Status status = ExtractAttachment(c.record, sources_, target);
    EXPECT_TRUE(status.IsDamaged()) << c.what;
    EXPECT_EQ(status.message(), kAttachmentDamagedMessage) << c.what;
    EXPECT_FALSE(fs::exists(target)) << c.what;
  }
}

TEST_F(AttachmentsTest, TableRoundTripsThroughTheStore) {
  std::vector<AttachmentRecord> records = {Store("a.txt", "one"), Store("b.txt", "two")};
  EntryRecord entry;
  // Writing puts the table into the store and records its count and location on the entry; loading
  // reads it back through sources_.
  ASSERT_TRUE(WriteAttachmentTable(records, store_, &entry).ok());
  EXPECT_EQ(entry.attachment_count(), 2u);
  EXPECT_EQ(entry.attachment_location(), kInStore);
  Result<AttachmentTable> table = LoadAttachmentTable(entry, sources_);
  ASSERT_TRUE(table.ok());
  EXPECT_FALSE(table->damaged);
  EXPECT_EQ(table->records, records);

  ASSERT_TRUE(WriteAttachmentTable({}, store_, &entry).ok());
  EXPECT_EQ(entry.attachment_count(), 0u);
  EXPECT_TRUE(LoadAttachmentTable(entry, sources_)->records.empty());
}

TEST_F(AttachmentsTest, UnsoundRecordMarksTheWholeTableDamaged) {
  struct Case {
    const char* what;
    void (*spoil)(AttachmentRecord&);
  };
  const Case cases[] = {
      {"empty name", [](AttachmentRecord& r) { r.set_name(""); }},
      {"size 0", [](AttachmentRecord& r) { r.set_size_kib(0); }},
      {"size above the limit",
       [](AttachmentRecord& r) { r.set_size_kib(kMaxAttachmentSizeKib + 1); }},
      {"display name too long", [](AttachmentRecord& r) { r.set_name(std::string(61, 'a')); }},
  };
  for (const Case& c : cases) {
    std::vector<AttachmentRecord> records = {Store("a.txt", "one"), Store("b.txt", "two")};
    // One spoiled record out of two is enough: the loaded table is marked damaged and keeps none
    // of its records, not even the sound first one.
    c.spoil(records[1]);
    EntryRecord entry;
    ASSERT_TRUE(WriteAttachmentTable(records, store_, &entry).ok());
    Result<AttachmentTable> table = LoadAttachmentTable(entry, sources_);
    ASSERT_TRUE(table.ok()) << c.what;
    EXPECT_TRUE(table->damaged) << c.what;
    EXPECT_TRUE(table->records.empty()) << c.what;
  }
  // The largest size that is still sound.
  AttachmentRecord edge = Store("a.txt", "one");
  // These bound the checks from the sound side: exactly kMaxAttachmentSizeKib and a 60-byte name
  // pass, one KiB more or a 61-byte name do not.
  edge.set_size_kib(kMaxAttachmentSizeKib);
  edge.set_name(std::string(60, 'a'));
  EXPECT_TRUE(edge.IsSound());
}

TEST_F(AttachmentsTest, TableBeyondTheStoreIsDamaged) {
  EntryRecord entry;
  // No attachment was stored here, so fj.tmp has 0 bytes and this piece cannot lie inside it;
  // loading still succeeds and reports damage rather than an error status.
  entry.set_piece(EntryPiece::kAttachments, PiecePlace{1000, 3, kInStore});
  Result<AttachmentTable> table = LoadAttachmentTable(entry, sources_);
  ASSERT_TRUE(table.ok());
  EXPECT_TRUE(table->damaged);
}

// Single files of 6 MiB are skipped in an ordinary book and of 50 MiB in big-file mode; the count
// and total limits are 30 and 7 MiB or 100 and 300 MiB, as the messages below state.
TEST(AttachmentImportPlanTest, FollowsTheLimitsOfTheBook) {
  const AttachmentLimits& ordinary = AttachmentLimitsFor(false);
  const AttachmentLimits& big = AttachmentLimitsFor(true);
  using S = ImportStep;
  struct Case {
    const char* what;
    const AttachmentLimits* limits;
    uint32_t existing_count;
    uint64_t existing_total;
    std::vector<uint64_t> sizes;
    std::vector<ImportStep> steps;
    bool stopped;
  };
  // Traced from the cases, the import stops at a file once more files are held than the count
  // limit and that file would take the total past the size limit. With 31 held and 7 MiB - 10, the
  // 5-byte file ends at 7 MiB - 5 and is stored, and the 10-byte one would reach 7 MiB + 5 and
  // stops it. Steps end at the stop; a high count or a large total alone does not stop it here.
  const Case cases[] = {
      {"three of 3 MiB pass the total: the count is not exceeded",
       &ordinary,
       0,
       0,
       {3 * kMiB, 3 * kMiB, 3 * kMiB},
       {S::kStore, S::kStore, S::kStore},
       false},
      {"6 MiB is too large in an ordinary book",
       &ordinary,
       0,
       0,
       {6 * kMiB, 6 * kMiB - 1},
       {S::kSkipTooLarge, S::kStore},
       false},
      {"6 MiB is fine in big-file mode", &big, 0, 0, {6 * kMiB}, {S::kStore}, false},
      {"50 MiB is too large in big-file mode", &big, 0, 0, {50 * kMiB}, {S::kSkipTooLarge}, false},
      {"empty files are left out", &ordinary, 0, 0, {0, 1}, {S::kSkipEmpty, S::kStore}, false},
      {"31 held and 7 MiB reached: stop",
       &ordinary,
       31,
       7 * kMiB - 10,
       {5, 10, 20},
       {S::kStore},
       true},
      {"30 held is not more than 30", &ordinary, 30, 7 * kMiB, {1, 1}, {S::kStore}, true},
      {"many small ones under 7 MiB", &ordinary, 40, 100, {1, 1}, {S::kStore, S::kStore}, false},
      {"101 held and 300 MiB reached in big-file mode", &big, 101, 300 * kMiB, {1}, {}, true},
      {"100 held in big-file mode", &big, 100, 300 * kMiB, {1, 1}, {S::kStore}, true},
  };
  for (const Case& c : cases) {
    const ImportPlan plan =
        PlanAttachmentImport(*c.limits, c.existing_count, c.existing_total, c.sizes);
    EXPECT_EQ(plan.steps, c.steps) << c.what;
    EXPECT_EQ(plan.stopped_at_limit, c.stopped) << c.what;
  }
  EXPECT_EQ(ordinary.message, "每个目录最多只能有30个附件或总共小于7M的附件!");
  EXPECT_EQ(big.message, "每个目录最多只能有100个附件或总共小于300M的附件!");
  EXPECT_EQ(TooLargeAttachmentsMessage(2, ordinary), "有2个是大于6M的文件不能导入!");
  EXPECT_EQ(TooLargeAttachmentsMessage(1, big), "有1个是大于50M的文件不能导入!");
}

TEST(AttachmentTargetTest, OnlyPlainFileNamesInsideTheFolder) {
  TempDir temp;
  // Refused: parent steps, absolute and drive paths, either slash, the empty name and reserved
  // device names in any letter case, with or without an extension.
  const char* refused[] = {"../x", "/abs",    "..\\x", "C:\\x",    "",   "sub/x",    "a\\b",
                           "CON",  "nul.txt", "com1",  "LPT9.doc", "..", "x/../../y"};
  for (const char* name : refused) {
    Result<fs::path> target = AttachmentTarget(temp.path(), name);
    EXPECT_FALSE(target.ok()) << name;
    if (!target.ok()) {
      EXPECT_TRUE(target.status().IsRefused()) << name;
      EXPECT_NE(target.status().message().find("不安全"), std::string::npos) << name;
    }
  }
  // Names that only begin with a device name, or use device numbers 0 or 10, are plain names and
  // land directly in the folder.
  const std::string accepted[] = {"a.txt", Gbk("中文附件.doc"), "console.txt", "com10", "lpt0"};
  for (const std::string& name : accepted) {
    Result<fs::path> target = AttachmentTarget(temp.path(), name);
    ASSERT_TRUE(target.ok()) << name;
    EXPECT_EQ(target->parent_path(), temp.path()) << name;
  }
  // A name that is no GBK cannot be turned into a file name.
  EXPECT_FALSE(AttachmentTarget(temp.path(), "\x81").ok());
}

TEST(AttachmentKindTest, ExtensionInLowerCase) {
  EXPECT_EQ(AttachmentKind("a.PDF"), "pdf");
  EXPECT_EQ(AttachmentKind("archive.tar.gz"), "gz");
  // Only the part after the last dot counts; a name with no dot or with nothing after it gets 文件
  // instead.
  EXPECT_EQ(AttachmentKind("README"), "文件");
  EXPECT_EQ(AttachmentKind("dot."), "文件");
}

TEST(AttachmentSizeTest, KibAsRecordsKeepIt) {
  EXPECT_EQ(AttachmentSizeKib(1), 1u);
  EXPECT_EQ(AttachmentSizeKib(511), 1u);
  EXPECT_EQ(AttachmentSizeKib(1023), 1u);
  EXPECT_EQ(AttachmentSizeKib(1024), 2u);
  // The value is the whole KiB count plus one, not a rounded-up count: 1024 gives 2, and 10 * 1024
  // - 600 = 9640 bytes is 9 whole KiB, so 10.
  EXPECT_EQ(AttachmentSizeKib(10 * 1024 - 600), 10u);
}

}  // namespace
}  // namespace mz
