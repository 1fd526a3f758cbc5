/*
 * Extracts the visible text of an HTML page. PageText picks a charset from DeclaredCharset,
 * replacing none, gbk or gb2312 with GB18030, and has libxml2's HTML parser build a tree in
 * recovery mode. Collect then walks the tree depth-first and feeds a TextCollector, which folds
 * whitespace runs into one blank and turns block boundaries into single line ends. Comments drop
 * out because only text, CDATA and element nodes are handled, and skipped elements are not
 * descended into.
 */
#include "search/page_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace mz {
namespace {

// The charset a page declares near its start: a byte-order mark, <meta charset=...> or
// content="...; charset=...". Empty when it declares none.
std::string DeclaredCharset(std::string_view page) {
  // A byte-order mark wins over any declaration in the markup.
  if (page.substr(0, 3) == "\xEF\xBB\xBF") {
    return "UTF-8";
  }
  if (page.substr(0, 2) == "\xFF\xFE" || page.substr(0, 2) == "\xFE\xFF") {
    return page[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE";
  }
  // Searches only the first 4096 bytes, lower-cased so that any spelling of "charset" matches; the
  // first occurrence wins, and the value comes back lower-case.
  std::string head(page.substr(0, 4096));
  std::transform(head.begin(), head.end(), head.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const size_t at = head.find("charset");
  if (at == std::string::npos) {
    return std::string();
  }
  // Skips the seven letters of "charset" and then blanks, '=' and quotes. For example,
  // `charset="gbk"` yields "gbk", ended by the first byte that is not alphanumeric, '-' or '_'.
  size_t begin = at + 7;
  while (begin < head.size() &&
         (head[begin] == ' ' || head[begin] == '=' || head[begin] == '"' || head[begin] == '\'')) {
    ++begin;
  }
  size_t end = begin;
  while (end < head.size() && (std::isalnum(static_cast<unsigned char>(head[end])) ||
                               head[end] == '-' || head[end] == '_')) {
    ++end;
  }
  return head.substr(begin, end - begin);
}

// Compares names without regard to case; a node without a name never matches.
bool NameIs(const xmlNode* node, const char* name) {
  return node->name != nullptr &&
         xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

bool IsSkipped(const xmlNode* node) {
  for (const char* name : {"script", "style", "head", "noscript", "template"}) {
    if (NameIs(node, name)) {
      return true;
    }
  }
  return false;
}

bool IsBlock(const xmlNode* node) {
  // "br" and "hr" have no children but still produce a line end.
  static constexpr std::array<const char*, 28> kBlocks = {
      "p",       "div",    "br",     "li",  "tr",         "h1",   "h2",
      "h3",      "h4",     "h5",     "h6",  "table",      "ul",   "ol",
      "dl",      "dt",     "dd",     "pre", "blockquote", "hr",   "section",
      "article", "header", "footer", "nav", "address",    "form", "center"};
  for (const char* name : kBlocks) {
    if (NameIs(node, name)) {
      return true;
    }
  }
  return false;
}

// Collects text, keeping at most one blank between words and one line end between
// blocks.
class TextCollector {
 public:
  // Whitespace only sets a flag. A single blank is written before the next visible byte, never at
  // the start or right after a line end, so leading blanks and whitespace runs vanish.
  void Text(std::string_view text) {
    for (char c : text) {
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
        pending_blank_ = true;
        continue;
      }
      if (pending_blank_ && !out_.empty() && out_.back() != '\n') {
        out_ += ' ';
      }
      pending_blank_ = false;
      out_ += c;
    }
  }
  // Drops a pending blank and adds a line end only after text, so nested or adjacent blocks give
  // one line end and no blank lines.
  void LineEnd() {
    pending_blank_ = false;
    if (!out_.empty() && out_.back() != '\n') {
      out_ += '\n';
    }
  }
  // Moves the buffer out, so the collector must not be used afterwards.
  std::string Finish() {
    LineEnd();
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pending_blank_ = false;
};

// Walks siblings in a loop and recurses into children, so the recursion is as deep as the nesting.
void Collect(const xmlNode* node, TextCollector& out) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content != nullptr) {
        out.Text(reinterpret_cast<const char*>(node->content));
      }
      continue;
    }
    if (node->type != XML_ELEMENT_NODE || IsSkipped(node)) {
      continue;
    }
    const bool block = IsBlock(node);
    if (block) {
      out.LineEnd();
    }
    Collect(node->children, out);
    if (block) {
      out.LineEnd();
    }
  }
}

// Lets unique_ptr free the parsed document on every return path.
struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

}  // namespace

std::string PageText(std::string_view page) {
  // The parser's global state is set up once, before threads use it.
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  std::string charset = DeclaredCharset(page);
  // DeclaredCharset lower-cases meta values, so these compare in lower case.
  if (charset.empty() || charset == "gb2312" || charset == "gbk") {
    charset = "GB18030";  // a superset of GBK and GB2312, which pages often mislabel
  }
  // RECOVER keeps parsing broken markup, NOERROR and NOWARNING silence reports, and NONET forbids
  // network access.
  const int options =
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  std::unique_ptr<xmlDoc, DocumentFree> document(htmlReadMemory(
      page.data(), static_cast<int>(page.size()), nullptr, charset.c_str(), options));
  // A page the parser cannot read gives empty text.
  if (!document) {
    return std::string();
  }
  TextCollector out;
  Collect(xmlDocGetRootElement(document.get()), out);
  std::string text = out.Finish();
  if (text == "\n") {
    text.clear();
  }
  return text;
}

}  // namespace mz
