#include "documents/rtf_writer.h"

#include <algorithm>
#include <vector>

#include "base/gbk.h"

namespace mz::rich {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";
// Picture bytes per line of hexadecimal.
constexpr size_t kHexBytesPerLine = 64;

// Decodes one UTF-8 character at `pos` (advancing it); invalid bytes give U+FFFD.
char32_t NextCodePoint(std::string_view text, size_t& pos) {
  const uint8_t first = static_cast<uint8_t>(text[pos++]);
  if (first < 0x80) {
    return first;
  }
  size_t extra = 0;
  char32_t c = 0;
  if ((first & 0xE0) == 0xC0) {
    extra = 1;
    c = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    extra = 2;
    c = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    extra = 3;
    c = first & 0x07;
  } else {
    return 0xFFFD;
  }
  for (size_t i = 0; i < extra; ++i) {
    if (pos >= text.size() || (static_cast<uint8_t>(text[pos]) & 0xC0) != 0x80) {
      return 0xFFFD;
    }
    c = (c << 6) | (static_cast<uint8_t>(text[pos++]) & 0x3F);
  }
  return c;
}

// The GBK bytes of one character, or empty when GBK cannot hold it (or would read it
// back as another character).
std::string GbkOf(std::string_view utf8_character) {
  Result<std::string> bytes = gbk::FromUtf8(utf8_character);
  if (!bytes.ok() || bytes->empty()) {
    return {};
  }
  Result<std::string> back = gbk::ToUtf8(*bytes);
  if (!back.ok() || *back != utf8_character) {
    return {};
  }
  return std::move(*bytes);
}

void AppendHexByte(std::string& out, uint8_t byte) {
  out.push_back(kHexDigits[byte >> 4]);
  out.push_back(kHexDigits[byte & 15]);
}

// \uN for one UTF-16 unit followed by its fallback byte "?" (\uc1): N is a signed
// 16-bit number.
void AppendUnicodeUnit(std::string& out, char32_t unit, std::string_view fallback = "?") {
  const int32_t value = unit > 0x7FFF ? static_cast<int32_t>(unit) - 0x10000 : unit;
  out += "\\u" + std::to_string(value);
  for (char byte : fallback) {
    // A trail byte may be '\\', '{' or '}': only '?' is written as itself.
    if (byte == '?') {
      out.push_back(byte);
    } else {
      out += "\\'";
      AppendHexByte(out, static_cast<uint8_t>(byte));
    }
  }
}

// Text (UTF-8) as RTF characters. Every character beyond ASCII is written as \uN with
// the one fallback byte "?" (\uc1). GBK fallback bytes would need \uc2, and a common
// reader (unrtf) skips only one byte after \uN, so the second GBK byte would show up as
// a stray character; bare GBK pairs it misplaces at the end of a formatting group.
// Names in the font table (`plain_gbk`) are written as GBK bytes alone, as their
// readers expect.
void AppendText(std::string& out, std::string_view text, bool plain_gbk = false) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char32_t c = NextCodePoint(text, pos);
    if (c == '\\' || c == '{' || c == '}') {
      out.push_back('\\');
      out.push_back(static_cast<char>(c));
    } else if (c == ';' && plain_gbk) {
      AppendUnicodeUnit(out, c);  // a ';' would end the font's name
    } else if (c == '\t') {
      out += "\\tab ";
    } else if (c == 0x2028) {
      out += "\\line ";
    } else if (c == static_cast<char32_t>(kPageBreak)) {
      out += "\\page ";
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x10000 && c <= 0x10FFFF) {
      AppendUnicodeUnit(out, 0xD800 + ((c - 0x10000) >> 10));
      AppendUnicodeUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    } else if (c > 0xFFFF) {
      AppendUnicodeUnit(out, 0xFFFD);
    } else if (std::string bytes = GbkOf(text.substr(start, pos - start)); bytes.size() == 2) {
      if (plain_gbk) {
        for (char byte : bytes) {
          out += "\\'";
          AppendHexByte(out, static_cast<uint8_t>(byte));
        }
      } else {
        AppendUnicodeUnit(out, c);
      }
    } else {
      AppendUnicodeUnit(out, c);
    }
  }
}

// Fonts and colours in the order the document first uses them.
class Tables {
 public:
  explicit Tables(const RichText& text) {
    for (const Paragraph& paragraph : text.paragraphs) {
      for (const Run& run : paragraph.runs) {
        if (!run.format.font.empty() &&
            std::find(fonts_.begin(), fonts_.end(), run.format.font) == fonts_.end()) {
          fonts_.push_back(run.format.font);
        }
        AddColour(run.format.colour);
        AddColour(run.format.background);
      }
    }
  }

  // Font 0 is the document's default font; named fonts are 1, 2, ...
  size_t FontNumber(const std::string& font) const {
    return static_cast<size_t>(std::find(fonts_.begin(), fonts_.end(), font) - fonts_.begin()) + 1;
  }
  // Colour 0 is the automatic colour; the used ones are 1, 2, ...
  size_t ColourNumber(const Colour& colour) const {
    return static_cast<size_t>(std::find(colours_.begin(), colours_.end(), colour) -
                               colours_.begin()) +
           1;
  }

  void Append(std::string& out, const std::string& default_font) const {
    out += "{\\fonttbl";
    if (!default_font.empty()) {
      AppendFont(out, 0, default_font);
    }
    for (size_t i = 0; i < fonts_.size(); ++i) {
      AppendFont(out, i + 1, fonts_[i]);
    }
    out += "}\n{\\colortbl ;";
    for (const Colour& colour : colours_) {
      out += "\\red" + std::to_string(colour.red) + "\\green" + std::to_string(colour.green) +
             "\\blue" + std::to_string(colour.blue) + ";";
    }
    out += "}\n";
  }

 private:
  void AddColour(const std::optional<Colour>& colour) {
    if (colour && std::find(colours_.begin(), colours_.end(), *colour) == colours_.end()) {
      colours_.push_back(*colour);
    }
  }

  static void AppendFont(std::string& out, size_t number, const std::string& name) {
    out += "{\\f" + std::to_string(number) + "\\fnil\\fcharset134 ";
    AppendText(out, name, /*plain_gbk=*/true);
    out += ";}";
  }

  std::vector<std::string> fonts_;
  std::vector<Colour> colours_;
};

void AppendNumberWord(std::string& out, std::string_view word, int64_t value) {
  out.push_back('\\');
  out += word;
  out += std::to_string(value);
}

void AppendParagraphFormat(std::string& out, const ParagraphFormat& format) {
  out += "\\pard";
  switch (format.alignment) {
    case Alignment::kLeft:
      break;
    case Alignment::kRight:
      out += "\\qr";
      break;
    case Alignment::kCentre:
      out += "\\qc";
      break;
    case Alignment::kJustify:
      out += "\\qj";
      break;
  }
  const std::pair<std::string_view, int32_t> values[] = {
      {"fi", format.first_line_indent}, {"li", format.left_indent}, {"ri", format.right_indent},
      {"sb", format.space_before},      {"sa", format.space_after}, {"sl", format.line_spacing},
  };
  for (const auto& [word, value] : values) {
    if (value != 0) {
      AppendNumberWord(out, word, value);
    }
  }
  if (format.line_spacing_multiple) {
    out += "\\slmult1";
  }
  out.push_back(' ');
}

void AppendCharFormat(std::string& out, const CharFormat& format, const Tables& tables) {
  const size_t start = out.size();
  if (!format.font.empty()) {
    AppendNumberWord(out, "f", static_cast<int64_t>(tables.FontNumber(format.font)));
  }
  if (format.half_points != kDefaultHalfPoints) {
    AppendNumberWord(out, "fs", format.half_points);
  }
  if (format.colour) {
    AppendNumberWord(out, "cf", static_cast<int64_t>(tables.ColourNumber(*format.colour)));
  }
  if (format.background) {
    AppendNumberWord(out, "highlight",
                     static_cast<int64_t>(tables.ColourNumber(*format.background)));
  }
  if (format.bold) {
    out += "\\b";
  }
  if (format.italic) {
    out += "\\i";
  }
  if (format.underline) {
    out += "\\ul";
  }
  if (format.strike) {
    out += "\\strike";
  }
  if (format.vertical == VerticalPosition::kSuperscript) {
    out += "\\super";
  } else if (format.vertical == VerticalPosition::kSubscript) {
    out += "\\sub";
  }
  if (format.baseline_offset > 0) {
    AppendNumberWord(out, "up", format.baseline_offset);
  } else if (format.baseline_offset < 0) {
    AppendNumberWord(out, "dn", -static_cast<int64_t>(format.baseline_offset));
  }
  if (out.size() > start) {
    out.push_back(' ');  // ends the last control word
  }
}

void AppendPicture(std::string& out, const Picture& picture) {
  out += "{\\pict";
  switch (picture.format) {
    case PictureFormat::kPng:
      out += "\\pngblip";
      break;
    case PictureFormat::kJpeg:
      out += "\\jpegblip";
      break;
    case PictureFormat::kWindowsMetafile:
      out += "\\wmetafile8";
      break;
    case PictureFormat::kEnhancedMetafile:
      out += "\\emfblip";
      break;
  }
  AppendNumberWord(out, "picw", picture.width);
  AppendNumberWord(out, "pich", picture.height);
  if (picture.shown_width != 0) {
    AppendNumberWord(out, "picwgoal", picture.shown_width);
  }
  if (picture.shown_height != 0) {
    AppendNumberWord(out, "pichgoal", picture.shown_height);
  }
  out.push_back('\n');
  for (size_t i = 0; i < picture.data.size(); ++i) {
    AppendHexByte(out, static_cast<uint8_t>(picture.data[i]));
    if ((i + 1) % kHexBytesPerLine == 0) {
      out.push_back('\n');
    }
  }
  out += "}";
}

void AppendRun(std::string& out, const Run& run, const Tables& tables) {
  if (run.text.empty() && !run.picture) {
    return;
  }
  out.push_back('{');
  AppendCharFormat(out, run.format, tables);
  if (run.picture) {
    AppendPicture(out, *run.picture);
  }
  AppendText(out, run.text);
  out.push_back('}');
}

void AppendLinkStart(std::string& out, const std::string& target) {
  std::string quoted;
  for (char c : target) {
    if (c == '"') {
      quoted += "%22";
    } else {
      quoted.push_back(c);
    }
  }
  out += "{\\field{\\*\\fldinst{ HYPERLINK \"";
  AppendText(out, quoted);
  out += "\" }}{\\fldrslt{";
}

void AppendParagraph(std::string& out, const Paragraph& paragraph, const Tables& tables) {
  AppendParagraphFormat(out, paragraph.format);
  const std::vector<Run>& runs = paragraph.runs;
  for (size_t i = 0; i < runs.size();) {
    if (runs[i].link.empty()) {
      AppendRun(out, runs[i++], tables);
      continue;
    }
    // Neighbouring runs with the same target form one link.
    const std::string& target = runs[i].link;
    AppendLinkStart(out, target);
    while (i < runs.size() && runs[i].link == target) {
      AppendRun(out, runs[i++], tables);
    }
    out += "}}}";
  }
  out += "\\par\n";
}

}  // namespace

std::string WriteRtf(const RichText& text) {
  const Tables tables(text);
  std::string out = "{\\rtf1\\ansi\\ansicpg936\\uc1";
  if (!text.default_font.empty()) {
    out += "\\deff0";
  }
  out += "\\deflang1033\\deflangfe2052\n";
  tables.Append(out, text.default_font);
  out += "\\viewkind4\n";
  for (const Paragraph& paragraph : text.paragraphs) {
    AppendParagraph(out, paragraph, tables);
  }
  out += "}\n";
  return out;
}

}  // namespace mz::rich
