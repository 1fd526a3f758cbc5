#include "publish/export_names.h"

#include <gtest/gtest.h>

#include <string>

namespace mz {
namespace {

TEST(CleanCaption, RemovesWhatNoFileNameOrTreeScriptMayHold) {
  const struct {
    std::string caption;
    std::string clean;
  } cases[] = {
      {"  第一章\r\n 开始 ", "第一章 开始"},
      {"a/b\\c:d*e?f\"g'h<i>j|k", "abcdefghijk"},
      {"<!--注释-->", "!--注释"},
      {"a-->b->c", "ab-c"},
      {"\r\n", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CleanCaption(c.caption), c.clean) << c.caption;
  }
}

TEST(ExportName, CrossesAngleBracketsAndReplacesSeparators) {
  EXPECT_EQ(ExportName("a<b>c"), "a]b[c");
  EXPECT_EQ(ExportName("x*y/z\\w:v?u|t"), "xXyIzIw-vuIt");
  EXPECT_EQ(ExportName("中文"), "中文");
}

TEST(SafeFileName, NeverGivesASeparatorAHiddenNameOrMoreThanTheFileSystemTakes) {
  // The slashes and the leading dots go, so a path that climbs folders collapses into one plain
  // name.
  EXPECT_EQ(SafeFileName("../../etc/passwd", ".txt", "7"), "etcpasswd.txt");
  EXPECT_EQ(SafeFileName("..", "", "7"), "7");
  EXPECT_EQ(SafeFileName(" .hidden", ".rtf", "7"), "hidden.rtf");
  EXPECT_EQ(SafeFileName("a\tb\x01", ".htm", "7"), "ab.htm");
  EXPECT_EQ(SafeFileName("", ".htm", "7"), "7.htm");

  // 300 bytes of three-byte characters: cut whole, the extension kept.
  std::string long_stem;
  for (int i = 0; i < 100; ++i) {
    long_stem += "章";
  }
  const std::string name = SafeFileName(long_stem, ".txt", "7");
  EXPECT_LE(name.size(), kMaxFileNameBytes);
  EXPECT_TRUE(name.ends_with(".txt"));
  EXPECT_EQ((name.size() - 4) % 3, 0u);
  // The stem gets the 251 bytes left beside the four-byte extension; cut to whole three-byte
  // characters that is 83 characters, 249 bytes, and 253 bytes in all.
  EXPECT_EQ(name.size(), 4u + 251 / 3 * 3);
}

TEST(CutToCharacters, CountsCharactersNotBytes) {
  EXPECT_EQ(CutToCharacters("中文abc", 3), "中文a");
  EXPECT_EQ(CutToCharacters("ab", 5), "ab");
  EXPECT_EQ(CutToCharacters("中", 0), "");
}

}  // namespace
}  // namespace mz
