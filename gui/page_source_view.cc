/*
 * Decodes a page file's bytes into text and shows them in a fixed-width, unwrapped editor whose
 * highlighter colours the HTML one line (block) at a time. Load reads the file, decodes it by the
 * charset PageCharset reports, and fills the editor with loading_ set, so the textChanged handler
 * does not count the freshly loaded text as a change. The highlighter carries one piece of state
 * from line to line: whether the line ended inside an unclosed comment, so the next line starts as
 * comment until its first "-->".
 */
#include "page_source_view.h"

#include <QFontDatabase>
#include <QRegularExpression>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "import/store_document.h"
#include "qt_text.h"

namespace mz::gui {
namespace {

// The page's bytes as text: UTF-8 pages as they are, everything else through GBK (the
// encoding PageCharset takes for undeclared pages and every GBK alias).
QString DecodePage(const std::string& bytes) {
  const std::string charset = PageCharset(bytes);
  if (charset == "utf-8") {
    std::string_view text = bytes;
    // A UTF-8 byte order mark is dropped so it does not show as a stray character at the start of
    // the text.
    if (text.starts_with("\xEF\xBB\xBF")) {
      text.remove_prefix(3);
    }
    return ToQString(text);
  }
  return FromGbk(bytes);
}

}  // namespace

HtmlHighlighter::HtmlHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
  tag_.setForeground(QColor(0x00, 0x00, 0xA0));
  tag_.setFontWeight(QFont::Bold);
  attribute_.setForeground(QColor(0xA0, 0x00, 0x00));
  value_.setForeground(QColor(0x00, 0x70, 0x00));
  comment_.setForeground(QColor(0x80, 0x80, 0x80));
  comment_.setFontItalic(true);
  reference_.setForeground(QColor(0x80, 0x00, 0x80));
}

void HtmlHighlighter::highlightBlock(const QString& text) {
  int start = 0;
  // A line that continues an open comment is comment up to and including its first "-->"; with
  // none, the whole line stays comment and the state passes on to the next line.
  if (previousBlockState() == kInComment) {
    const int end = text.indexOf(QStringLiteral("-->"));
    if (end < 0) {
      setFormat(0, text.size(), comment_);
      setCurrentBlockState(kInComment);
      return;
    }
    // The 3 covers the characters of "-->": in "a-->b" end is 1, columns 0 to 3 become comment and
    // tags resume at column 4.
    setFormat(0, end + 3, comment_);
    start = end + 3;
  }
  setCurrentBlockState(kText);
  while (start < text.size()) {
    const int open = text.indexOf(QStringLiteral("<!--"), start);
    // Only the text before each comment opening is searched for tags, so markup inside a comment
    // keeps the comment colour.
    HighlightTags(text, start, open < 0 ? text.size() : open);
    if (open < 0) {
      break;
    }
    // The search starts after the four characters of "<!--", so "<!-->" does not close itself on
    // its own dashes.
    const int close = text.indexOf(QStringLiteral("-->"), open + 4);
    if (close < 0) {
      setFormat(open, text.size() - open, comment_);
      // An unclosed comment runs to the line's end and marks the block so the following line
      // continues it.
      setCurrentBlockState(kInComment);
      break;
    }
    setFormat(open, close + 3 - open, comment_);
    start = close + 3;
  }
}

void HtmlHighlighter::HighlightTags(const QString& text, int from, int to) {
  static const QRegularExpression kTag(QStringLiteral(R"(</?[A-Za-z!][^\s>/]*|/?>)"));
  static const QRegularExpression kAttribute(
      QStringLiteral(R"(\s([A-Za-z_:][-\w:.]*)\s*=\s*("[^"]*"|'[^']*'|[^\s>]+)?)"));
  static const QRegularExpression kReference(QStringLiteral(R"(&#?\w+;)"));
  const QString part = text.mid(from, to - from);
  // References are coloured first; a tag or attribute format set later overwrites them where they
  // overlap.
  for (auto match = kReference.globalMatch(part); match.hasNext();) {
    const QRegularExpressionMatch each = match.next();
    setFormat(from + each.capturedStart(), each.capturedLength(), reference_);
  }
  for (auto match = kTag.globalMatch(part); match.hasNext();) {
    const QRegularExpressionMatch each = match.next();
    setFormat(from + each.capturedStart(), each.capturedLength(), tag_);
    // A match ending in '>' is a tag's end ("/>" or ">"), which has no attributes after it.
    if (each.captured().endsWith(QLatin1Char('>'))) {
      continue;
    }
    // The attributes up to the tag's end.
    const int end = part.indexOf(QLatin1Char('>'), each.capturedEnd());
    // When the tag does not end on this line, its attributes are searched up to the end of the
    // part.
    const QString inside =
        part.mid(each.capturedEnd(), (end < 0 ? part.size() : end) - each.capturedEnd());
    for (auto attributes = kAttribute.globalMatch(inside); attributes.hasNext();) {
      const QRegularExpressionMatch attribute = attributes.next();
      // Positions found in `inside` are shifted back to positions in the whole line.
      const int base = from + each.capturedEnd();
      setFormat(base + attribute.capturedStart(1), attribute.capturedLength(1), attribute_);
      // The value group is optional, so a name followed by "=" and nothing else gets only the
      // attribute colour.
      if (attribute.capturedLength(2) > 0) {
        setFormat(base + attribute.capturedStart(2), attribute.capturedLength(2), value_);
      }
    }
  }
}

PageSourceView::PageSourceView(QWidget* parent) : QPlainTextEdit(parent) {
  setObjectName(QStringLiteral("page-source"));
  setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  setLineWrapMode(QPlainTextEdit::NoWrap);
  new HtmlHighlighter(document());
  connect(this, &QPlainTextEdit::textChanged, this, [this] {
    if (!loading_) {
      changed_ = true;
    }
  });
}

bool PageSourceView::Load(const std::filesystem::path& page) {
  Result<std::string> bytes = ReadFile(page);
  if (!bytes.ok()) {
    return false;
  }
  // Setting the text fires textChanged; the flag keeps that from marking the page as changed.
  loading_ = true;
  setPlainText(DecodePage(*bytes));
  loading_ = false;
  // The path and flag change only after a successful read; a failed Load leaves the previous page
  // shown and its changed state as it was.
  page_ = page;
  changed_ = false;
  return true;
}

}  // namespace mz::gui
