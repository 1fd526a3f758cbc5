// The rich-text model: what a rich-text document holds, without any window.
//
// A document is a list of paragraphs; a paragraph has a format and a list of runs; a
// run is text (or one picture) with one character format and, when it is part of a
// hyperlink, the link's target. The RTF reader builds this model, the RTF writer
// stores it, the desktop program maps it to its text view, and search, export and the
// page-flip view read its text.
//
// Text in the model is UTF-8 (book texts are GBK; the RTF codec converts at its
// edges). Inside a run's text:
//   '\t'    a tab (table cells are also separated by tabs, see below)
//   U+2028  a line break inside the paragraph
//   '\f'    a page break
// A paragraph break is never a character: it is the end of a Paragraph.
//
// Tables are kept as text in order: each table row becomes one paragraph whose cells
// are separated by tabs. Distances are in twips (1/20 point) as RTF holds them; font
// sizes in half-points.
//
// Invariants of a model made by the reader (the writer accepts any model): runs hold
// non-empty text or exactly one picture and no text; neighbouring text runs with the
// same format and link are merged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mz::rich {

struct Colour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;

  friend bool operator==(const Colour&, const Colour&) = default;
};

enum class VerticalPosition : uint8_t { kNormal, kSuperscript, kSubscript };

// RTF's own default font size: 12 points.
inline constexpr int32_t kDefaultHalfPoints = 24;

struct CharFormat {
  // The font's name; empty = the document's default font (RichText::default_font).
  std::string font;
  int32_t half_points = kDefaultHalfPoints;
  std::optional<Colour> colour;      // none = the automatic (window text) colour
  std::optional<Colour> background;  // none = no background
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  VerticalPosition vertical = VerticalPosition::kNormal;
  // Raised (> 0) or lowered (< 0) baseline in half-points; the spacing dialog's
  // line-spacing value is applied as such an offset.
  int32_t baseline_offset = 0;

  friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

enum class Alignment : uint8_t { kLeft, kRight, kCentre, kJustify };

struct ParagraphFormat {
  Alignment alignment = Alignment::kLeft;
  int32_t first_line_indent = 0;  // relative to left_indent; negative = hanging
  int32_t left_indent = 0;
  int32_t right_indent = 0;
  int32_t space_before = 0;
  int32_t space_after = 0;
  // 0 = single spacing. > 0 at least, < 0 exactly that many twips; with
  // line_spacing_multiple the value is in 240ths of a line instead.
  int32_t line_spacing = 0;
  bool line_spacing_multiple = false;

  friend bool operator==(const ParagraphFormat&, const ParagraphFormat&) = default;
};

enum class PictureFormat : uint8_t {
  kPng,
  kJpeg,
  // Kept as placeholders: their bytes are carried, not drawn.
  kWindowsMetafile,
  kEnhancedMetafile,
};

struct Picture {
  PictureFormat format = PictureFormat::kPng;
  std::string data;  // the picture file's bytes
  // Size of the picture itself (pixels for bitmaps, as the RTF \picw/\pich give it).
  int32_t width = 0;
  int32_t height = 0;
  // Size shown, in twips; 0 = the picture's own size.
  int32_t shown_width = 0;
  int32_t shown_height = 0;

  friend bool operator==(const Picture&, const Picture&) = default;
};

struct Run {
  std::string text;  // UTF-8; empty for a picture
  CharFormat format;
  std::string link;  // hyperlink target (UTF-8), empty when the run is not a link
  std::optional<Picture> picture;

  friend bool operator==(const Run&, const Run&) = default;
};

struct Paragraph {
  ParagraphFormat format;
  std::vector<Run> runs;

  friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct RichText {
  std::string default_font;  // the font of runs whose font is empty; may be empty
  std::vector<Paragraph> paragraphs;

  friend bool operator==(const RichText&, const RichText&) = default;
};

// The line break and page break characters of run texts.
inline constexpr std::string_view kLineBreak = "\u2028";
inline constexpr char kPageBreak = '\f';

}  // namespace mz::rich
