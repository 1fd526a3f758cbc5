// Text-to-page conversion: plain text as the body of a web page, one paragraph per
// line, laid out by the text spacing settings.
//
// Each paragraph opens with
//   <p style="line-height: L%;margin-top: T; margin-bottom: B; text-indent: I; ">
// (L the line spacing factor times 100, T and B the space before and after, I the
// first-line indent without its sign), followed, when a font of more than 5 points
// with a face is set, by <font size="S" color="#RRGGBB" face="F"> (S from the point
// size: 8 -> 1, 9-10 -> 2, 11-12 -> 3, 13-14 -> 4, 15-18 -> 5, 19-24 -> 6, 25-36 -> 7,
// else 3). The text is escapes "&", "<", ">" and '"'; every line break closes the
// paragraph ("</Font></p>" or "</p>") and opens the next; an empty paragraph holds a
// full-width space so that it keeps its height.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mz {

struct TextSpacing {
  double line_factor = 0;  // 0: none set (150%)
  int space_before = 0;
  int space_after = 0;
  int first_line_indent = 0;
  int font_points = 0;
  std::string font_face;  // GBK
  uint32_t colour = 0;    // 0xRRGGBB
};

// The page body for `gbk_text` (lines ended by CR LF or LF), in GBK.
std::string TextToPageBody(std::string_view gbk_text, const TextSpacing& spacing = {});

// The HTML font size for a point size.
int HtmlFontSize(int points);

}  // namespace mz
