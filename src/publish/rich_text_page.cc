/*
 * Turns rich text into an HTML body plus the pictures it refers to. RichTextPageBody wraps each
 * paragraph in <p> with its alignment and appends each run's HTML from RunHtml. RunHtml escapes
 * text through Escaped, then nests formatting tags, a style span and finally a link around it.
 * Pictures are numbered by their position in body.pictures, so numbers run through the whole
 * document, not per paragraph.
 */
#include "publish/rich_text_page.h"

#include <cstdio>

#include "documents/generated_pages.h"
#include "documents/rich_text_links.h"

namespace mz {
namespace {

std::string Escaped(std::string_view text) {
  // The page's own escapes, plus a tab as a wide space; form feeds (page breaks of the
  // editor) leave nothing.
  std::string out;
  out.reserve(text.size());
  size_t from = 0;
  // Tabs and form feeds split the text; each piece is escaped, a tab adds "&emsp;" and a form feed
  // adds nothing. E.g. "a\tb\fc" gives "a&emsp;bc".
  for (size_t at = text.find_first_of("\t\f"); at != std::string_view::npos;
       at = text.find_first_of("\t\f", from)) {
    out += EscapeHtml(text.substr(from, at - from));
    if (text[at] == '\t') {
      out += "&emsp;";
    }
    from = at + 1;
  }
  out += EscapeHtml(text.substr(from));
  // A line break inside the paragraph (U+2028).
  std::string broken;
  size_t rest = 0;
  // Works on the already escaped text, so the inserted <br> tags are not escaped themselves.
  for (size_t at = out.find(rich::kLineBreak); at != std::string::npos;
       at = out.find(rich::kLineBreak, rest)) {
    broken.append(out, rest, at - rest);
    broken += "<br>";
    rest = at + rich::kLineBreak.size();
  }
  broken.append(out, rest);
  return broken;
}

std::string HexColour(const rich::Colour& colour) {
  // "#rrggbb" and its terminator fill the 8 bytes exactly when each component prints as two hex
  // digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour.red, colour.green, colour.blue);
  return text;
}

bool LinkKept(std::string_view link) {
  std::string lower;
  // Only the first ten characters are lowercased (ASCII letters only), which covers the longest
  // scheme checked, "mailto:".
  for (char c : link.substr(0, 10)) {
    lower += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return lower.starts_with("http:") || lower.starts_with("https:") || lower.starts_with("mailto:");
}

// Where a run's link leads in the page: an entry link as the in-book address that the
// link rewriting resolves, an internet link as its address; nothing for anything else.
std::string LinkHref(const rich::Run& run) {
  std::optional<RichLinkType> type;
  if (run.format.colour) {
    type = RichLinkTypeOfColour(*run.format.colour);
  }
  // A run with no link of its own uses its text as the target.
  std::string target = run.link.empty() ? run.text : run.link;
  if (type == RichLinkType::kEntry) {
    return "http://ml-" + target.substr(0, target.find(" ##"));
  }
  // A link whose colour names no link type is treated like an internet link; in both cases only
  // http, https and mailto targets survive, otherwise the href is empty and the run stays plain
  // text.
  if ((!type && !run.link.empty()) || type == RichLinkType::kInternet) {
    return LinkKept(target) ? target : std::string();
  }
  return {};
}

std::string StyleOf(const rich::CharFormat& format) {
  std::string style;
  // Half points are halved with integer division: 24 gives 12pt, 21 gives 10pt. No size is written
  // at the default or at zero or below.
  if (format.half_points != rich::kDefaultHalfPoints && format.half_points > 0) {
    style += "font-size:" + std::to_string(format.half_points / 2) + "pt;";
  }
  if (format.colour) {
    style += "color:" + HexColour(*format.colour) + ";";
  }
  if (format.background) {
    style += "background-color:" + HexColour(*format.background) + ";";
  }
  return style;
}

std::string RunHtml(const rich::Run& run, std::string_view prefix, RichTextBody& body) {
  std::string html;
  if (run.picture) {
    const rich::Picture& picture = *run.picture;
    if (picture.format != rich::PictureFormat::kPng &&
        picture.format != rich::PictureFormat::kJpeg) {
      return "[图片]";
    }
    // The number is the count of pictures so far plus one: with prefix "p/" a first PNG is
    // "p/1.png" and a JPEG after it "p/2.jpg".
    const std::string name = std::string(prefix) + std::to_string(body.pictures.size() + 1) +
                             (picture.format == rich::PictureFormat::kPng ? ".png" : ".jpg");
    body.pictures.emplace_back(name, picture.data);
    html = "<img src=\"" + Escaped(name) + "\" alt=\"\"";
    // Width and height are written only together and only when both are positive.
    if (picture.shown_width > 0 && picture.shown_height > 0) {
      html += " width=\"" + std::to_string(picture.shown_width) + "\" height=\"" +
              std::to_string(picture.shown_height) + "\"";
    }
    html += ">";
  } else {
    html = Escaped(run.text);
  }
  const rich::CharFormat& format = run.format;
  // Each wrap encloses everything built so far, so the call order fixes the nesting: bold
  // innermost, then italic, underline, strike, super- or subscript, the style span, and the link
  // outermost.
  auto wrap = [&html](bool on, std::string_view tag) {
    if (on) {
      html = "<" + std::string(tag) + ">" + html + "</" + std::string(tag) + ">";
    }
  };
  wrap(format.bold, "b");
  wrap(format.italic, "i");
  wrap(format.underline, "u");
  wrap(format.strike, "s");
  wrap(format.vertical == rich::VerticalPosition::kSuperscript, "sup");
  wrap(format.vertical == rich::VerticalPosition::kSubscript, "sub");
  if (const std::string style = StyleOf(format); !style.empty()) {
    html = "<span style=\"" + style + "\">" + html + "</span>";
  }
  if (const std::string href = LinkHref(run); !href.empty()) {
    html = "<a href=\"" + Escaped(href) + "\">" + html + "</a>";
  }
  return html;
}

std::string_view AlignmentOf(rich::Alignment alignment) {
  // Left alignment writes no attribute.
  switch (alignment) {
    case rich::Alignment::kRight:
      return " align=\"right\"";
    case rich::Alignment::kCentre:
      return " align=\"center\"";
    case rich::Alignment::kJustify:
      return " align=\"justify\"";
    case rich::Alignment::kLeft:
      break;
  }
  return "";
}

}  // namespace

RichTextBody RichTextPageBody(const rich::RichText& text, std::string_view picture_prefix) {
  RichTextBody body;
  for (const rich::Paragraph& paragraph : text.paragraphs) {
    body.html += "<p";
    body.html += AlignmentOf(paragraph.format.alignment);
    body.html += ">";
    for (const rich::Run& run : paragraph.runs) {
      body.html += RunHtml(run, picture_prefix, body);
    }
    body.html += "</p>\n";
  }
  return body;
}

}  // namespace mz
