/*
 * Checks ReadRtf, which turns RTF bytes into a RichText of paragraphs of runs, each run carrying
 * UTF-8 text, character format, link and picture. The parameterised cases compare only the text,
 * flattened by TextOf. The tests after them cover deep nesting, every cut-off prefix, font and
 * colour tables, paragraph format, hyperlink fields, pictures, and documents from fixture files
 * read through ReadFixture. ReadRtf returns a RichText for any input, and damaged input gives what
 * could be read.
 */
#include "documents/rtf_reader.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <ostream>
#include <string>

#include "support/temp_dir.h"

namespace mz::rich {
namespace {

// All text of a document, paragraphs separated by '|'.
std::string TextOf(const RichText& text) {
  std::string out;
  // The separator goes only between paragraphs, so a single paragraph gives no '|' and an empty
  // document gives an empty string.
  for (size_t i = 0; i < text.paragraphs.size(); ++i) {
    if (i > 0) {
      out += "|";
    }
    for (const Run& run : text.paragraphs[i].runs) {
      out += run.text;
    }
  }
  return out;
}

// The first run whose text contains `needle`.
const rich::Run* RunWith(const RichText& text, std::string_view needle) {
  // Searches in document order and stops at the first match; gives nullptr when no run contains
  // the text.
  for (const Paragraph& paragraph : text.paragraphs) {
    for (const Run& run : paragraph.runs) {
      if (run.text.find(needle) != std::string::npos) {
        return &run;
      }
    }
  }
  return nullptr;
}

struct TextCase {
  const char* name;
  std::string rtf;
  std::string text;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const TextCase& value, std::ostream* out) {
  *out << value.name;
}

// Each TextCase runs as its own test, named after it.
class RtfTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(RtfTextTest, ReadsTheText) {
  EXPECT_EQ(TextOf(ReadRtf(GetParam().rtf)), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfTextTest,
    ::testing::Values(
        TextCase{"GbkEscapes", R"({\rtf1\ansi\ansicpg936 \'d6\'d0\'ce\'c4})", "中文"},
        // A double-byte character whose halves are two escapes, or an escape and a raw
        // byte, or whose trail byte is an escaped backslash.
        TextCase{"SplitEscapes", "{\\rtf1\\ansi\\ansicpg936 \\'d6\r\n\\'d0\\'ce\xc4}", "中文"},
        TextCase{"TrailByteIsBackslash", R"({\rtf1\ansi\ansicpg936 \'aa\\})", "猏"},
        TextCase{"GbkFontCharset",
                 R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset0 Arial;}{\f1\fcharset134 S;}})"
                 R"(\f0 caf\'e9 \f1\'d6\'d0})",
                 "café 中"},
        TextCase{"Big5FontCharset", R"({\rtf1{\fonttbl{\f0\fcharset136 M;}}\f0\'a4\'a4})", "中"},
        TextCase{"NoCodePageMeansGbk", R"({\rtf1\ansi \'d6\'d0})", "中"},
        TextCase{"UnicodeSkipsOneFallback", R"({\rtf1 \u20013?\u25991?})", "中文"},
        TextCase{"UnicodeSkipsTwoEscapes", R"({\rtf1\uc2 \u20013\'d6\'d0 x})", "中 x"},
        TextCase{"UnicodeNoFallback", R"({\rtf1\uc0 \u20013 x})", "中x"},
        TextCase{"UnicodeSkipStopsAtGroupEnd", R"({\rtf1\uc3 {\u20013}ab})", "中ab"},
        TextCase{"UnicodeNegativeAndSurrogates", R"({\rtf1 \u-10179?\u-8704?})", "😀"},
        TextCase{"UnknownIgnorableDestination", R"({\rtf1 {\*\secret hidden}shown})", "shown"},
        TextCase{"KnownSkippedDestinations",
                 R"({\rtf1{\info{\title T}}{\stylesheet{\s0 Normal;}}{\header H}body})", "body"},
        TextCase{"UnknownWordsIgnored", R"({\rtf1 \foo12 \bar a\baz-3 b})", "ab"},
        TextCase{"Symbols", R"({\rtf1 a\\b\{c\}d\~e})", "a\\b{c}d\u00A0e"},
        TextCase{"Breaks", R"({\rtf1 a\line b\tab c\page d\par e})", "a\u2028b\tc\fd|e"},
        TextCase{"TableRowsAsTabbedLines",
                 R"({\rtf1\trowd\cellx100\cellx200\pard\intbl A\cell B\cell\row after\par})",
                 "A\tB|after"},
        TextCase{"FieldResultKept", R"({\rtf1 p{\field{\*\fldinst PAGE}{\fldrslt 3}}q})", "p3q"},
        TextCase{"BinaryDataSkipped", "{\\rtf1 a{\\*\\x\\bin3 {}}}b}", "ab"},
        TextCase{"BinaryLengthBeyondInput", R"({\rtf1 a\bin999999999 bc})", "a"},
        TextCase{"UnbalancedBraces", R"(}}{\rtf1 a}}}b{{c)", "a|bc"},
        TextCase{"NotRtfAtAll", "plain \xd6\xd0", "plain 中"}, TextCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<TextCase>& param_info) {
      // gtest accepts only letters, digits and underscores in test names, so each case name is
      // written that way.
      return std::string(param_info.param.name);
    });

TEST(RtfReaderTest, DeepNestingKeepsTextAndFormatting) {
  // 100000 nested groups must still read, and \b set outside them still applies to the text at
  // their centre.
  const std::string rtf =
      "{\\rtf1\\b " + std::string(100000, '{') + "deep" + std::string(100000, '}') + "}";
  const RichText text = ReadRtf(rtf);
  const rich::Run* run = RunWith(text, "deep");
  ASSERT_NE(run, nullptr);
  EXPECT_TRUE(run->format.bold);
}

TEST(RtfReaderTest, EveryPrefixOfADocumentReads) {
  const std::string rtf =
      R"({\rtf1\ansi\ansicpg936{\fonttbl{\f0\fcharset134 \'cb\'ce\'cc\'e5;}}{\colortbl;\red1\green2\blue3;})"
      R"(\pard\qc\fi-200 {\b\cf1 \'d6\'d0\u25991?}{\field{\*\fldinst HYPERLINK "x"}{\fldrslt l}})"
      R"({\pict\pngblip\picw1\pich1 0102\bin2 ab}\par})";
  // Cuts fall at every byte, including inside escapes, hex picture data and the \bin bytes; each
  // prefix must read to at most one paragraph.
  for (size_t length = 0; length <= rtf.size(); ++length) {
    const RichText text = ReadRtf(std::string_view(rtf).substr(0, length));
    EXPECT_LE(text.paragraphs.size(), 1u) << length;
  }
  EXPECT_EQ(TextOf(ReadRtf(rtf)), "中文l");
}

TEST(RtfReaderTest, FontAndColourTables) {
  // \deff0 makes font 0 the default, and \falt inside a font entry is not part of its name. Colour
  // table entry 0 is empty, so \cf1 is the first real colour and \cf0 means automatic.
  const RichText text = ReadRtf(
      R"({\rtf1\ansi\ansicpg936\deff0{\fonttbl{\f0\fnil\fcharset134 \'cb\'ce\'cc\'e5;})"
      R"({\f1\fswiss Arial{\*\falt Helvetica};}}{\colortbl ;\red3\green3\blue253;\red255\green0\blue0;})"
      R"(a{\f1\fs30\cf1\highlight2\b\i\ul\strike\super b}{\f0\cf0\ulnone\sub\dn4 c})"
      R"({\plain\cf9 d}})");
  EXPECT_EQ(text.default_font, "宋体");
  const rich::Run* b = RunWith(text, "b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->format.font, "Arial");
  // \fs counts half points and is stored as given.
  EXPECT_EQ(b->format.half_points, 30);
  EXPECT_EQ(b->format.colour, (Colour{3, 3, 253}));
  EXPECT_EQ(b->format.background, (Colour{255, 0, 0}));
  EXPECT_TRUE(b->format.bold && b->format.italic && b->format.underline && b->format.strike);
  EXPECT_EQ(b->format.vertical, VerticalPosition::kSuperscript);
  const rich::Run* c = RunWith(text, "c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->format.font, "宋体");
  EXPECT_FALSE(c->format.colour);
  EXPECT_EQ(c->format.vertical, VerticalPosition::kSubscript);
  // \dn4 gives a baseline offset of -4, kept beside the subscript position.
  EXPECT_EQ(c->format.baseline_offset, -4);
  const rich::Run* a = RunWith(text, "a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->format.font, "");  // no \f: the default font
  const rich::Run* d = RunWith(text, "d");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->format.colour);  // an index past the table is automatic
}

TEST(RtfReaderTest, ParagraphFormatAppliesAtTheParagraphEnd) {
  // Format words written at a paragraph's start are taken when \par ends it. \sl keeps its
  // negative sign, and a bare \pard leaves the third paragraph with the default format.
  const RichText text = ReadRtf(
      R"({\rtf1\pard\qc\fi-360\li720\ri100\sb40\sa80\sl-300 one\par\pard\qj two\par\pard three})");
  ASSERT_EQ(text.paragraphs.size(), 3u);
  const ParagraphFormat& first = text.paragraphs[0].format;
  EXPECT_EQ(first.alignment, Alignment::kCentre);
  EXPECT_EQ(first.first_line_indent, -360);
  EXPECT_EQ(first.left_indent, 720);
  EXPECT_EQ(first.right_indent, 100);
  EXPECT_EQ(first.space_before, 40);
  EXPECT_EQ(first.space_after, 80);
  EXPECT_EQ(first.line_spacing, -300);
  EXPECT_EQ(text.paragraphs[1].format.alignment, Alignment::kJustify);
  EXPECT_EQ(text.paragraphs[2].format, ParagraphFormat{});
}

TEST(RtfReaderTest, HyperlinkFieldsMarkTheirRuns) {
  // The quoted URL of a HYPERLINK instruction becomes the link of the field's result runs, even
  // with the instruction in a nested group and a \o tip after it; the \l switch turns the name
  // into the fragment #top.
  const RichText text = ReadRtf(
      R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://a.example/x?y=1" \o "tip"}})"
      R"({\fldrslt{\cf1 here}}} and {\field{\*\fldinst HYPERLINK \\l "top"}{\fldrslt up}}})");
  const rich::Run* here = RunWith(text, "here");
  ASSERT_NE(here, nullptr);
  EXPECT_EQ(here->link, "http://a.example/x?y=1");
  const rich::Run* up = RunWith(text, "up");
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->link, "#top");
  EXPECT_EQ(RunWith(text, "see")->link, "");
}

// A 2 x 1 bitmap of 24 bits per pixel, bottom-up: left pixel red, right pixel blue.
std::string TinyDibHex() {
  std::string dib(40, '\0');
  dib[0] = 40;
  dib[4] = 2;   // width
  dib[8] = 1;   // height
  dib[12] = 1;  // planes
  dib[14] = 24;
  dib += std::string("\x00\x00\xff\xff\x00\x00\x00\x00", 8);  // BGR BGR + padding
  std::string hex;
  // Each byte becomes two uppercase hex digits, high half first: 40 gives 28.
  for (unsigned char c : dib) {
    hex += "0123456789ABCDEF"[c >> 4];
    hex += "0123456789ABCDEF"[c & 15];
  }
  return hex;
}

TEST(RtfReaderTest, BitmapOfThePictureCommandBecomesPng) {
  const RichText text = ReadRtf("{\\rtf1 {\\pict\\dibitmap " + TinyDibHex() + " }}");
  ASSERT_EQ(text.paragraphs.size(), 1u);
  ASSERT_EQ(text.paragraphs[0].runs.size(), 1u);
  const std::optional<Picture>& picture = text.paragraphs[0].runs[0].picture;
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->format, PictureFormat::kPng);
  const std::string& png = picture->data;
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // Bytes 16 to 23 are the width and height of the IHDR chunk, which follows the 8-byte signature
  // and the chunk's own 8-byte length and type.
  EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x02\0\0\0\x01", 8));  // 2 x 1
  // The pixels: one filter byte, then red, then blue.
  const size_t idat_length = (static_cast<uint8_t>(png[33]) << 24) |
                             (static_cast<uint8_t>(png[34]) << 16) |
                             (static_cast<uint8_t>(png[35]) << 8) | static_cast<uint8_t>(png[36]);
  // IHDR ends at byte 33 (8 signature, 8 chunk head, 13 data, 4 CRC), so the test takes the next
  // chunk to hold the pixels, with its length at 33 and its data at 41. Inflated, one row of 2
  // pixels is 1 filter byte plus 6 colour bytes, and the DIB's BGR order comes out as RGB.
  std::string pixels(7, '\0');
  uLongf pixels_size = pixels.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(pixels.data()), &pixels_size,
                       reinterpret_cast<const Bytef*>(png.data() + 41), idat_length),
            Z_OK);
  EXPECT_EQ(pixels, std::string("\0\xff\0\0\0\0\xff", 7));
}

TEST(RtfReaderTest, PicturesOfEachKind) {
  // The \shppict picture is kept and the \nonshppict alternative beside it is not. Hex digits read
  // in either case, and \bin takes raw bytes. \picw, \pich, \picwgoal and \pichgoal fill the
  // picture's sizes in that order.
  const RichText text = ReadRtf(
      R"({\rtf1 {\*\shppict{\pict{\*\picprop x}\pngblip\picw4\pich5\picwgoal60\pichgoal75 0a0B}})"
      R"({\nonshppict{\pict\wmetafile8 ffff}}{\pict\jpegblip\bin2 )"
      "\xff\xd8"
      R"(}{\pict\wmetafile8\picw9\pich9 0102}{\pict\dibitmap 00}{\pict\macpict 00}})");
  ASSERT_EQ(text.paragraphs.size(), 1u);
  const std::vector<rich::Run>& runs = text.paragraphs[0].runs;
  ASSERT_EQ(runs.size(), 3u);  // the broken bitmap and the unknown kind are left out
  EXPECT_EQ(*runs[0].picture,
            (Picture{PictureFormat::kPng, std::string("\x0a\x0b"), 4, 5, 60, 75}));
  EXPECT_EQ(runs[1].picture->format, PictureFormat::kJpeg);
  EXPECT_EQ(runs[1].picture->data, "\xff\xd8");
  EXPECT_EQ(runs[2].picture->format, PictureFormat::kWindowsMetafile);
  EXPECT_EQ(runs[2].picture->data, "\x01\x02");
}

// --- Documents written by an office suite (tests/documents/data/lo_*.rtf, converted
// from the .html files beside them) ---

RichText ReadFixture(std::string_view name) {
  // MZ_RTF_DATA names the fixture directory.
  return ReadRtf(testing::ReadFileBytes(std::filesystem::path(MZ_RTF_DATA) / name));
}

TEST(RtfReaderTest, LastParagraphWithoutParKeepsItsFormat) {
  // \pard\qc\li300 applies to b even though no \par closes it.
  const RichText text = ReadRtf("{\\rtf1 a\\par\\pard\\qc\\li300 b}");
  ASSERT_EQ(text.paragraphs.size(), 2u);
  EXPECT_EQ(text.paragraphs[1].format.alignment, Alignment::kCentre);
  EXPECT_EQ(text.paragraphs[1].format.left_indent, 300);
  // Text after the document's group still lands in a paragraph of its own.
  EXPECT_EQ(ReadRtf("{\\rtf1\\qc a}b").paragraphs.size(), 2u);
}

TEST(OfficeRtfTest, BasicDocument) {
  const RichText text = ReadFixture("lo_basic.rtf");
  EXPECT_EQ(TextOf(text),
            "第一章 天下大势|居中的段落|普通文字粗体文字和斜体。|请访问示例网站。|红色文字");
  ASSERT_EQ(text.paragraphs.size(), 5u);
  EXPECT_EQ(text.paragraphs[0].format.alignment, Alignment::kLeft);
  EXPECT_EQ(text.paragraphs[1].format.alignment, Alignment::kCentre);
  EXPECT_TRUE(RunWith(text, "粗体文字")->format.bold);
  EXPECT_FALSE(RunWith(text, "普通文字")->format.bold);
  EXPECT_TRUE(RunWith(text, "斜体")->format.italic);
  const rich::Run* link = RunWith(text, "示例网站");
  EXPECT_EQ(link->link, "http://example.com/a");
  EXPECT_TRUE(link->format.underline);
  EXPECT_EQ(RunWith(text, "红色文字")->format.colour, (Colour{255, 0, 0}));
}

TEST(OfficeRtfTest, FormatsAndTable) {
  const RichText text = ReadFixture("lo_formats.rtf");
  // The two-row table gives one paragraph per row, with its cells split by a tab.
  EXPECT_EQ(TextOf(text), "缩进的段落|右对齐|下划线 删除线 x2 H2O|大字背景|甲\t乙|丙\t丁|表格之后");
  const ParagraphFormat& indented = text.paragraphs[0].format;
  EXPECT_EQ(indented.left_indent, 1440);
  EXPECT_EQ(indented.first_line_indent, 720);
  EXPECT_EQ(text.paragraphs[1].format.alignment, Alignment::kRight);
  EXPECT_TRUE(RunWith(text, "下划线")->format.underline);
  EXPECT_TRUE(RunWith(text, "删除线")->format.strike);
  EXPECT_EQ(RunWith(text, "大字")->format.half_points, 40);
  EXPECT_EQ(RunWith(text, "背景")->format.background, (Colour{255, 255, 0}));
  const std::vector<rich::Run>& runs = text.paragraphs[2].runs;
  // Paragraph 2 holds x2 and H2O: exactly one '2' must be raised and one lowered, and each
  // comparison adds 0 or 1 to its count.
  int raised = 0;
  int lowered = 0;
  for (const rich::Run& run : runs) {
    raised += run.format.baseline_offset > 0 && run.text == "2";
    lowered += run.format.baseline_offset < 0 && run.text == "2";
  }
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(lowered, 1);
}

}  // namespace
}  // namespace mz::rich
