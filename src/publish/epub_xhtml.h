// Web pages as XHTML documents of an e-book: the page is read by libxml2's HTML parser
// (which repairs what browsers repair) and written out again as well-formed XHTML
// that keeps only what an e-book may hold.
//
// Kept: text, the structural and phrase elements of current HTML (paragraphs,
// headings, lists, tables, emphasis, pictures, links), ids (each once), classes,
// titles, language, direction and inline styles. Old presentation (font, center,
// align, bgcolor, valign, width in table cells) becomes inline style. Dropped with
// their content: scripts, form controls, frames, embedded objects, media. Any other
// element (html, body, form, unknown tags) leaves its content, so a form's text stays.
//
// References are decided by the caller: a picture or stylesheet goes through
// `resource` (none: the picture or stylesheet is left out),
// a link through `link` (none: the link's text stays, without a link). A link to
// "#name" stays when the page has that id. Texts in the result are UTF-8; characters
// that XML cannot hold are left out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace mz {

struct XhtmlReferences {
  // A picture's or stylesheet's address as written in the page -> its URL in the book.
  std::function<std::optional<std::string>(std::string_view)> resource;
  // A link's address as written in the page -> its URL in the book.
  std::function<std::optional<std::string>(std::string_view)> link;
};

struct XhtmlDocumentParts {
  std::string title;       // UTF-8
  std::string stylesheet;  // the book's own stylesheet, relative to the document; or empty
};

// What a page becomes: the styles of its head and the content of its body.
struct XhtmlContent {
  std::string head;  // <style> and <link> elements
  std::string body;
};

// `page` (bytes in `charset`; empty: the charset it declares, else GB18030, which
// covers GBK and GB2312) as XHTML.
XhtmlContent PageAsXhtml(std::string_view page, std::string_view charset,
                         const XhtmlReferences& references);

// A complete XHTML document around `body` (well-formed XHTML, UTF-8).
std::string XhtmlDocument(const XhtmlDocumentParts& parts, std::string_view head_extra,
                          std::string_view body);

// `text` with '&', '<', '>' and '"' escaped, and characters XML cannot hold left out.
std::string EscapeXml(std::string_view text);

// `css` with every url(...) reference passed through `resource`; a reference it
// refuses becomes "none", so that nothing outside the book is fetched.
std::string RewriteCssUrls(
    std::string_view css,
    const std::function<std::optional<std::string>(std::string_view)>& resource);

}  // namespace mz
