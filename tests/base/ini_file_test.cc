// Ini files: reading with defaults, and writing that keeps everything else in place.
#include "base/ini_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Tests for reading and writing ini files by section and key. Reads fall back to the caller's
// default when the file, section or key is missing, when a value is unreadable, or when the whole
// file cannot be decoded. Writes rewrite the whole file: matched keys keep their spelling in the
// file, other lines stay where they were, and new keys or sections are appended. Text is stored in
// GB18030, and the reader also accepts code page 936 bytes. IniIndex answers lookups from lines
// already split, and the last test holds it to the per-key reader's answers.
TEST(IniFileTest, MissingFileOrKeyGivesDefault) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  // There is no file yet, so both the string read and the integer read return their defaults.
  EXPECT_EQ(IniReadString(path, "file", "openmzsfile", "none"), "none");
  EXPECT_EQ(IniReadInteger(path, "saopfile", "saopnum", 7), 7);
  WriteFileBytes(path, "[file]\nopenmzsfile=x\n");
  // Once the file exists, a missing key and a missing section both still give the default.
  EXPECT_EQ(IniReadString(path, "file", "exefile", "none"), "none");
  EXPECT_EQ(IniReadString(path, "other", "openmzsfile", "none"), "none");
  EXPECT_EQ(IniReadString(path, "file", "openmzsfile", "none"), "x");
}

TEST(IniFileTest, WriteKeepsCommentsBlankLinesAndOtherSections) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  WriteFileBytes(path,
                 "; remembered paths\r\n"
                 "[file]\r\n"
                 "openmzsfile = /books/a.mzs\r\n"
                 "\r\n"
                 "; the history ring\r\n"
                 "[saopfile]\r\n"
                 "SaopNum=3\r\n"
                 "3=/books/c.mzs");
  // "FILE" matches "[file]" ignoring case. The new key goes right after that section's last key,
  // ahead of the blank line and comment that lead into the next section.
  ASSERT_TRUE(IniWriteString(path, "FILE", "savemzsfile", "/books/b.mzs").ok());
  // "saopnum" updates the existing "SaopNum" line, and the line keeps the key's spelling from the
  // file.
  ASSERT_TRUE(IniWriteString(path, "saopfile", "saopnum", "4").ok());
  // A section that is not in the file is appended at the end together with its key.
  ASSERT_TRUE(IniWriteString(path, "form7", "top", "10").ok());
  // The rewrite turns CRLF into LF, adds a newline to the last line, which had none, and keeps the
  // spaces around "=" on untouched lines.
  EXPECT_EQ(ReadFileBytes(path),
            "; remembered paths\n"
            "[file]\n"
            "openmzsfile = /books/a.mzs\n"
            "savemzsfile=/books/b.mzs\n"
            "\n"
            "; the history ring\n"
            "[saopfile]\n"
            "SaopNum=4\n"
            "3=/books/c.mzs\n"
            "[form7]\n"
            "top=10\n");
}

TEST(IniFileTest, NamesMatchIgnoringAsciiCaseAndFirstOccurrenceCounts) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  WriteFileBytes(path,
                 "key=before any section\n"
                 "[Wspic]\nStartPic=first\nstartpic=second\n"
                 "[wspic]\nstartpic=third\nendpic=other\n");
  // Of the duplicate keys in the first [Wspic], the first one wins.
  EXPECT_EQ(IniReadString(path, "wspic", "STARTPIC", ""), "first");
  EXPECT_EQ(IniReadString(path, "wspic", "endpic", "none"), "none")
      << "only the first section of a name counts";
  // An empty section name does not reach keys that come before the first section header.
  EXPECT_EQ(IniReadString(path, "", "key", "none"), "none");
}

TEST(IniFileTest, ChineseTextIsStoredInGb18030AndReadBack) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  ASSERT_TRUE(IniWriteString(path, "书籍", "路径", "中文𠀀").ok());
  // 书籍 = CA E9 BC AE, 路径 = C2 B7 BE B6, 中文 = D6 D0 CE C4, U+20000 = 95 32 82 36.
  EXPECT_EQ(ReadFileBytes(path),
            "[\xCA\xE9\xBC\xAE]\n\xC2\xB7\xBE\xB6=\xD6\xD0\xCE\xC4\x95\x32\x82\x36\n");
  EXPECT_EQ(IniReadString(path, "书籍", "路径", ""), "中文𠀀");
}

TEST(IniFileTest, WriteCreatesMissingFolder) {
  TempDir dir;
  const fs::path path = dir / "MZebookset" / "sub" / "mzsinipz.ini";
  // Two missing folder levels are created by the write itself.
  ASSERT_TRUE(IniWriteString(path, "file", "exefile", "/a/b.exe").ok());
  EXPECT_EQ(IniReadString(path, "file", "exefile", ""), "/a/b.exe");
}

TEST(IniFileTest, IntegerReadAcceptsOnlyWholeDecimalNumbers) {
  struct Case {
    const char* text;
    int expected;
  };
  // "2147483648" is INT_MAX + 1, so it overflows and gives the default -1, as every refused text
  // does. Surrounding spaces and one leading sign are accepted.
  const Case cases[] = {
      {"42", 42},
      {"-7", -7},
      {" 15 ", 15},
      {"+3", 3},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", -1},
      {"abc", -1},
      {"12abc", -1},
      {"", -1},
      {"0x10", -1},
      {"1.5", -1},
      {"+-2", -1},
      {"- 2", -1},
  };
  TempDir dir;
  const fs::path path = dir / "a.ini";
  for (const Case& c : cases) {
    // The file is rewritten for each case, so no case sees another case's value.
    WriteFileBytes(path, std::string("[pgb]\nboookstart=") + c.text + "\n");
    EXPECT_EQ(IniReadInteger(path, "pgb", "boookstart", -1), c.expected) << "'" << c.text << "'";
  }
}

TEST(IniFileTest, RefusesWhatWouldNotReadBackAndLeavesFile) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  WriteFileBytes(path, "[a]\nk=v\n");
  // The refused values cannot survive a write and read back unchanged: a newline in a value, "="
  // in a key, an empty key and "]" in a section name.
  EXPECT_FALSE(IniWriteString(path, "a", "k", "two\nlines").ok());
  EXPECT_FALSE(IniWriteString(path, "a", "k=1", "v").ok());
  EXPECT_FALSE(IniWriteString(path, "a", "", "v").ok());
  EXPECT_FALSE(IniWriteString(path, "a]", "k", "v").ok());
  // None of the four refused writes touched the file.
  EXPECT_EQ(ReadFileBytes(path), "[a]\nk=v\n");
}

TEST(IniFileTest, UndecodableFileIsLeftAloneAndReadsAsDefault) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  const std::string damaged = "[a]\nk=v\x81\n";  // a lead byte without its partner
  WriteFileBytes(path, damaged);
  // A single undecodable byte makes the whole file unreadable, so even the intact key k reads as
  // the default.
  EXPECT_EQ(IniReadString(path, "a", "k", "none"), "none");
  // The write is refused rather than replacing a file it could not decode.
  EXPECT_FALSE(IniWriteString(path, "a", "k", "w").ok());
  EXPECT_EQ(ReadFileBytes(path), damaged);
}

TEST(IniFileTest, LanguageFileInWindowsCodePage936IsRead) {
  TempDir dir;
  const fs::path path = dir / "slanguage.ini";
  // 0x80 is the euro sign only in code page 936, and the CRLF endings must not end up in the
  // values.
  WriteFileBytes(path, "[USERTS]\r\nmstsarr1=\xD6\xD0\xCE\xC4\r\nmstsarr2=5 \x80\r\n");
  EXPECT_EQ(IniReadString(path, "USERTS", "mstsarr1", "none"), "中文");
  EXPECT_EQ(IniReadString(path, "USERTS", "mstsarr2", "none"), "5 €");
}

// The one-pass index answers exactly as the per-key reader does.
TEST(IniFileTest, IndexAgreesWithTheKeyReader) {
  TempDir dir;
  const fs::path path = dir / "a.ini";
  // The text covers a key before any section, duplicate keys, an indented comment line holding
  // "=", a section header with a trailing space, extra spaces and a second "=" in a line, a
  // repeated section name, an empty section and an empty value.
  const std::string text =
      "orphan=1\n[One]\nKey=first\nkey=second\n ; note=no\n[two] \n a = b = c \n"
      "[ONE]\nlate=never\n[empty]\n[three]\nvalue=\n";
  WriteFileBytes(path, text);
  std::vector<std::string> lines;
  // The text ends with '\n', so every find succeeds, and the loop stops with no empty line after
  // the last one.
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const IniIndex index(lines);
  const std::pair<const char*, const char*> queries[] = {
      {"one", "key"}, {"ONE", "KEY"}, {"one", "late"}, {"two", "a"},     {"Two", "A "},
      {"", "orphan"}, {"one", "note"}, {"three", "value"}, {"empty", "x"}, {"four", "x"},
  };
  for (const auto& [section, key] : queries) {
    // The expected value is whatever the per-key reader returns, with "<missing>" for an absent
    // key. The index therefore has to match it on every edge case, whatever that reader's rules
    // are.
    const std::string expected = IniReadString(path, section, key, "<missing>");
    EXPECT_EQ(index.Find(section, key).value_or("<missing>"), expected) << section << "/" << key;
  }
}

}  // namespace
}  // namespace mz
