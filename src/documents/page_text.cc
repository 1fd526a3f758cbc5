/*
 * Turns an HTML page into plain UTF-8 text: libxml2 parses it in the charset page_charset chooses,
 * Collect walks the tree depth-first, and TextCollector builds the output. Only text and CDATA
 * nodes contribute, and skipped elements are not entered. Block elements call LineEnd before and
 * after their children. TextCollector's pending-blank flag keeps blanks single and drops them at
 * the start and end of lines.
 */
#include "documents/page_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <array>
#include <memory>
#include <string_view>

#include "documents/page_charset.h"

namespace mz {
namespace {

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

// U+00A0 in UTF-8, what the parser makes of &nbsp;.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

// Collects text, keeping at most one blank between words and one line end between
// blocks.
class TextCollector {
 public:
  // A blank is only remembered, and written just before the next visible character, never at a
  // line start: "  a \n b " gives "a b".
  void Text(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
        pending_blank_ = true;
        continue;
      }
      // This checks for the two bytes C2 A0 and consumes both; the bytes of any other multi-byte
      // character are copied one at a time.
      if (text.substr(i, kNoBreakSpace.size()) == kNoBreakSpace) {
        pending_blank_ = true;  // &nbsp; separates words like a blank
        ++i;
        continue;
      }
      if (pending_blank_ && !out_.empty() && out_.back() != '\n') {
        out_ += ' ';
      }
      pending_blank_ = false;
      out_ += c;
    }
  }
  // Clearing the pending blank keeps a trailing blank from being written; a second line end, or
  // one at the very start, is never added.
  void LineEnd() {
    pending_blank_ = false;
    if (!out_.empty() && out_.back() != '\n') {
      out_ += '\n';
    }
  }
  std::string Finish() {
    LineEnd();
    return std::move(out_);
  }

 private:
  std::string out_;
  bool pending_blank_ = false;
};

void Collect(const xmlNode* node, TextCollector& out) {
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content != nullptr) {
        out.Text(reinterpret_cast<const char*>(node->content));
      }
      continue;
    }
    // Comments and other non-element nodes are skipped together with their content.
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
  const std::string charset = ParsingCharset(DeclaredCharset(page));
  const int options =
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET;
  std::unique_ptr<xmlDoc, DocumentFree> document(htmlReadMemory(
      page.data(), static_cast<int>(page.size()), nullptr, charset.c_str(), options));
  // A page that libxml2 cannot parse yields empty text.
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
