/*
 * Reflows GBK text in two loops over tokens cut by NextToken. The first loop copies the title
 * line. The second copies the body, with a small state number deciding which breaks and spaces
 * survive. Both loops share one read position, so the body starts right after the break that ends
 * the title. TidyDocument runs this on a document's plain text and turns the result back into
 * UTF-8 rich text.
 */
#include "documents/tidy_text.h"

#include <cstdint>

#include "base/gbk.h"
#include "documents/plain_text.h"

namespace mz {
namespace {

// One unit of input; bytes views into the caller's text, so a token must not outlive it.
struct Token {
  std::string_view bytes;
  bool double_byte = false;
  bool line_break = false;
  bool space = false;
  bool terminal = false;
  bool comma = false;
};

constexpr std::string_view kFullWidthSpace = "\xA1\xA1";
constexpr std::string_view kTerminals[] = {"\xA1\xA3", "\xA3\xBF", "!", "\xA3\xBB", "\xA3\xBA"};

Token NextToken(std::string_view text, size_t* position) {
  const size_t start = *position;
  const auto byte = static_cast<uint8_t>(text[start]);
  // A byte of 0x80 or more, or a CR, takes the next byte along, so CR LF is one break token; as
  // the text's last byte it stays alone.
  const size_t length = (byte >= 0x80 || byte == '\r') && start + 1 < text.size() ? 2 : 1;
  *position += length;
  Token token;
  token.bytes = text.substr(start, length);
  token.line_break = byte == '\r';
  token.double_byte = byte >= 0x80;
  token.space = token.bytes == " " || token.bytes == kFullWidthSpace;
  token.comma = token.bytes == ",";
  for (std::string_view terminal : kTerminals) {
    token.terminal = token.terminal || token.bytes == terminal;
  }
  return token;
}

}  // namespace

std::string TidyText(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size());
  size_t position = 0;

  // The title line: kept, with its leading breaks and spaces dropped.
  enum class Title { kNone, kSeen, kDone };
  Title title = Title::kNone;
  bool after_double_or_space = false;
  while (position < gbk.size() && title != Title::kDone) {
    const Token token = NextToken(gbk, &position);
    // Example: CR LF, a, double-byte D, space, CR LF: the first break is dropped (no title yet), a
    // is kept without starting the title, D starts it, the space after D is dropped and the break
    // ends the title.
    const bool drop = (after_double_or_space && token.space) ||
                      (title == Title::kNone && (token.line_break || token.space));
    if (drop) {
      continue;
    }
    out += token.bytes;
    after_double_or_space = token.double_byte;
    if (token.double_byte && title == Title::kNone) {
      title = Title::kSeen;
    }
    if (token.line_break && title == Title::kSeen) {
      title = Title::kDone;
    }
    if (token.space) {
      after_double_or_space = true;
    }
    if (token.terminal) {
      after_double_or_space = false;
    }
  }

  // The body. State: 0 after text that keeps a following break, 1 after one kept break,
  // 2 after a double-byte character or a comma (a break joins the lines), 4 after a
  // joined break (an ASCII space at the line's start restores it), 5 after an empty line.
  int state = 5;
  while (position < gbk.size()) {
    const Token token = NextToken(gbk, &position);
    const bool drop =
        (token.space && state != 0) || (token.line_break && (state == 2 || state == 5));
    if (!drop) {
      out += token.bytes;
      if (!token.line_break) {
        state = 0;
      }
    }
    if (token.double_byte || token.comma) {
      state = 2;
    }
    if (token.space) {
      // Example: D, CR LF, space, x: the break is dropped (state 2→4), and the space is dropped
      // too but writes the break back, giving D CR LF x.
      if (state == 4) {
        out += "\r\n";
      }
      state = 2;
    }
    if (token.line_break) {
      if (state == 1 || state == 4) {
        state = 5;
      } else if (state == 0) {
        state = 1;
      } else if (state == 2) {
        state = 4;
      }
    }
    // Checked last, so a double-byte terminal, first set to 2, ends at 0 and the break after it is
    // kept.
    if (token.terminal) {
      state = 0;
    }
  }
  return out;
}

rich::RichText TidyDocument(const rich::RichText& text) {
  return RichTextOfPlainText(gbk::ToUtf8Lossy(TidyText(PlainTextOfRichText(text))));
}

}  // namespace mz
