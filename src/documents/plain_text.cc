/*
 * Converts between rich text and plain text. JoinedText walks paragraphs and runs, replacing each
 * paragraph boundary and each line or page break inside a run with one line end.
 * RichTextOfPlainText splits text back into one unformatted paragraph per line.
 */
#include "documents/plain_text.h"

#include "base/gbk.h"

namespace mz {
namespace {

// Appends one paragraph's text; `line_end` replaces line and page breaks.
void AppendParagraphText(const rich::Paragraph& paragraph, std::string_view line_end,
                         std::string* out) {
  for (const rich::Run& run : paragraph.runs) {
    std::string_view text = run.text;
    while (!text.empty()) {
      // A page break is a single character and a line break is a sequence, so each is removed by
      // its own size.
      if (text.front() == rich::kPageBreak) {
        out->append(line_end);
        text.remove_prefix(1);
      } else if (text.starts_with(rich::kLineBreak)) {
        out->append(line_end);
        text.remove_prefix(rich::kLineBreak.size());
      } else {
        out->push_back(text.front());
        text.remove_prefix(1);
      }
    }
  }
}

std::string JoinedText(const rich::RichText& text, std::string_view line_end) {
  std::string out;
  for (size_t i = 0; i < text.paragraphs.size(); ++i) {
    if (i > 0) {
      out.append(line_end);
    }
    AppendParagraphText(text.paragraphs[i], line_end, &out);
  }
  return out;
}

}  // namespace

std::string PlainTextOfRichText(const rich::RichText& text) {
  // The text is joined in UTF-8 first and converted once, so the CR LF line ends pass through the
  // conversion.
  return gbk::FromUtf8Lossy(JoinedText(text, "\r\n"));
}

std::string PlainTextOfRichTextUtf8(const rich::RichText& text) {
  return JoinedText(text, "\n");
}

rich::RichText RichTextOfPlainText(std::string_view utf8) {
  rich::RichText text;
  size_t start = 0;
  while (true) {
    const size_t end = utf8.find('\n', start);
    std::string_view line = utf8.substr(start, end == std::string_view::npos ? end : end - start);
    // Only a CR just before the LF, or at the very end, is dropped: "a\r\nb\n" gives paragraphs
    // "a" and "b" and an empty last one.
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    rich::Paragraph& paragraph = text.paragraphs.emplace_back();
    // An empty line still gets its paragraph, without runs; empty input gives one empty paragraph.
    if (!line.empty()) {
      paragraph.runs.push_back(rich::Run{std::string(line), {}, {}, {}});
    }
    if (end == std::string_view::npos) {
      break;
    }
    start = end + 1;
  }
  return text;
}


}  // namespace mz
