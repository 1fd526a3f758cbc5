#include "rich_text_bridge.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QUrl>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "qt_text.h"

Q_DECLARE_METATYPE(mz::rich::Picture)

namespace mz::gui {
namespace {

// Document units are pixels at 96 dpi; an inch is 1440 twips.
constexpr double kTwipsPerPixel = 15.0;

// What the formats carry beside Qt's own properties (a block of user properties apart
// from those the editor may use).
enum Property : int {
  kBaselineOffset = QTextFormat::UserProperty + 0x100,  // char: half-points, raised > 0
  kStandInFor,                                          // char: the character a stand-in shows
  kLineSpacing,                                         // block: the model's line_spacing
  kLineSpacingMultiple,                                 // block: the model's line_spacing_multiple
  kSingleEmptyParagraph,  // block: an empty document that is one paragraph, not none
};

// The model's default font name, a dynamic property of the document.
constexpr char kDefaultFontName[] = "mzDefaultFont";

constexpr char16_t kFrameStart = 0xFDD0;
constexpr char16_t kFrameEnd = 0xFDD1;

int32_t RoundToInt32(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  return static_cast<int32_t>(std::clamp<double>(
      std::round(value), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double ToPixels(double twips) {
  return twips / kTwipsPerPixel;
}
int32_t ToTwips(double pixels) {
  return RoundToInt32(pixels * kTwipsPerPixel);
}

// --- Characters ---

// The character shown in place of `c` when the document would take `c` for a block or
// object boundary; none for an ordinary character.
std::optional<QChar> StandInFor(QChar c) {
  switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case QChar::ParagraphSeparator:
      return QChar(QChar::LineSeparator);
    case QChar::ObjectReplacementCharacter:
    case kFrameStart:
    case kFrameEnd:
      return QChar(QChar::ReplacementCharacter);
    default:
      return std::nullopt;
  }
}

void InsertText(QTextCursor* cursor, const QString& text, const QTextCharFormat& format) {
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const std::optional<QChar> stand_in = StandInFor(text[i]);
    if (!stand_in) {
      continue;
    }
    if (i > start) {
      cursor->insertText(text.mid(start, i - start), format);
    }
    QTextCharFormat marked = format;
    marked.setProperty(kStandInFor, static_cast<int>(text[i].unicode()));
    cursor->insertText(QString(*stand_in), marked);
    start = i + 1;
  }
  if (start < text.size()) {
    cursor->insertText(text.mid(start), format);
  }
}

// The text of a fragment with its stand-ins turned back into the characters they stand
// for. Text typed next to a stand-in takes its format, so only the stand-in character
// itself is turned back.
std::string FragmentText(QString text, const QTextCharFormat& format) {
  if (format.hasProperty(kStandInFor)) {
    const QChar original(static_cast<char16_t>(format.intProperty(kStandInFor)));
    const std::optional<QChar> stand_in = StandInFor(original);
    for (QChar& c : text) {
      if (stand_in && c == *stand_in) {
        c = original;
      }
    }
  }
  return ToUtf8(text);
}

// --- Character formats ---

QTextCharFormat ToQtFormat(const rich::CharFormat& format, const std::string& link) {
  QTextCharFormat out;
  if (!format.font.empty()) {
    out.setFontFamilies({ToQString(format.font)});
  }
  if (format.half_points > 0) {
    out.setFontPointSize(format.half_points / 2.0);
  }
  if (format.colour) {
    out.setForeground(ToQColor(*format.colour));
  }
  if (format.background) {
    out.setBackground(ToQColor(*format.background));
  }
  if (format.bold) {
    out.setFontWeight(QFont::Bold);
  }
  out.setFontItalic(format.italic);
  out.setFontUnderline(format.underline);
  out.setFontStrikeOut(format.strike);
  if (format.vertical == rich::VerticalPosition::kSuperscript) {
    out.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  } else if (format.vertical == rich::VerticalPosition::kSubscript) {
    out.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  }
  if (format.baseline_offset != 0) {
    out.setProperty(kBaselineOffset, format.baseline_offset);
    if (format.half_points > 0) {
      // Qt raises by a share of the font's height; the font size stands in for it.
      out.setBaselineOffset(100.0 * format.baseline_offset / format.half_points);
    }
  }
  if (!link.empty()) {
    out.setAnchor(true);
    out.setAnchorHref(ToQString(link));
  }
  return out;
}

rich::CharFormat ToCharFormat(const QTextCharFormat& format, int32_t default_half_points) {
  rich::CharFormat out;
  const QStringList families = format.fontFamilies().toStringList();
  if (!families.isEmpty()) {
    out.font = ToUtf8(families.front());
  }
  out.half_points =
      format.fontPointSize() > 0 ? RoundToInt32(format.fontPointSize() * 2) : default_half_points;
  if (format.hasProperty(QTextFormat::ForegroundBrush) &&
      format.foreground().style() != Qt::NoBrush) {
    out.colour = ToColour(format.foreground().color());
  }
  if (format.hasProperty(QTextFormat::BackgroundBrush) &&
      format.background().style() != Qt::NoBrush) {
    out.background = ToColour(format.background().color());
  }
  out.bold = format.fontWeight() >= QFont::DemiBold;
  out.italic = format.fontItalic();
  out.underline = format.fontUnderline() || format.underlineStyle() != QTextCharFormat::NoUnderline;
  out.strike = format.fontStrikeOut();
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
    out.vertical = rich::VerticalPosition::kSuperscript;
  } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
    out.vertical = rich::VerticalPosition::kSubscript;
  }
  out.baseline_offset = format.intProperty(kBaselineOffset);
  return out;
}

// --- Paragraph formats ---

Qt::Alignment ToQtAlignment(rich::Alignment alignment) {
  switch (alignment) {
    case rich::Alignment::kLeft:
      break;
    case rich::Alignment::kRight:
      return Qt::AlignRight;
    case rich::Alignment::kCentre:
      return Qt::AlignHCenter;
    case rich::Alignment::kJustify:
      return Qt::AlignJustify;
  }
  return Qt::AlignLeft;
}

rich::Alignment ToAlignment(Qt::Alignment alignment) {
  if (alignment & Qt::AlignJustify) {
    return rich::Alignment::kJustify;
  }
  if (alignment & Qt::AlignHCenter) {
    return rich::Alignment::kCentre;
  }
  if (alignment & Qt::AlignRight) {
    return rich::Alignment::kRight;
  }
  return rich::Alignment::kLeft;
}

struct LineHeight {
  int type = QTextBlockFormat::SingleHeight;
  double height = 0;

  friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

// How the document shows a paragraph's line spacing. A multiple is shown by its size
// whatever its sign.
LineHeight ToLineHeight(int32_t spacing, bool multiple) {
  if (multiple) {
    if (spacing == 0) {
      return {};
    }
    return {QTextBlockFormat::ProportionalHeight, std::abs(static_cast<double>(spacing)) / 2.4};
  }
  if (spacing > 0) {
    return {QTextBlockFormat::MinimumHeight, ToPixels(spacing)};
  }
  if (spacing < 0) {
    return {QTextBlockFormat::FixedHeight, ToPixels(-static_cast<double>(spacing))};
  }
  return {};
}

// The model's spacing as kept in the block while the block still shows it; otherwise
// the spacing the block shows (an edit changed it, or the block is not ours).
void ReadLineSpacing(const QTextBlockFormat& block, rich::ParagraphFormat* out) {
  const LineHeight shown{block.lineHeightType(), block.lineHeight()};
  if (block.hasProperty(kLineSpacing)) {
    const int32_t spacing = block.intProperty(kLineSpacing);
    const bool multiple = block.boolProperty(kLineSpacingMultiple);
    if (ToLineHeight(spacing, multiple) == shown) {
      out->line_spacing = spacing;
      out->line_spacing_multiple = multiple;
      return;
    }
  }
  switch (shown.type) {
    case QTextBlockFormat::ProportionalHeight:
      out->line_spacing = RoundToInt32(shown.height * 2.4);
      out->line_spacing_multiple = true;
      break;
    case QTextBlockFormat::FixedHeight:
      out->line_spacing = -ToTwips(shown.height);
      break;
    case QTextBlockFormat::MinimumHeight:
      out->line_spacing = ToTwips(shown.height);
      break;
    default:
      break;
  }
}

QTextBlockFormat ToQtFormat(const rich::ParagraphFormat& format) {
  QTextBlockFormat out;
  out.setAlignment(ToQtAlignment(format.alignment));
  out.setLeftMargin(ToPixels(format.left_indent));
  out.setRightMargin(ToPixels(format.right_indent));
  out.setTextIndent(ToPixels(format.first_line_indent));
  out.setTopMargin(ToPixels(format.space_before));
  out.setBottomMargin(ToPixels(format.space_after));
  const LineHeight line = ToLineHeight(format.line_spacing, format.line_spacing_multiple);
  if (line.type != QTextBlockFormat::SingleHeight) {
    out.setLineHeight(line.height, line.type);
  }
  if (format.line_spacing != 0 || format.line_spacing_multiple) {
    out.setProperty(kLineSpacing, format.line_spacing);
    out.setProperty(kLineSpacingMultiple, format.line_spacing_multiple);
  }
  return out;
}

rich::ParagraphFormat ToParagraphFormat(const QTextBlockFormat& block,
                                        const QTextDocument& document) {
  rich::ParagraphFormat out;
  out.alignment = ToAlignment(block.alignment());
  // Indent steps (as list and quote indents use them) count into the left indent.
  out.left_indent = ToTwips(block.leftMargin() + block.indent() * document.indentWidth());
  out.right_indent = ToTwips(block.rightMargin());
  out.first_line_indent = ToTwips(block.textIndent());
  out.space_before = ToTwips(block.topMargin());
  out.space_after = ToTwips(block.bottomMargin());
  ReadLineSpacing(block, &out);
  return out;
}

// --- Pictures ---

constexpr QLatin1StringView kPictureScheme("mzpicture:");

QString PictureName(int number) {
  return kPictureScheme + QString::number(number);
}

// Where the original of the picture shown as `name` is kept.
QUrl SourceUrl(const QString& name) {
  return QUrl(name + QStringLiteral("#source"));
}

QImage Placeholder() {
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(QColor(0xd0, 0xd0, 0xd0));
  return image;
}

QImage DisplayImage(const rich::Picture& picture) {
  if (picture.format == rich::PictureFormat::kPng || picture.format == rich::PictureFormat::kJpeg) {
    QImage image = QImage::fromData(
        QByteArrayView(picture.data.data(), static_cast<qsizetype>(picture.data.size())));
    if (!image.isNull()) {
      return image;
    }
  }
  return Placeholder();
}

void InsertPicture(QTextCursor* cursor, const rich::Picture& picture, const QTextCharFormat& format,
                   int number) {
  QTextDocument* document = cursor->document();
  const QString name = PictureName(number);
  document->addResource(QTextDocument::ImageResource, QUrl(name), DisplayImage(picture));
  document->addResource(QTextDocument::UserResource, SourceUrl(name), QVariant::fromValue(picture));
  QTextImageFormat image;
  image.merge(format);
  image.setName(name);
  // A size of zero or less means the picture's own size.
  if (picture.shown_width > 0) {
    image.setWidth(ToPixels(picture.shown_width));
  }
  if (picture.shown_height > 0) {
    image.setHeight(ToPixels(picture.shown_height));
  }
  cursor->insertImage(image);
}

QImage ToImage(const QVariant& resource) {
  switch (resource.metaType().id()) {
    case QMetaType::QImage:
      return resource.value<QImage>();
    case QMetaType::QPixmap:
      return resource.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
      return QImage::fromData(resource.toByteArray());
    default:
      return {};
  }
}

// The picture shown by `image`: its original when this bridge inserted it, else the
// shown image as PNG; none when the document has no such image.
std::optional<rich::Picture> ReadPicture(const QTextImageFormat& image,
                                         const QTextDocument& document) {
  const QString name = image.name();
  std::optional<rich::Picture> picture;
  if (name.startsWith(kPictureScheme)) {
    const QVariant source = document.resource(QTextDocument::UserResource, SourceUrl(name));
    if (source.metaType() == QMetaType::fromType<rich::Picture>()) {
      picture = source.value<rich::Picture>();
    }
  }
  if (!picture) {
    const QImage shown = ToImage(document.resource(QTextDocument::ImageResource, QUrl(name)));
    if (shown.isNull()) {
      return std::nullopt;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    shown.save(&buffer, "PNG");
    picture.emplace();
    picture->data = png.toStdString();
    picture->width = shown.width();
    picture->height = shown.height();
  }
  // A shown size the document cannot show (zero or less) stays as the original had it.
  picture->shown_width = image.hasProperty(QTextFormat::ImageWidth)
                             ? ToTwips(image.width())
                             : std::min(picture->shown_width, 0);
  picture->shown_height = image.hasProperty(QTextFormat::ImageHeight)
                              ? ToTwips(image.height())
                              : std::min(picture->shown_height, 0);
  return picture;
}

// --- Reading runs ---

void AppendRun(rich::Run run, std::vector<rich::Run>* runs) {
  if (!run.picture && run.text.empty()) {
    return;
  }
  if (!run.picture && !runs->empty() && !runs->back().picture &&
      runs->back().format == run.format && runs->back().link == run.link) {
    runs->back().text += run.text;
    return;
  }
  runs->push_back(std::move(run));
}

void ReadFragment(const QTextFragment& fragment, const QTextDocument& document,
                  int32_t default_half_points, std::vector<rich::Run>* runs) {
  const QTextCharFormat format = fragment.charFormat();
  rich::Run base;
  base.format = ToCharFormat(format, default_half_points);
  if (format.isAnchor()) {
    base.link = ToUtf8(format.anchorHref());
  }
  if (!format.isImageFormat()) {
    base.text = FragmentText(fragment.text(), format);
    AppendRun(std::move(base), runs);
    return;
  }
  // An image fragment holds one object character per picture, and text typed with the
  // picture's format.
  QString typed;
  const auto add_typed = [&] {
    rich::Run run = base;
    run.text = ToUtf8(typed);
    AppendRun(std::move(run), runs);
    typed.clear();
  };
  for (const QChar c : fragment.text()) {
    if (c != QChar::ObjectReplacementCharacter) {
      typed += c;
      continue;
    }
    add_typed();
    if (std::optional<rich::Picture> picture = ReadPicture(format.toImageFormat(), document)) {
      rich::Run run = base;
      run.picture = std::move(picture);
      AppendRun(std::move(run), runs);
    }
  }
  add_typed();
}

}  // namespace

void FillDocument(const rich::RichText& text, QTextDocument* document) {
  const bool undo = document->isUndoRedoEnabled();
  document->setUndoRedoEnabled(false);
  document->clear();
  document->setProperty(kDefaultFontName, ToQString(text.default_font));
  if (!text.default_font.empty()) {
    QFont font = document->defaultFont();
    font.setFamilies({ToQString(text.default_font)});
    document->setDefaultFont(font);
  }

  QTextCursor cursor(document);
  cursor.beginEditBlock();
  int pictures = 0;
  // What text typed into an empty paragraph looks like: the paragraph's first text,
  // else the text before it; never a link.
  QTextCharFormat typing;
  for (size_t i = 0; i < text.paragraphs.size(); ++i) {
    const rich::Paragraph& paragraph = text.paragraphs[i];
    const auto first_text = std::find_if(paragraph.runs.begin(), paragraph.runs.end(),
                                         [](const rich::Run& run) { return !run.picture; });
    if (first_text != paragraph.runs.end()) {
      typing = ToQtFormat(first_text->format, "");
    }
    if (i == 0) {
      cursor.setBlockFormat(ToQtFormat(paragraph.format));
      cursor.setBlockCharFormat(typing);
    } else {
      cursor.insertBlock(ToQtFormat(paragraph.format), typing);
    }
    for (const rich::Run& run : paragraph.runs) {
      const QTextCharFormat format = ToQtFormat(run.format, run.link);
      InsertText(&cursor, ToQString(run.text), format);
      if (run.picture) {
        InsertPicture(&cursor, *run.picture, format, ++pictures);
      }
    }
  }
  if (text.paragraphs.size() == 1 && document->isEmpty()) {
    QTextBlockFormat block = cursor.blockFormat();
    block.setProperty(kSingleEmptyParagraph, true);
    cursor.setBlockFormat(block);
  }
  cursor.endEditBlock();
  document->setUndoRedoEnabled(undo);
  document->setModified(false);
}

rich::RichText ReadDocument(const QTextDocument& document) {
  rich::RichText text;
  const double default_points = document.defaultFont().pointSizeF();
  const int32_t default_half_points =
      default_points > 0 ? RoundToInt32(default_points * 2) : rich::kDefaultHalfPoints;

  const QTextBlock first = document.begin();
  const bool no_paragraphs = document.blockCount() == 1 && first.length() <= 1 &&
                             !first.blockFormat().boolProperty(kSingleEmptyParagraph);
  if (!no_paragraphs) {
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
      rich::Paragraph paragraph;
      paragraph.format = ToParagraphFormat(block.blockFormat(), document);
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().isValid()) {
          ReadFragment(it.fragment(), document, default_half_points, &paragraph.runs);
        }
      }
      text.paragraphs.push_back(std::move(paragraph));
    }
  }

  const QVariant kept_font = document.property(kDefaultFontName);
  if (kept_font.isValid()) {
    text.default_font = ToUtf8(kept_font.toString());
  } else {
    // A document this bridge did not fill: its default font counts where text uses it.
    for (const rich::Paragraph& paragraph : text.paragraphs) {
      for (const rich::Run& run : paragraph.runs) {
        if (run.format.font.empty()) {
          text.default_font = ToUtf8(document.defaultFont().family());
        }
      }
    }
  }
  return text;
}

QColor ToQColor(const rich::Colour& colour) {
  return QColor(colour.red, colour.green, colour.blue);
}

rich::Colour ToColour(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return {static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
          static_cast<uint8_t>(rgb.blue())};
}

}  // namespace mz::gui
