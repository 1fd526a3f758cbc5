#include "documents/rtf_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "documents/rtf_reader.h"
#include "support/temp_dir.h"

namespace mz::rich {
namespace {

// The format and link default to empty, so a bare TextRun("x") is plain, unlinked text.
Run TextRun(std::string text, CharFormat format = {}, std::string link = {}) {
  Run run;
  run.text = std::move(text);
  run.format = std::move(format);
  run.link = std::move(link);
  return run;
}

// A run that holds only a picture, with empty text, link and format.
Run PictureRun(Picture picture) {
  Run run;
  run.picture = std::move(picture);
  return run;
}

// A document with every kind of thing the model holds.
RichText FullDocument() {
  RichText text;
  text.default_font = "宋体";

  CharFormat heading;
  heading.font = "黑体";
  heading.half_points = 36;
  heading.bold = true;
  Paragraph title;
  title.format.alignment = Alignment::kCentre;
  title.format.space_after = 120;
  title.runs = {TextRun("第一章 天下大势", heading)};

  CharFormat red;
  red.colour = Colour{255, 0, 0};
  red.background = Colour{255, 255, 0};
  red.italic = true;
  red.underline = true;
  CharFormat marked;
  marked.font = "Arial";
  marked.strike = true;
  marked.vertical = VerticalPosition::kSuperscript;
  marked.baseline_offset = 6;
  CharFormat lowered;
  lowered.vertical = VerticalPosition::kSubscript;
  lowered.baseline_offset = -4;
  CharFormat link_colour;
  link_colour.colour = Colour{3, 3, 253};  // a reserved link colour, kept exactly
  CharFormat near_link_colour;
  // One step away from the reserved colour in green and blue; the round trip must keep it as
  // written.
  near_link_colour.colour = Colour{3, 4, 252};
  Paragraph body;
  body.format = {Alignment::kJustify, -360, 720, 100, 40, 80, 360, true};
  body.runs = {
      TextRun("话说天下大势，"),
      TextRun("分久必合", red),
      TextRun("x2", marked),
      TextRun("H2O", lowered),
      TextRun("见", link_colour, "http://example.com/a?b=\"c\"&d"),
      TextRun("链接", near_link_colour, "http://example.com/a?b=\"c\"&d"),
      TextRun("页首", {}, "#top"),
      TextRun("、中文链接", {}, "目录/第二章"),
      TextRun("tab\there\u2028line\fpage {braces} \\ back"),
      // GBK trail bytes '}', '\\' and '{'.
      TextRun("箎猏獅", link_colour),
      TextRun("outside GBK: 한국어 😀 \u00A0 \x01"),
  };
  body.runs.back().format.half_points = 21;  // runs of one format would be merged
  // The link target with a quote is written with %22 instead.
  body.runs[4].link = body.runs[5].link = "http://example.com/a?b=%22c%22&d";

  Paragraph pictures;
  pictures.format.right_indent = 200;
  pictures.format.line_spacing = -300;
  // The PNG data is built with an explicit length of 6, so its embedded NUL byte is part of the
  // picture; the other pictures use zero sizes to cover that edge.
  pictures.runs = {
      PictureRun({PictureFormat::kPng, std::string("\x89PNG\0\x01", 6), 16, 8, 240, 120}),
      TextRun("图"),
      PictureRun({PictureFormat::kJpeg, std::string(300, '\xd8'), 1, 1, 0, 0}),
      PictureRun({PictureFormat::kWindowsMetafile, "wmf", 0, 0, 0, 0}),
      PictureRun({PictureFormat::kEnhancedMetafile, "emf", 5, 5, 0, 0}),
  };
  // The text run between pictures gets its own font, so a run sitting between pictures must keep
  // its format.
  pictures.runs[1].format.font = "黑体";

  // Empty paragraphs in the middle and at the end must survive as paragraphs rather than vanish.
  text.paragraphs = {title, body, Paragraph{}, pictures, Paragraph{}};
  return text;
}

// Compares part by part, so that a failure names the part that differs.
void ExpectSameDocument(const RichText& actual, const RichText& expected) {
  EXPECT_EQ(actual.default_font, expected.default_font);
  // ASSERT rather than EXPECT, because the loop below indexes both vectors by the expected size.
  ASSERT_EQ(actual.paragraphs.size(), expected.paragraphs.size());
  for (size_t p = 0; p < expected.paragraphs.size(); ++p) {
    SCOPED_TRACE("paragraph " + std::to_string(p));
    EXPECT_TRUE(actual.paragraphs[p].format == expected.paragraphs[p].format);
    const std::vector<Run>& runs = actual.paragraphs[p].runs;
    const std::vector<Run>& expected_runs = expected.paragraphs[p].runs;
    ASSERT_EQ(runs.size(), expected_runs.size());
    for (size_t r = 0; r < runs.size(); ++r) {
      SCOPED_TRACE("run " + std::to_string(r));
      EXPECT_EQ(runs[r].text, expected_runs[r].text);
      EXPECT_EQ(runs[r].link, expected_runs[r].link);
      EXPECT_TRUE(runs[r].format == expected_runs[r].format);
      EXPECT_TRUE(runs[r].picture == expected_runs[r].picture);
    }
  }
}

TEST(RtfWriterTest, RoundTripIsLossless) {
  const RichText text = FullDocument();
  ExpectSameDocument(ReadRtf(WriteRtf(text)), text);
  // The whole comparison also catches any difference the part-by-part check does not look at.
  EXPECT_EQ(ReadRtf(WriteRtf(text)), text);
}

TEST(RtfWriterTest, RoundTripOfEmptyDocuments) {
  // Three different empty documents: no paragraphs, one empty paragraph, and a default font with
  // no paragraphs; each must read back as itself.
  for (const RichText& text : {RichText{}, RichText{"", {Paragraph{}}}, RichText{"宋体", {}}}) {
    EXPECT_EQ(ReadRtf(WriteRtf(text)), text);
  }
}

TEST(RtfWriterTest, WritesGbkFontNamesAndUnicodeText) {
  RichText text;
  Paragraph paragraph;
  CharFormat song;
  song.font = "宋体";
  paragraph.runs = {TextRun("中a", song), TextRun("😀한")};
  text.paragraphs = {paragraph};
  const std::string rtf = WriteRtf(text);
  EXPECT_TRUE(rtf.starts_with("{\\rtf1\\ansi\\ansicpg936"));
  EXPECT_NE(rtf.find("{\\f1\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"), std::string::npos);
  EXPECT_NE(rtf.find("\\uc1"), std::string::npos);
  EXPECT_NE(rtf.find("\\u20013?a"), std::string::npos);
  // 😀 (U+1F600) is written as its UTF-16 surrogates D83D and DE00, as signed 16-bit values: 55357
  // − 65536 = −10179 and 56832 − 65536 = −8704; 한 (U+D55C, 54620) becomes −10916.
  EXPECT_NE(rtf.find("\\u-10179?\\u-8704?\\u-10916?"), std::string::npos);
  // Nothing but ASCII in the file.
  for (char c : rtf) {
    // Every byte of the file must be below 0x80, so GBK and other non-ASCII text may only appear
    // as escapes.
    EXPECT_LT(static_cast<unsigned char>(c), 0x80);
  }
}

TEST(RtfWriterTest, ColourTableHoldsExactlyTheUsedColours) {
  RichText text;
  Paragraph paragraph;
  CharFormat one;
  one.colour = Colour{3, 3, 253};
  CharFormat two;
  two.colour = Colour{2, 3, 253};
  two.background = Colour{3, 3, 253};
  paragraph.runs = {TextRun("a", one), TextRun("b", two)};
  text.paragraphs = {paragraph};
  const std::string rtf = WriteRtf(text);
  // Entry 0 is the empty default. Colours are numbered by first use, so {3,3,253} is 1 and
  // {2,3,253} is 2, with no merging of the near match.
  EXPECT_NE(rtf.find("{\\colortbl ;\\red3\\green3\\blue253;\\red2\\green3\\blue253;}"),
            std::string::npos);
  // The background reuses entry 1 instead of adding a duplicate.
  EXPECT_NE(rtf.find("{\\cf2\\highlight1 b}"), std::string::npos);
}

// What `unrtf --html` makes of a file (empty when unrtf cannot run).
std::string UnrtfHtml(const std::string& rtf) {
  testing::TempDir dir;
  const std::filesystem::path file = dir / "doc.rtf";
  testing::WriteFileBytes(file, rtf);
  // stderr goes to /dev/null, so a missing unrtf leaves the pipe empty rather than failing popen.
  const std::string command = "unrtf --html '" + file.string() + "' 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return {};
  }
  std::string html;
  char buffer[4096];
  // Reads until fread returns 0, which covers both end of output and a read error.
  for (size_t count; (count = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
    html.append(buffer, count);
  }
  pclose(pipe);
  return html;
}

TEST(RtfWriterTest, UnrtfReadsTheSameTextAndFormatting) {
  RichText text;
  CharFormat bold;
  bold.bold = true;
  CharFormat blue;
  blue.colour = Colour{3, 3, 253};
  Paragraph centred;
  centred.format.alignment = Alignment::kCentre;
  centred.runs = {TextRun("居中"), TextRun("粗体", bold)};
  Paragraph linked;
  linked.runs = {TextRun("请看"), TextRun("链接", blue, "http://example.com/")};
  text.paragraphs = {centred, linked};
  const std::string html = UnrtfHtml(WriteRtf(text));
  if (html.empty()) {
    // An empty result covers both popen failing and unrtf not running.
    GTEST_SKIP() << "unrtf is not installed (scripts/setup installs it)";
  }
  // unrtf writes characters beyond ASCII as numeric entities.
  const auto entities = [](std::u32string_view characters) {
    // One decimal entity per code point; for example, 居 (U+5C45) becomes "&#23621;".
    std::string out;
    for (char32_t c : characters) {
      out += "&#" + std::to_string(static_cast<uint32_t>(c)) + ";";
    }
    return out;
  };
  EXPECT_NE(html.find("<center>"), std::string::npos) << html;
  EXPECT_NE(html.find(entities(U"居中")), std::string::npos) << html;
  EXPECT_NE(html.find("<b>" + entities(U"粗体") + "</b>"), std::string::npos) << html;
  EXPECT_NE(html.find(entities(U"请看")), std::string::npos) << html;
  // {3, 3, 253} in hex is 03 03 fd, which is the form unrtf writes in the font colour.
  EXPECT_NE(html.find("color=\"#0303fd\">" + entities(U"链接")), std::string::npos) << html;
}

}  // namespace
}  // namespace mz::rich
