/*
 * Reads, writes and removes the fixed 144-byte title-format file of a settings folder's picture
 * folder, mapping its byte fields to a TextTitleFormat, and applies such a format to the first
 * non-blank paragraph of a rich text. Reading accepts only a file at least the layout's size that
 * names a non-blank font and a positive point size. Writing starts from a zero-filled buffer, so
 * bytes outside the fields stay zero, and replaces the file atomically. FormatTextTitle counts
 * characters as if every line ended with CR LF.
 */
#include "app/text_title_format.h"

#include <span>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/coding.h"
#include "base/gbk.h"
#include "base/short_string.h"

namespace mz {
namespace {

// Byte offsets of the fields; the font field takes 51 bytes, a length byte plus up to 50 GBK
// bytes, and every byte outside the fields stays zero.
constexpr size_t kFontName = 0;
constexpr size_t kFontNameWidth = 51;
constexpr size_t kPointSize = 52;
constexpr size_t kColour = 56;
constexpr size_t kStyle = 60;
constexpr size_t kCentred = 61;
constexpr size_t kTitleLimit = 88;
constexpr uint8_t kBold = 1, kItalic = 2, kUnderline = 4, kStrike = 8;
// A title line ends within this many characters of the document's start.
constexpr size_t kTitleSearchLength = 500;

// Counts UTF-8 characters by skipping continuation bytes (10xxxxxx): "aé" is three bytes and
// counts as two.
size_t CharacterCount(std::string_view utf8) {
  size_t count = 0;
  for (char byte : utf8) {
    count += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
  }
  return count;
}

std::string ParagraphText(const rich::Paragraph& paragraph) {
  std::string text;
  for (const rich::Run& run : paragraph.runs) {
    text += run.text;
  }
  return text;
}

}  // namespace

std::filesystem::path TextTitleFile(const SettingsFolder& folder) {
  return folder.PictureFolder() / "txtbt";
}

std::optional<TextTitleFormat> ReadTextTitleFormat(const SettingsFolder& folder) {
  Result<std::optional<std::string>> file = ReadFileIfExists(TextTitleFile(folder));
  // A read error is treated like a missing file, and a longer file is read by its first 144 bytes
  // only.
  if (!file.ok() || !file->has_value() || (*file)->size() < kTextTitleFileSize) {
    return std::nullopt;
  }
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>((*file)->data()),
                                       kTextTitleFileSize);
  TextTitleFormat format;
  format.font = gbk::ToUtf8Lossy(ReadShortString(bytes, kFontName, kFontNameWidth));
  format.point_size = GetI32(bytes, kPointSize);
  format.colour = GetI32(bytes, kColour);
  const uint8_t style = GetU8(bytes, kStyle);
  format.bold = (style & kBold) != 0;
  format.italic = (style & kItalic) != 0;
  format.underline = (style & kUnderline) != 0;
  format.strike = (style & kStrike) != 0;
  format.centred = GetU8(bytes, kCentred) == 1;
  const int32_t limit = GetI32(bytes, kTitleLimit);
  // Any stored value of 1 or less, including the zero a default write leaves, falls back to 80; a
  // stored 60 stays 60.
  format.title_limit = limit > 1 ? static_cast<size_t>(limit) : kDefaultTitleLimit;
  if (TrimBlanks(format.font).empty() || format.point_size <= 0) {
    return std::nullopt;
  }
  return format;
}

Status WriteTextTitleFormat(const SettingsFolder& folder, const TextTitleFormat& format) {
  std::vector<uint8_t> bytes(kTextTitleFileSize, 0);
  WriteShortString(bytes, kFontName, kFontNameWidth, gbk::FromUtf8Lossy(format.font));
  PutI32(bytes, kPointSize, format.point_size);
  PutI32(bytes, kColour, format.colour);
  PutU8(bytes, kStyle,
        static_cast<uint8_t>((format.bold ? kBold : 0) | (format.italic ? kItalic : 0) |
                             (format.underline ? kUnderline : 0) | (format.strike ? kStrike : 0)));
  PutU8(bytes, kCentred, format.centred ? 1 : 0);
  // The default limit is left as zero bytes, which reading turns back into 80.
  if (format.title_limit != kDefaultTitleLimit) {
    PutI32(bytes, kTitleLimit, static_cast<int32_t>(format.title_limit));
  }
  return WriteFileAtomically(
      TextTitleFile(folder),
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
      MissingFolder::kCreate);
}

void RemoveTextTitleFormat(const SettingsFolder& folder) {
  std::error_code ignored;
  std::filesystem::remove(TextTitleFile(folder), ignored);
}

bool FormatTextTitle(rich::RichText& text, const TextTitleFormat& format) {
  size_t characters = 0;
  for (size_t n = 0; n < text.paragraphs.size(); ++n) {
    rich::Paragraph& paragraph = text.paragraphs[n];
    const std::string line = ParagraphText(paragraph);
    // A blank first line of three spaces adds 5, so a following title "Title" brings the count to
    // 12, which must not pass 500.
    characters += CharacterCount(line) + 2;  // the line end counts as CR LF
    if (TrimBlanks(line).empty()) {
      // Blank lines before the title only add to the count; once they pass 500, no title can
      // follow.
      if (characters > kTitleSearchLength) {
        return false;
      }
      continue;
    }
    // The last paragraph has no line end after it, so a text of one paragraph never gets a title.
    const bool ends_with_line_end = n + 1 < text.paragraphs.size();
    if (!ends_with_line_end || characters > kTitleSearchLength ||
        gbk::FromUtf8Lossy(TrimBlanks(line)).size() >= format.title_limit) {
      return false;
    }
    for (rich::Run& run : paragraph.runs) {
      run.format.font = format.font;
      // Run sizes are kept in half points, so a 12-point format gives 24.
      run.format.half_points = format.point_size * 2;
      // The 0x00BBGGRR value is split low byte first: 0x000000FF gives red 255, green 0, blue 0.
      run.format.colour = rich::Colour{static_cast<uint8_t>(format.colour & 0xFF),
                                       static_cast<uint8_t>((format.colour >> 8) & 0xFF),
                                       static_cast<uint8_t>((format.colour >> 16) & 0xFF)};
      run.format.bold = format.bold;
      run.format.italic = format.italic;
      run.format.underline = format.underline;
      run.format.strike = format.strike;
    }
    if (format.centred) {
      paragraph.format.alignment = rich::Alignment::kCentre;
    }
    // Only the first non-blank paragraph is ever tried; the loop ends there either way.
    return true;
  }
  return false;
}

}  // namespace mz
