/*
 * Parses a page with libxml2 and walks its tree depth-first, collecting each anchor that has an
 * href together with its trimmed text content.
 */
#include "documents/page_links.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <memory>

#include "base/ascii.h"

namespace mz {
namespace {

struct DocumentDeleter {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct TextDeleter {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

// Takes ownership of a libxml2 string and frees it; a null result becomes an empty string.
std::string Text(xmlChar* owned) {
  std::unique_ptr<xmlChar, TextDeleter> text(owned);
  return text ? std::string(reinterpret_cast<const char*>(text.get())) : std::string();
}

bool IsAnchor(const xmlNode* node) {
  return node->type == XML_ELEMENT_NODE && node->name != nullptr &&
         AsciiLower(reinterpret_cast<const char*>(node->name)) == "a";
}

void Collect(xmlNode* node, std::vector<PageLink>* links) {
  for (; node != nullptr; node = node->next) {
    if (IsAnchor(node)) {
      if (xmlHasProp(node, BAD_CAST "href") != nullptr) {
        links->push_back({std::string(TrimBlanks(Text(xmlNodeGetContent(node)))),
                          Text(xmlGetProp(node, BAD_CAST "href"))});
      }
      // An anchor's children are not searched, so an anchor nested inside another anchor is not
      // reported.
      continue;  // anchors do not nest
    }
    Collect(node->children, links);
  }
}

}  // namespace

std::vector<PageLink> PageLinksOf(std::string_view html) {
  // Any occurrence of "charset", anywhere in the page, leaves the encoding to libxml2; only a page
  // without that word is forced to GB18030.
  const bool declares_charset = AsciiLower(html).find("charset") != std::string::npos;
  std::unique_ptr<xmlDoc, DocumentDeleter> document(htmlReadMemory(
      html.data(), static_cast<int>(html.size()), nullptr, declares_charset ? nullptr : "GB18030",
      HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET |
          HTML_PARSE_NOBLANKS));
  std::vector<PageLink> links;
  // A page that the parser cannot turn into a document gives no links.
  if (document) {
    Collect(xmlDocGetRootElement(document.get()), &links);
  }
  return links;
}

}  // namespace mz
