/*
 * Renders plain GBK text as a web-page body, one paragraph per line. TextToPageBody builds one
 * opening-tag prefix from the spacing settings, uses HtmlFontSize for the optional font tag and
 * Escaped for each line, and joins the lines with the matching closing tags.
 */
#include "import/text_to_page.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace mz {
namespace {

// "　", the full-width space, in GBK.
constexpr std::string_view kFullWidthSpace = "\xA1\xA1";

// Escapes only the four characters shown; a single quote and every GBK byte pass through
// unchanged.
std::string Escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// A point size outside every listed range falls back to 3, as for 12 points; for example 6, 7 and
// 40 all give 3.
int HtmlFontSize(int points) {
  if (points == 8) return 1;
  if (points >= 9 && points <= 10) return 2;
  if (points >= 11 && points <= 12) return 3;
  if (points >= 13 && points <= 14) return 4;
  if (points >= 15 && points <= 18) return 5;
  if (points >= 19 && points <= 24) return 6;
  if (points >= 25 && points <= 36) return 7;
  return 3;
}

std::string TextToPageBody(std::string_view gbk_text, const TextSpacing& spacing) {
  // A factor of 1.5 gives 150, and 1.25 rounds to 125; zero or a negative factor gives the 150
  // default.
  const long line = spacing.line_factor > 0 ? std::lround(spacing.line_factor * 100) : 150;
  std::string prefix = "<p style=\"line-height: " + std::to_string(line) +
                       "%;margin-top: " + std::to_string(spacing.space_before) +
                       "; margin-bottom: " + std::to_string(spacing.space_after) +
                       "; text-indent: " + std::to_string(std::abs(spacing.first_line_indent)) +
                       "; \">";
  // The font tag needs both a size over 5 points and a face; a face with 5 points or fewer adds no
  // tag.
  const bool font = spacing.font_points > 5 && !spacing.font_face.empty();
  if (font) {
    char colour[8];
    // Only the low 24 bits are printed, as six upper-case hex digits; 0x12abcdef gives "ABCDEF".
    std::snprintf(colour, sizeof colour, "%06X", spacing.colour & 0xFFFFFF);
    prefix += "<font size=\"" + std::to_string(HtmlFontSize(spacing.font_points)) +
              "\" color=\"#" + colour + "\" face=\"" + spacing.font_face + "\">";
  }
  const std::string closing = font ? "</font></p>" : "</p>";
  std::string body = prefix;
  size_t start = 0;
  while (true) {
    // Splitting on LF alone and then dropping one trailing CR handles both CR LF and LF endings;
    // "a\r\n\r\nb" gives three paragraphs: "a", a full-width space, then "b".
    size_t end = gbk_text.find('\n', start);
    std::string_view line_text =
        gbk_text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!line_text.empty() && line_text.back() == '\r') {
      line_text.remove_suffix(1);
    }
    body += line_text.empty() ? std::string(kFullWidthSpace) : Escaped(line_text);
    // Text ending in a line break still gets a final paragraph, holding the full-width space;
    // empty text gives one such paragraph.
    if (end == std::string_view::npos) {
      break;
    }
    body += closing + prefix;
    start = end + 1;
  }
  return body + closing;
}

}  // namespace mz
