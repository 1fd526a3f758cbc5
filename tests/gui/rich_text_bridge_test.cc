/*
 * Tests the bridge between the rich-text model and a QTextDocument, where FillDocument writes a
 * model into a document and ReadDocument builds a model back from one. Most tests fill a document,
 * read it back and compare the result with the model they started from. The models come from a
 * hand-built sample, from inline RTF snippets and from the RTF fixture folders through ReadRtf.
 * Other tests check what the document shows in its own units, edit it through a text cursor or an
 * HTML paste and compare the model read afterwards, or read a document that was built without the
 * model.
 */
#include "rich_text_bridge.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <cctype>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "documents/rich_text_rules.h"
#include "documents/rtf_reader.h"
#include "qt_text.h"
#include "support/temp_dir.h"

namespace mz::rich {

// Models in test failures, field by field (found by argument-dependent lookup, so it
// lives beside the model).
void PrintTo(const RichText& text, std::ostream* out) {
  // Prints a colour as "r,g,b", or "none" when the optional colour is unset, so a missing colour
  // is told apart from black.
  const auto colour = [](const std::optional<Colour>& c) {
    return c ? std::to_string(c->red) + "," + std::to_string(c->green) + "," +
                   std::to_string(c->blue)
             : std::string("none");
  };
  *out << "default_font=" << ::testing::PrintToString(text.default_font);
  for (const Paragraph& paragraph : text.paragraphs) {
    const ParagraphFormat& f = paragraph.format;
    *out << "\n  paragraph align=" << static_cast<int>(f.alignment)
         << " first=" << f.first_line_indent << " left=" << f.left_indent
         << " right=" << f.right_indent << " before=" << f.space_before
         << " after=" << f.space_after << " spacing=" << f.line_spacing
         << (f.line_spacing_multiple ? " multiple" : "");
    for (const Run& run : paragraph.runs) {
      const CharFormat& c = run.format;
      *out << "\n    " << ::testing::PrintToString(run.text)
           << " font=" << ::testing::PrintToString(c.font) << " half=" << c.half_points
           << " colour=" << colour(c.colour) << " back=" << colour(c.background) << " b" << c.bold
           << " i" << c.italic << " u" << c.underline << " s" << c.strike << " v"
           << static_cast<int>(c.vertical) << " offset=" << c.baseline_offset
           << " link=" << ::testing::PrintToString(run.link);
      // Only a picture's size fields and byte count are printed, not its bytes, which keeps
      // failure messages short.
      if (run.picture) {
        const Picture& p = *run.picture;
        *out << " picture kind=" << static_cast<int>(p.format) << " bytes=" << p.data.size()
             << " size=" << p.width << "x" << p.height << " shown=" << p.shown_width << "x"
             << p.shown_height;
      }
    }
  }
}

}  // namespace mz::rich

namespace mz::gui {
namespace {

using rich::Alignment;
using rich::CharFormat;
using rich::Colour;
using rich::Paragraph;
using rich::Picture;
using rich::PictureFormat;
using rich::RichText;
using rich::Run;
using rich::VerticalPosition;

// Fills a fresh document from the model and reads it straight back; a test that compares the
// result with the input checks that nothing is lost or added on the way.
RichText RoundTrip(const RichText& text) {
  QTextDocument document;
  FillDocument(text, &document);
  return ReadDocument(document);
}

// Encodes a solid-colour image as PNG bytes in memory, for picture runs the document can decode.
std::string PngBytes(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// Run fields are set in aggregate order: text, format, link, then picture, which is empty for a
// text run.
Run TextRun(std::string text, CharFormat format = {}, std::string link = {}) {
  return Run{std::move(text), std::move(format), std::move(link), std::nullopt};
}

// A picture run has empty text and an empty link; only the picture and its format are set.
Run PictureRun(Picture picture, CharFormat format = {}) {
  return Run{"", std::move(format), "", std::move(picture)};
}

// A character format changed from the default by `change`.
template <typename Change>
CharFormat Format(Change change) {
  CharFormat format;
  change(format);
  return format;
}

// A model with every kind of formatting the editor shows.
RichText Sample() {
  RichText text;
  // The default font differs from the title's font, so a mix-up between the document default and a
  // run's own font would show.
  text.default_font = "宋体";
  Paragraph title;
  title.format.alignment = Alignment::kCentre;
  title.format.space_after = 240;
  title.runs = {TextRun("第一章 天下大势", Format([](CharFormat& f) {
                          f.font = "黑体";
                          f.half_points = 36;
                          f.bold = true;
                        }))};
  Paragraph body;
  // Indents, spacing and line spacing are in twips; line_spacing_multiple makes 360 a proportion
  // of single spacing rather than a fixed height.
  body.format = {.first_line_indent = -360,
                 .left_indent = 720,
                 .right_indent = 300,
                 .space_before = 120,
                 .line_spacing = 360,
                 .line_spacing_multiple = true};
  const CharFormat red = Format([](CharFormat& f) {
    f.half_points = 21;
    f.colour = Colour{255, 0, 0};
  });
  const CharFormat marked = Format([](CharFormat& f) {
    f.background = Colour{255, 255, 0};
    f.italic = true;
    f.underline = true;
  });
  body.runs = {
      TextRun("话说天下大势，\t分久必合", red),
      TextRun("合久必分", marked),
      TextRun("x", {}),
      TextRun("2", Format([](CharFormat& f) { f.vertical = VerticalPosition::kSuperscript; })),
      TextRun("H", Format([](CharFormat& f) { f.strike = true; })),
      TextRun("2", Format([](CharFormat& f) {
                f.vertical = VerticalPosition::kSubscript;
                f.baseline_offset = -4;
              })),
      TextRun("O" + std::string(rich::kLineBreak) + "见", {}),
      TextRun("示例网站", Format([](CharFormat& f) {
                f.colour = kReservedLinkColours[0];
                f.underline = true;
              }),
              "http://example.com/a"),
      PictureRun({PictureFormat::kPng, PngBytes(4, 2, Qt::blue), 4, 2, 600, 300}),
      TextRun(std::string(1, rich::kPageBreak) + "完", {}),
  };
  // The empty third paragraph checks that a trailing paragraph without runs survives the round
  // trip.
  text.paragraphs = {title, body, Paragraph{}};
  return text;
}

TEST(RichTextBridgeTest, SampleComesBackUnchanged) {
  const RichText sample = Sample();
  EXPECT_EQ(RoundTrip(sample), sample);
}

// --- Models the RTF reader makes ---

struct RtfCase {
  const char* name;
  std::string rtf;
};

void PrintTo(const RtfCase& value, std::ostream* out) {
  *out << value.name;
}

// Uses each case's name as the parameter suffix of the test name.
std::string CaseName(const ::testing::TestParamInfo<RtfCase>& test) {
  return test.param.name;
}

class RtfRoundTripTest : public ::testing::TestWithParam<RtfCase> {};

TEST_P(RtfRoundTripTest, ComesBackUnchanged) {
  // The model ReadRtf produces is taken as given; only the bridge has to keep it unchanged.
  const RichText text = rich::ReadRtf(GetParam().rtf);
  EXPECT_EQ(RoundTrip(text), text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RtfRoundTripTest,
    ::testing::Values(
        RtfCase{"NoText", ""}, RtfCase{"OneEmptyParagraph", R"({\rtf1\par})"},
        RtfCase{"TrailingEmptyParagraph", R"({\rtf1 a\par\par})"},
        RtfCase{"EmptyParagraphsBetween", R"({\rtf1\qc a\par\par\pard\qr\par b})"},
        // Characters the text document keeps for blocks and objects, as text.
        RtfCase{"StructureCharacters",
                R"({\rtf1\uc0 a\u10 b\u13\u10 c\u8233 d\u65532 e\u-560\u-559 f})"},
        RtfCase{"BreaksAndTabs", R"({\rtf1 a\line b\tab c\page d})"},
        RtfCase{"ExplicitAndDefaultFont",
                R"({\rtf1\deff0{\fonttbl{\f0 Arial;}{\f1\fcharset134 \'cb\'ce\'cc\'e5;}})"
                R"(\f0 a\f1 b\plain c})"},
        RtfCase{"DefaultFontUnused", R"({\rtf1\deff0{\fonttbl{\f0 Arial;}{\f1 Courier;}}\f1 a})"},
        RtfCase{"HalfPointSizes", R"({\rtf1\fs21 a\fs1 b\fs200 c})"},
        RtfCase{"ColoursAndBackgrounds",
                R"({\rtf1{\colortbl;\red3\green3\blue253;\red0\green0\blue0;})"
                R"(\cf1 a\highlight2 b\cf2\cb1 c})"},
        RtfCase{"RaisedAndLowered", R"({\rtf1 a\up4 b\dn3 c\super d\sub e\nosupersub\up f})"},
        // The reader keeps a paragraph format where \par ends the paragraph.
        RtfCase{"ParagraphIndents", R"({\rtf1\li1440\ri-20\fi-7\sb1\sa33 a\par})"},
        RtfCase{"LineSpacings", R"({\rtf1\sl360 a\par\pard\sl-300 b\par\pard\sl-300\slmult1 c\par)"
                                R"(\pard\slmult1 d\par\pard\sl0 e\par\pard\sl7\slmult1 f\par})"},
        RtfCase{"Alignments", R"({\rtf1\ql a\par\qc b\par\qr c\par\qj d\par})"},
        RtfCase{"Pictures", R"({\rtf1 {\pict\pngblip\picw4\pich5\picwgoal60\pichgoal75 0a0b})"
                            R"({\pict\jpegblip ffd8}{\pict\wmetafile8\picwgoal-20 0102})"
                            R"({\pict\emfblip\pichgoal99 0304}})"},
        RtfCase{
            "PictureInBoldLink",
            R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt\b a{\pict\pngblip 01}b}}})"}),
    CaseName);

// The documents kept as reader fixtures.
class RtfFileRoundTripTest : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(RtfFileRoundTripTest, ComesBackUnchanged) {
  const RichText text = rich::ReadRtf(testing::ReadFileBytes(GetParam()));
  // Stops a fixture that reads as nothing from passing the comparison with an empty model.
  ASSERT_FALSE(text.paragraphs.empty());
  EXPECT_EQ(RoundTrip(text), text);
}

std::vector<std::filesystem::path> RtfFiles() {
  std::vector<std::filesystem::path> files;
  // MZ_RTF_DATA and MZ_RTF_CORPUS are folder paths set at build time; both are scanned.
  for (const char* folder : {MZ_RTF_DATA, MZ_RTF_CORPUS}) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      // Files ending in .html are skipped; every other file in the folders is read as RTF.
      if (entry.path().extension() != ".html") {
        files.push_back(entry.path());
      }
    }
  }
  return files;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RtfFileRoundTripTest, ::testing::ValuesIn(RtfFiles()),
                         [](const ::testing::TestParamInfo<std::filesystem::path>& file) {
                           std::string name = file.param.stem().string();
                           // gtest accepts only letters, digits and underscores in parameter
                           // names, so every other character of the file stem becomes '_'; the
                           // cast to unsigned char keeps bytes above 127 from reaching isalnum as
                           // negative values.
                           for (char& c : name) {
                             c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           }
                           return name;
                         });

// --- What the document shows ---

TEST(RichTextBridgeTest, ShowsTheModelInDocumentUnits) {
  QTextDocument document;
  FillDocument(Sample(), &document);
  // Filling is not an edit: the document stays unmodified and offers no undo step that would empty
  // it again.
  EXPECT_FALSE(document.isModified());
  EXPECT_FALSE(document.isUndoAvailable());
  ASSERT_EQ(document.blockCount(), 3);
  EXPECT_EQ(document.defaultFont().family(), "宋体");

  const QTextBlock title = document.begin();
  EXPECT_EQ(title.blockFormat().alignment(), Qt::AlignHCenter);
  // Twips become pixels at 96 dpi: 240 / 1440 inch * 96 = 16, and likewise 720 gives the left
  // margin of 48 and -360 the text indent of -24.
  EXPECT_DOUBLE_EQ(title.blockFormat().bottomMargin(), 16);  // 240 twips at 96 dpi
  const QTextCharFormat heading = title.begin().fragment().charFormat();
  EXPECT_EQ(heading.font().family(), "黑体");
  // Half points become points: 36 / 2 = 18, and the body's 21 gives the 10.5 checked below.
  EXPECT_DOUBLE_EQ(heading.fontPointSize(), 18);
  EXPECT_EQ(heading.fontWeight(), QFont::Bold);

  const QTextBlock body = title.next();
  EXPECT_DOUBLE_EQ(body.blockFormat().leftMargin(), 48);
  EXPECT_DOUBLE_EQ(body.blockFormat().textIndent(), -24);
  EXPECT_EQ(body.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
  // A proportional line spacing of 360 is 150 percent, taking 240 as single spacing; the edit test
  // below sets 200 percent and expects 480.
  EXPECT_DOUBLE_EQ(body.blockFormat().lineHeight(), 150);
  EXPECT_TRUE(body.text().contains(QChar::LineSeparator));
  EXPECT_TRUE(body.text().contains(QChar('\f')));

  bool saw_link = false;
  bool saw_picture = false;
  for (auto it = body.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat format = it.fragment().charFormat();
    if (it.fragment().text() == "示例网站") {
      saw_link = true;
      EXPECT_TRUE(format.isAnchor());
      EXPECT_EQ(format.anchorHref(), "http://example.com/a");
      // The model gives this run a reserved link colour; in the document it shows as (3, 3, 253).
      EXPECT_EQ(format.foreground().color(), QColor(3, 3, 253));
    } else if (it.fragment().text() == "话说天下大势，\t分久必合") {
      EXPECT_DOUBLE_EQ(format.fontPointSize(), 10.5);
      EXPECT_EQ(format.foreground().color(), QColor(255, 0, 0));
    } else if (format.isImageFormat()) {
      saw_picture = true;
      const QTextImageFormat image = format.toImageFormat();
      EXPECT_DOUBLE_EQ(image.width(), 40);
      EXPECT_DOUBLE_EQ(image.height(), 20);
      // The image format only names its picture; the decoded pixels are looked up among the
      // document's image resources by that name.
      const QImage shown =
          document.resource(QTextDocument::ImageResource, QUrl(image.name())).value<QImage>();
      EXPECT_EQ(shown.size(), QSize(4, 2));
      EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::blue));
    }
  }
  EXPECT_TRUE(saw_link);
  EXPECT_TRUE(saw_picture);
}

TEST(RichTextBridgeTest, ShowsMetafilesAndBrokenPicturesAsPlaceholders) {
  RichText text;
  text.paragraphs = {Paragraph{
      {},
      {PictureRun({PictureFormat::kEnhancedMetafile, std::string("\x01\x00\x02", 3), 9, 9}),
       PictureRun({PictureFormat::kPng, "not a png", 1, 1})}}};
  QTextDocument document;
  FillDocument(text, &document);
  int placeholders = 0;
  // Counts the fragments whose named image resource decodes to a non-null image; both the metafile
  // and the undecodable PNG must get one.
  for (auto it = document.begin().begin(); !it.atEnd(); ++it) {
    const QString name = it.fragment().charFormat().toImageFormat().name();
    placeholders +=
        !document.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().isNull();
  }
  EXPECT_EQ(placeholders, 2);
  // Reading back gives the original pictures, format and bytes included, not the placeholder
  // images shown.
  EXPECT_EQ(ReadDocument(document), text);
}

TEST(RichTextBridgeTest, RefillingReplacesTextAndPictures) {
  RichText first;
  first.paragraphs = {Paragraph{{}, {PictureRun({PictureFormat::kPng, PngBytes(1, 1, Qt::red)})}},
                      Paragraph{{}, {TextRun("旧")}}};
  RichText second;
  second.paragraphs = {
      Paragraph{{}, {PictureRun({PictureFormat::kPng, PngBytes(2, 2, Qt::green)})}}};
  QTextDocument document;
  FillDocument(first, &document);
  FillDocument(second, &document);
  // A second fill replaces everything from the first; reading back gives exactly the second model,
  // with no leftover paragraph or picture.
  EXPECT_EQ(ReadDocument(document), second);
}

// --- Edits through the text cursor ---

TEST(RichTextBridgeTest, EditsComeBackInTheModel) {
  QTextDocument document;
  FillDocument(Sample(), &document);

  // Bold text typed at the start of the body, and the body aligned right.
  QTextCursor cursor(document.begin().next());
  // Starts from the format at the cursor, so the typed text keeps the red run's font size and
  // colour and adds only bold.
  QTextCharFormat bold = cursor.charFormat();
  bold.setFontWeight(QFont::Bold);
  cursor.insertText("开头", bold);
  QTextBlockFormat right;
  right.setAlignment(Qt::AlignRight);
  cursor.mergeBlockFormat(right);
  // The spacing dialog changes the body's line height.
  QTextBlockFormat double_spaced;
  double_spaced.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
  cursor.mergeBlockFormat(double_spaced);
  // Text typed into the empty last paragraph.
  cursor.movePosition(QTextCursor::End);
  cursor.insertText("尾");

  RichText expected = Sample();
  Paragraph& body = expected.paragraphs[1];
  // The expected new run is a copy of the body's first run with the typed text and bold set.
  rich::Run added = body.runs[0];
  added.text = "开头";
  added.format.bold = true;
  body.runs.insert(body.runs.begin(), added);
  body.format.alignment = Alignment::kRight;
  body.format.line_spacing = 480;
  // An empty paragraph types in the format of the text before it: the body's first run.
  expected.paragraphs[2].runs = {TextRun("尾", body.runs[1].format)};
  EXPECT_EQ(ReadDocument(document), expected);
}

TEST(RichTextBridgeTest, TextTypedBesideAStandInStaysText) {
  RichText text;
  text.paragraphs = {Paragraph{{}, {TextRun("a\nb")}}};
  QTextDocument document;
  FillDocument(text, &document);
  QTextCursor cursor(&document);
  cursor.setPosition(2);  // after the stand-in, in its format
  cursor.insertText("xy");
  // The typed text must join the run as ordinary text, leaving one run instead of being split off
  // or read as a break.
  ASSERT_EQ(ReadDocument(document).paragraphs[0].runs.size(), 1u);
  EXPECT_EQ(ReadDocument(document).paragraphs[0].runs[0].text, "a\nxyb");
}

TEST(RichTextBridgeTest, ReadsADocumentWrittenWithoutTheModel) {
  QTextDocument document;
  // An empty document reads as a model with no paragraphs.
  EXPECT_TRUE(ReadDocument(document).paragraphs.empty());
  QFont font("Serif");
  font.setPointSizeF(10.5);
  document.setDefaultFont(font);
  QTextCursor cursor(&document);
  cursor.insertText("一\n二");
  const QImage image(3, 2, QImage::Format_RGB32);
  document.addResource(QTextDocument::ImageResource, QUrl("inserted:1"), image);
  QTextImageFormat inserted;
  inserted.setName("inserted:1");
  inserted.setWidth(3);
  cursor.insertImage(inserted);

  const RichText read = ReadDocument(document);
  EXPECT_EQ(read.default_font, ToUtf8(document.defaultFont().family()));
  ASSERT_EQ(read.paragraphs.size(), 2u);
  EXPECT_EQ(read.paragraphs[0].runs, std::vector<rich::Run>{TextRun(
                                         "一", Format([](CharFormat& f) { f.half_points = 21; }))});
  // The second paragraph holds the text after the newline and then the inserted image.
  ASSERT_EQ(read.paragraphs[1].runs.size(), 2u);
  const Picture& picture = *read.paragraphs[1].runs[1].picture;
  // The image added as a resource comes back as PNG bytes that decode to the same 3x2 size.
  EXPECT_EQ(picture.format, PictureFormat::kPng);
  EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(picture.data)).size(), QSize(3, 2));
  EXPECT_EQ(picture.width, 3);
  // The shown width of 3 pixels becomes 3 * 15 = 45 twips at 96 dpi; no height was set on the
  // format, so shown_height stays 0.
  EXPECT_EQ(picture.shown_width, 45);
  EXPECT_EQ(picture.shown_height, 0);
}

TEST(RichTextBridgeTest, CopiedPictureKeepsItsOriginalBytes) {
  RichText text;
  // The bytes cannot be decoded as an image, so they can only come back if the bridge keeps them
  // itself.
  const Picture jpeg{PictureFormat::kJpeg, "\xff\xd8 not decodable", 7, 8, 150, 0};
  text.paragraphs = {Paragraph{{}, {PictureRun(jpeg)}}};
  QTextDocument document;
  FillDocument(text, &document);
  // Copy and paste go through HTML, which keeps the image's name and size only.
  QTextCursor cursor(&document);
  cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
  const QString html = cursor.selection().toHtml();
  cursor.movePosition(QTextCursor::End);
  cursor.insertFragment(QTextDocumentFragment::fromHtml(html, &document));

  const RichText read = ReadDocument(document);
  ASSERT_EQ(read.paragraphs.size(), 1u);
  ASSERT_EQ(read.paragraphs[0].runs.size(), 2u);
  // The second run is the pasted copy; its equality with `jpeg` means the format, bytes and both
  // sizes come back from the image name and size alone.
  EXPECT_EQ(read.paragraphs[0].runs[1].picture, jpeg);
}

TEST(RichTextBridgeTest, ColoursConvert) {
  const Colour colour{3, 4, 252};
  EXPECT_EQ(ToQColor(colour), QColor(3, 4, 252));
  EXPECT_EQ(ToColour(ToQColor(colour)), colour);
  // A colour given in HSV converts to its RGB components, so ToColour does not depend on how the
  // QColor was specified.
  EXPECT_EQ(ToColour(QColor::fromHsv(0, 255, 255)), (Colour{255, 0, 0}));
}

}  // namespace
}  // namespace mz::gui
