// The title format of text documents: its 144-byte file and the line it formats.
#include "app/text_title_format.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace mz {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

// Builds one paragraph per given string, each holding a single run with empty formats, so a test
// can lay out a document line by line.
rich::RichText Lines(std::initializer_list<std::string> lines) {
  rich::RichText text;
  for (const std::string& line : lines) {
    text.paragraphs.push_back(rich::Paragraph{{}, {rich::Run{line, {}, {}, {}}}});
  }
  return text;
}

// The format every test expects back: 18 points, colour 0x000000FF, and bold, underline and
// centring set, with italic left unset.
TextTitleFormat Heading() {
  TextTitleFormat format;
  format.font = "黑体";
  format.point_size = 18;
  format.colour = 0x000000FF;  // red, 0x00BBGGRR
  format.bold = true;
  format.underline = true;
  format.centred = true;
  return format;
}

// Writes the format, checks the raw bytes at fixed offsets, reads the same format back, then
// removes it so that the read gives nullopt. The size 18 is 0x12 at offset 52, the colour is
// stored low byte first at offset 56, and offset 60 holds bold as bit 1 and underline as bit 4.
TEST(TextTitleFormatTest, FileHoldsTheFieldsAtTheirOffsets) {
  TempDir dir;
  const SettingsFolder folder(dir.path());
  ASSERT_TRUE(WriteTextTitleFormat(folder, Heading()).ok());
  const std::string bytes = ReadFileBytes(TextTitleFile(folder));
  ASSERT_EQ(bytes.size(), 144u);
  EXPECT_EQ(bytes.substr(0, 5), "\x04\xBA\xDA\xCC\xE5");  // 黑体 in GBK, length 4
  EXPECT_EQ(bytes.substr(52, 4), std::string("\x12\0\0\0", 4));
  EXPECT_EQ(bytes.substr(56, 4), std::string("\xFF\0\0\0", 4));
  EXPECT_EQ(bytes[60], 1 | 4);  // bold, underline
  EXPECT_EQ(bytes[61], 1);
  EXPECT_EQ(ReadTextTitleFormat(folder), Heading());

  RemoveTextTitleFormat(folder);
  EXPECT_EQ(ReadTextTitleFormat(folder), std::nullopt);
}

// Each case's file is written over the last one in the same folder. Only a full 144-byte file with
// a font name and a nonzero size formats anything, and its title limit is read from offset 88,
// here 120.
TEST(TextTitleFormatTest, FilesThatFormatNothingAreNone) {
  TempDir dir;
  const SettingsFolder folder(dir.path());
  std::filesystem::create_directories(folder.PictureFolder());
  std::string no_size(144, '\0');
  // The first byte gives the name's length, as at offset 0 in the test above, while the size bytes
  // from offset 52 stay zero.
  no_size.replace(0, 3, "\x02\xCB\xCE");  // a font name, size 0
  std::string long_limit(144, '\0');
  long_limit.replace(0, 3, "\x02\xCB\xCE");
  long_limit[52] = 12;
  long_limit[88] = 120;
  struct Case {
    std::string bytes;
    bool formats;
  };
  const Case cases[] = {{std::string(143, '\x05'), false},  // short
                        {std::string(144, '\0'), false},    // no font
                        {no_size, false},
                        {long_limit, true}};
  for (const Case& c : cases) {
    WriteFileBytes(TextTitleFile(folder), c.bytes);
    const std::optional<TextTitleFormat> format = ReadTextTitleFormat(folder);
    EXPECT_EQ(format.has_value(), c.formats);
    if (format) {
      EXPECT_EQ(format->title_limit, 120u);
    }
  }
}

// Paragraph 0 is empty, so paragraph 1 is the first non-blank line. Its surrounding spaces do not
// stop it becoming the title, and paragraph 2 is left as it was.
TEST(TextTitleFormatTest, TheFirstNonBlankLineBecomesTheTitle) {
  rich::RichText text = Lines({"", "  第一章  ", "正文"});
  ASSERT_TRUE(FormatTextTitle(text, Heading()));
  const rich::Paragraph& title = text.paragraphs[1];
  EXPECT_EQ(title.format.alignment, rich::Alignment::kCentre);
  EXPECT_EQ(title.runs[0].format.font, "黑体");
  // Point size 18 becomes 36 half points, and 0x00BBGGRR with RR set to 0xFF becomes red, {255, 0,
  // 0}.
  EXPECT_EQ(title.runs[0].format.half_points, 36);
  EXPECT_EQ(title.runs[0].format.colour, (rich::Colour{255, 0, 0}));
  EXPECT_TRUE(title.runs[0].format.bold);
  EXPECT_TRUE(title.runs[0].format.underline);
  EXPECT_FALSE(title.runs[0].format.italic);
  EXPECT_EQ(text.paragraphs[2], Lines({"正文"}).paragraphs[0]) << "the body stays";
}

// Each refused case returns false and leaves the text equal to its copy. 79 single-byte characters
// still pass where 80 do not, and 40 two-byte characters also make 80, so the bound is counted in
// GBK bytes.
TEST(TextTitleFormatTest, LinesThatAreNoTitleStayAsTheyAre) {
  std::string forty_characters;
  for (int n = 0; n < 40; ++n) {
    forty_characters += "字";
  }
  struct Case {
    const char* why;
    rich::RichText text;
  };
  const Case cases[] = {
      {"the only line has no line end", Lines({"标题"})},
      {"80 bytes is too long", Lines({std::string(80, 'a'), "body"})},
      {"40 Chinese characters are 80 GBK bytes", Lines({forty_characters, "body"})},
      {"the first line ends after 500 characters",
       Lines({std::string(300, ' '), std::string(200, ' '), "late", "body"})},
  };
  for (const Case& c : cases) {
    rich::RichText text = c.text;
    EXPECT_FALSE(FormatTextTitle(text, Heading())) << c.why;
    EXPECT_EQ(text, c.text) << c.why;
  }
  rich::RichText short_enough = Lines({std::string(79, 'a'), "body"});
  EXPECT_TRUE(FormatTextTitle(short_enough, Heading()));
}

}  // namespace
}  // namespace mz
