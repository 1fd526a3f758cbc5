#include "documents/plain_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "base/gbk.h"
#include "base/utf8.h"

namespace mz {
namespace {

// Appends one paragraph's text; `line_end` replaces line and page breaks.
void AppendParagraphText(const rich::Paragraph& paragraph, std::string_view line_end,
                         std::string* out) {
  for (const rich::Run& run : paragraph.runs) {
    std::string_view text = run.text;
    while (!text.empty()) {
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

std::string Lowered(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

bool DeclaresUtf8(std::string_view page) {
  if (page.starts_with("\xEF\xBB\xBF")) {
    return true;
  }
  const std::string head = Lowered(page.substr(0, 4096));
  for (std::string_view mark : {"charset=utf-8", "charset=\"utf-8", "charset='utf-8"}) {
    if (head.find(mark) != std::string::npos) {
      return true;
    }
  }
  return false;
}

bool IsBlockTag(std::string_view name) {
  static constexpr std::array<std::string_view, 22> kBlockTags = {
      "p",  "div", "br", "li", "tr", "h1",    "h2",         "h3",    "h4",  "h5",      "h6",
      "ul", "ol",  "dt", "dd", "hr", "table", "blockquote", "title", "pre", "section", "td"};
  return std::find(kBlockTags.begin(), kBlockTags.end(), name) != kBlockTags.end();
}

// A character entity's value as text: NUL, which would end the text early for some
// readers, becomes the replacement character like any other value that is no character.
void AppendEntityCharacter(char32_t c, std::string* out) {
  AppendUtf8(c == 0 ? char32_t{0xFFFD} : c, out);
}

// Decodes the entity at text[pos] == '&'; returns how many bytes it took (0 when it is
// not one this stripper knows: the '&' is then kept as text).
size_t DecodeEntity(std::string_view text, size_t pos, std::string* out) {
  const size_t end = text.find(';', pos);
  if (end == std::string_view::npos || end - pos > 10) {
    return 0;
  }
  const std::string name = Lowered(text.substr(pos + 1, end - pos - 1));
  static constexpr std::pair<std::string_view, char32_t> kNamed[] = {
      {"nbsp", ' '},     {"lt", '<'},       {"gt", '>'},        {"amp", '&'},
      {"quot", '"'},     {"apos", '\''},    {"copy", 0xA9},     {"middot", 0xB7},
      {"mdash", 0x2014}, {"ndash", 0x2013}, {"hellip", 0x2026},
  };
  for (const auto& [entity, c] : kNamed) {
    if (name == entity) {
      AppendEntityCharacter(c, out);
      return end - pos + 1;
    }
  }
  if (name.size() >= 2 && name[0] == '#') {
    const bool hex = name[1] == 'x';
    const std::string digits = name.substr(hex ? 2 : 1);
    if (digits.empty() ||
        digits.find_first_not_of(hex ? "0123456789abcdef" : "0123456789") != std::string::npos) {
      return 0;
    }
    AppendEntityCharacter(
        static_cast<char32_t>(std::strtoul(digits.c_str(), nullptr, hex ? 16 : 10)), out);
    return end - pos + 1;
  }
  return 0;
}

// Collects text with blanks collapsed and line ends not repeated.
class PageText {
 public:
  void Blank() { pending_blank_ = !out_.empty() && out_.back() != '\n'; }
  void LineEnd() {
    pending_blank_ = false;
    if (!out_.empty() && out_.back() != '\n') {
      out_.push_back('\n');
    }
  }
  void Append(std::string_view text) {
    if (pending_blank_) {
      out_.push_back(' ');
      pending_blank_ = false;
    }
    out_.append(text);
  }
  std::string Take() {
    while (!out_.empty() && out_.back() == '\n') {
      out_.pop_back();
    }
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pending_blank_ = false;
};

}  // namespace

std::string PlainTextOfRichText(const rich::RichText& text) {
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
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    rich::Paragraph& paragraph = text.paragraphs.emplace_back();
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

std::string PlainTextOfPage(std::string_view page) {
  const std::string utf8 = DeclaresUtf8(page) ? std::string(page) : gbk::ToUtf8Lossy(page);
  const std::string_view text = utf8;
  PageText out;
  size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == '<') {
      if (text.substr(pos, 4) == "<!--") {
        const size_t end = text.find("-->", pos + 4);
        pos = end == std::string_view::npos ? text.size() : end + 3;
        continue;
      }
      size_t name_end = pos + 1;
      const bool closing = name_end < text.size() && text[name_end] == '/';
      if (closing) {
        ++name_end;
      }
      const size_t name_start = name_end;
      while (name_end < text.size() && std::isalnum(static_cast<unsigned char>(text[name_end]))) {
        ++name_end;
      }
      const std::string name = Lowered(text.substr(name_start, name_end - name_start));
      size_t end = text.find('>', name_end);
      end = end == std::string_view::npos ? text.size() : end + 1;
      if (!closing && (name == "script" || name == "style")) {
        const size_t close = Lowered(text.substr(end)).find("</" + name);
        end = close == std::string::npos ? text.size() : end + close;
        const size_t close_end = text.find('>', end);
        end = close_end == std::string_view::npos ? text.size() : close_end + 1;
      }
      if (IsBlockTag(name)) {
        out.LineEnd();
      }
      pos = end;
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      out.Blank();
      ++pos;
      continue;
    }
    if (c == '&') {
      std::string decoded;
      if (const size_t used = DecodeEntity(text, pos, &decoded); used > 0) {
        if (decoded == " ") {
          out.Blank();
        } else {
          out.Append(decoded);
        }
        pos += used;
        continue;
      }
    }
    out.Append(text.substr(pos, 1));
    ++pos;
  }
  return out.Take();
}

}  // namespace mz
