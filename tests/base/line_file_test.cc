// Line files: numbered lines with padding, deleting and finding by contained text.
#include "base/line_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Tests for line files: files of numbered lines, where index 0 is the first line, read and
// rewritten as whole files in the local encoding. Each test gets a fresh fixture whose path_ lies
// in its own TempDir. Replace and Delete pad the file with empty lines up to the index they are
// given, while Read past the end gives an empty string. Deleting the last remaining line removes
// the file. Matching by contained text ignores case on whole characters, and any refused call or
// undecodable file leaves the bytes on disk unchanged.
class LineFileTest : public ::testing::Test {
 protected:
  TempDir dir_;  // declared first: path_ is built from it
  const fs::path path_ = dir_ / "mzsinipz";
};

TEST_F(LineFileTest, AppendAddsLastLineAndCreatesFile) {
  // The first Append creates the missing file.
  ASSERT_TRUE(line_file::Append(path_, "first").ok());
  ASSERT_TRUE(line_file::Append(path_, "中文").ok());
  // Every line is ended with "\n", and the UTF-8 text is stored in the local encoding.
  EXPECT_EQ(ReadFileBytes(path_), "first\n\xD6\xD0\xCE\xC4\n");
}

TEST_F(LineFileTest, ReplacePadsWithEmptyLines) {
  WriteFileBytes(path_, "a\r\nb\r\nc\r\n");
  ASSERT_TRUE(line_file::Replace(path_, 7, "h").ok());
  EXPECT_EQ(ReadFileBytes(path_), "a\nb\nc\n\n\n\n\nh\n");
  ASSERT_TRUE(line_file::Replace(path_, 1, "B").ok());
  EXPECT_EQ(ReadFileBytes(path_), "a\nB\nc\n\n\n\n\nh\n");
}

TEST_F(LineFileTest, ReadBeyondEndIsEmptyAndLeavesFileUnchanged) {
  WriteFileBytes(path_, "a\r\nb\r\nc");
  // Index 7 is past the three lines, so the result is an empty string, not an error.
  EXPECT_EQ(*line_file::Read(path_, 7), "");
  EXPECT_EQ(*line_file::Read(path_, 1), "b");
  EXPECT_EQ(*line_file::Read(path_, 2), "c");
  // Reads never rewrite the file, so the CRLF endings remain.
  EXPECT_EQ(ReadFileBytes(path_), "a\r\nb\r\nc");
  EXPECT_EQ(*line_file::Read(dir_ / "missing", 0), "");
  // Reading a missing file does not create it.
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(LineFileTest, DeleteRemovesOneLineAfterPadding) {
  WriteFileBytes(path_, "a\nb\nc\n");
  ASSERT_TRUE(line_file::Delete(path_, 1).ok());
  EXPECT_EQ(ReadFileBytes(path_), "a\nc\n");
  ASSERT_TRUE(line_file::Delete(path_, 4).ok());  // pads to five lines, removes the fifth
  // Worked result: after the first delete there are two lines, a and c. Padding to index 4 gives
  // five lines, and removing the fifth leaves a, c and two empty lines.
  EXPECT_EQ(ReadFileBytes(path_), "a\nc\n\n\n");
}

TEST_F(LineFileTest, FileIsDeletedWhenNoLineIsLeft) {
  WriteFileBytes(path_, "only\n");
  // Removing the only line deletes the file instead of leaving it empty.
  ASSERT_TRUE(line_file::Delete(path_, 0).ok());
  EXPECT_FALSE(fs::exists(path_));
  ASSERT_TRUE(line_file::Delete(path_, 0).ok()) << "a missing file is an empty list";
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LineFileTest, DeleteContainingRemovesEveryMatchIgnoringCase) {
  WriteFileBytes(path_,
                 "D:\\\xCA\xE9\xBC\xAE\\ABC.mzs\n"      // D:\书籍\ABC.mzs
                 "\xC6\xE4\xCB\xFB\n"                   // 其他
                 "d:\\\xCA\xE9\xBC\xAE\\abc.MZS.bak\n"  // d:\书籍\abc.MZS.bak
                 "\xA3\xC1\xA3\xC2\xA3\xC3\n");         // full-width ＡＢＣ
  // Both path lines contain the needle once case is ignored, including the longer ".MZS.bak" line.
  // The full-width line survives because ASCII "Abc" does not match full-width letters.
  ASSERT_TRUE(line_file::DeleteContaining(path_, "书籍\\Abc").ok());
  EXPECT_EQ(ReadFileBytes(path_), "\xC6\xE4\xCB\xFB\n\xA3\xC1\xA3\xC2\xA3\xC3\n");
  ASSERT_TRUE(line_file::DeleteContaining(path_, "ａｂｃ").ok())
      << "case is mapped on characters, not only ASCII";
  EXPECT_EQ(ReadFileBytes(path_), "\xC6\xE4\xCB\xFB\n");
  ASSERT_TRUE(line_file::DeleteContaining(path_, "其").ok());
  // The last line goes, so the file is removed as well.
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(LineFileTest, FindContainingReturnsFirstMatchAndChangesNothing) {
  const std::string content = "one\r\nTwo Books\r\ntwo more\r\n";
  WriteFileBytes(path_, content);
  // The first matching line wins over "two more", and it comes back without its CR.
  EXPECT_EQ(*line_file::FindContaining(path_, "TWO"), "Two Books");
  EXPECT_EQ(*line_file::FindContaining(path_, "three"), "");
  // An empty needle gives an empty string, not the first line.
  EXPECT_EQ(*line_file::FindContaining(path_, ""), "");
  EXPECT_EQ(ReadFileBytes(path_), content);
}

TEST_F(LineFileTest, MatchingIsOnCharactersNotBytes) {
  // 丂 is 0x81 0x40 on disk: its second byte is '@' but the line holds no '@'.
  WriteFileBytes(path_, "\x81\x40\n");
  EXPECT_EQ(*line_file::FindContaining(path_, "@"), "");
  EXPECT_EQ(*line_file::FindContaining(path_, "丂"), "丂");
}

TEST_F(LineFileTest, RefusalsLeaveFileAsItWas) {
  WriteFileBytes(path_, "a\nb\n");
  // Each refusal covers a different rule: a newline in appended text, a CR in a replacement, a
  // negative index, an index above kMaxLine, and a negative read index.
  EXPECT_FALSE(line_file::Append(path_, "two\nlines").ok());
  EXPECT_FALSE(line_file::Replace(path_, 0, "carriage\rreturn").ok());
  EXPECT_FALSE(line_file::Replace(path_, -1, "x").ok());
  EXPECT_FALSE(line_file::Delete(path_, line_file::kMaxLine + 1).ok());
  EXPECT_FALSE(line_file::Read(path_, -1).ok());
  EXPECT_EQ(ReadFileBytes(path_), "a\nb\n");

  const std::string damaged = "a\n\x81";
  WriteFileBytes(path_, damaged);
  // The trailing lone 0x81 makes the file undecodable, so both the replace and the read fail
  // rather than rewrite or guess.
  EXPECT_FALSE(line_file::Replace(path_, 0, "x").ok());
  EXPECT_FALSE(line_file::Read(path_, 0).ok());
  EXPECT_EQ(ReadFileBytes(path_), damaged);
}

TEST_F(LineFileTest, ReadsWindowsCodePage936EuroSign) {
  // Windows wrote its files in code page 936, where 0x80 is the euro sign; GB18030 has no
  // such byte, yet the file must not read as damaged.
  WriteFileBytes(path_, "price \x80 5\r\n\xD6\xD0\xCE\xC4\r\n");
  // ReadLocalLines decodes the whole file into UTF-8 lines with the CRLF endings removed.
  Result<std::vector<std::string>> lines = ReadLocalLines(path_);
  ASSERT_TRUE(lines.ok()) << lines.status().message();
  EXPECT_EQ(*lines, (std::vector<std::string>{"price € 5", "中文"}));
  Status appended = line_file::Append(path_, "more");
  ASSERT_TRUE(appended.ok()) << appended.message();
  lines = ReadLocalLines(path_);
  ASSERT_TRUE(lines.ok()) << lines.status().message();
  // The re-read shows the euro line survived the rewrite that Append made.
  EXPECT_EQ(*lines, (std::vector<std::string>{"price € 5", "中文", "more"}));
}

}  // namespace
}  // namespace mz
