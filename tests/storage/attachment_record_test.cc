// The attachment record and its long-name rule.
#include "storage/attachment_record.h"

#include <gtest/gtest.h>

#include <string>

#include "base/gbk.h"
#include "field_check.h"
#include "support/gbk_text.h"

namespace mz {
namespace {

using testing::CheckField;
using testing::FieldCase;
using testing::Gbk;
using testing::ShortStringBytes;

// "中" in GBK.
constexpr std::string_view kMiddle = "\xD6\xD0";

// Joins the piece the given number of times; used to build names of double-byte characters.
std::string Repeat(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) {
    text += piece;
  }
  return text;
}

TEST(AttachmentRecordTest, EachAccessorWritesOnlyItsField) {
  using R = AttachmentRecord;
  // Integers sit little-endian at offsets 0, 4 and 8, so 0x11223344 is stored as 44 33 22 11. The
  // location byte is at 32, and the name starts at 33 in the form ShortStringBytes gives for size
  // 65.
  const FieldCase<R> cases[] = {
      {"head pos",
       0,
       {0x44, 0x33, 0x22, 0x11},
       [](R& r) { r.set_head_pos(0x11223344); },
       [](const R& r) { return r.head_pos() == 0x11223344u; }},
      {"stored length",
       4,
       {0x08, 0x07, 0x06, 0x05},
       [](R& r) { r.set_stored_length(0x05060708); },
       [](const R& r) { return r.stored_length() == 0x05060708u; }},
      {"size in KiB",
       8,
       {0x0C, 0x0B, 0x0A, 0x09},
       [](R& r) { r.set_size_kib(0x090A0B0C); },
       [](const R& r) { return r.size_kib() == 0x090A0B0Cu; }},
      {"location",
       32,
       {1},
       [](R& r) { r.set_location(1); },
       [](const R& r) { return r.location() == 1; }},
      {"name", 33, ShortStringBytes("report.pdf", 65), [](R& r) { r.set_name("report.pdf"); },
       [](const R& r) { return r.name() == "report.pdf"; }},
  };
  for (const FieldCase<R>& field_case : cases) {
    CheckField(field_case);
  }
}

TEST(AttachmentRecordTest, NameOfFiftySixBytesIsKept) {
  // 56 bytes is the longest name kept unchanged, and it comes with no notice.
  const std::string name = std::string(52, 'a') + ".txt";
  ASSERT_EQ(name.size(), 56u);
  const AttachmentName result = ShortenAttachmentName(name);
  EXPECT_EQ(result.name, name);
  EXPECT_FALSE(result.notice.has_value());
}

TEST(AttachmentRecordTest, LongNameIsCutToFiftyTwoBytesWithLengthAndExtension) {
  const std::string name = std::string(53, 'b') + ".txt";  // 57 bytes
  const AttachmentName result = ShortenAttachmentName(name);
  // The 57-byte name keeps its first 52 bytes, then ~ and the original length 57, then the
  // extension.
  EXPECT_EQ(result.name, std::string(52, 'b') + "~57.txt");
  EXPECT_TRUE(result.notice.has_value());
}

TEST(AttachmentRecordTest, LongNameCutDoesNotSplitADoubleByteCharacter) {
  // "x" then thirty double-byte characters: the character at bytes 51..52 straddles
  // the cut at 52, so only 51 bytes are kept.
  const std::string name = "x" + Repeat(kMiddle, 30) + ".doc";
  ASSERT_EQ(name.size(), 65u);
  const AttachmentName result = ShortenAttachmentName(name);
  // One byte plus 25 two-byte characters is 51 bytes; the length appended is that of the full
  // name, 65.
  EXPECT_EQ(result.name, "x" + Repeat(kMiddle, 25) + "~65.doc");
  // Dropping a dangling lead byte changes nothing, so the cut ends on a whole character.
  EXPECT_EQ(gbk::DropDanglingLeadByte(result.name), result.name);
}

TEST(AttachmentRecordTest, LongNameWithoutExtensionGetsOnlyTheLength) {
  const std::string name(60, 'c');
  // Without an extension, the length mark ends the name.
  EXPECT_EQ(ShortenAttachmentName(name).name, std::string(52, 'c') + "~60");
}

TEST(AttachmentRecordTest, NoticeNamesTheFileAndTheLimit) {
  const std::string name = Repeat(kMiddle, 29) + ".pdf";
  const AttachmentName result = ShortenAttachmentName(name);
  ASSERT_TRUE(result.notice.has_value());
  // The notice holds a label, the full original name, a line break and a fixed message about the
  // 56-byte limit.
  EXPECT_EQ(*result.notice,
            Gbk("附件：") + name + "\n" + Gbk("文件名太长，只能取前56个字节，即28个汉字！"));
}

TEST(AttachmentRecordTest, SetFileNameStoresTheShortNameAndReturnsTheNotice) {
  const std::string name = std::string(70, 'd') + ".jpg";
  AttachmentRecord record;
  // SetFileName stores the shortened form of the 74-byte name and passes back the notice; a short
  // name then replaces it with no notice.
  const std::optional<std::string> notice = record.SetFileName(name);
  EXPECT_EQ(record.name(), std::string(52, 'd') + "~74.jpg");
  EXPECT_TRUE(notice.has_value());

  EXPECT_FALSE(record.SetFileName("short.jpg").has_value());
  EXPECT_EQ(record.name(), "short.jpg");
}

TEST(AttachmentRecordTest, RecordBytesAreCarriedUnchanged) {
  std::array<uint8_t, kAttachmentRecordSize> stored;
  for (size_t i = 0; i < stored.size(); ++i) {
    // A descending pattern, so any byte moved or changed would show in the comparison.
    stored[i] = static_cast<uint8_t>(255 - i);
  }
  const AttachmentRecord record = AttachmentRecord::FromBytes(stored);
  EXPECT_TRUE(std::equal(stored.begin(), stored.end(), record.bytes().begin()));
}

}  // namespace
}  // namespace mz
