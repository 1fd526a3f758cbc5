/*
 * Converts an HTML page into XHTML fit for an EPUB content document. libxml2's HTML parser builds
 * a tree in recover mode, and XhtmlWriter then walks it. The writer first collects the ids the
 * page has, then writes the style and stylesheet links of the head, then writes the body with only
 * allowed elements and checked attributes. ElementRules decides whether each element is kept
 * (perhaps renamed and with added style), dropped with its content, or unwrapped. Picture and
 * stylesheet references go through the caller's resource callback and links through its link
 * callback, and whatever these refuse is left out.
 */
#include "publish/epub_xhtml.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <unordered_map>

#include "base/ascii.h"
#include "documents/page_charset.h"

namespace mz {
namespace {

// Lets unique_ptr free the parsed tree with xmlFreeDoc.
struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};

// What becomes of an element.
enum class Treatment {
  kKeep,    // written with its allowed attributes
  kDrop,    // left out with everything inside it
  kUnwrap,  // left out, its content written
};

// The default rule, used for any element missing from the table, unwraps it, so unknown tags keep
// their text.
struct ElementRule {
  Treatment treatment = Treatment::kUnwrap;
  std::string_view written;  // the element written instead (kKeep), empty: the same
  std::string_view style;    // style it adds
};

// Built once on the first call. The map is allocated and never deleted, so the returned reference
// stays valid for the rest of the program.
const std::unordered_map<std::string_view, ElementRule>& ElementRules() {
  static const auto* rules = [] {
    auto* map = new std::unordered_map<std::string_view, ElementRule>;
    for (std::string_view name :
         {"a",          "abbr",  "address", "article", "aside", "b",    "bdi",        "bdo",
          "blockquote", "br",    "caption", "cite",    "code",  "col",  "colgroup",   "dd",
          "del",        "dfn",   "div",     "dl",      "dt",    "em",   "figcaption", "figure",
          "footer",     "h1",    "h2",      "h3",      "h4",    "h5",   "h6",         "header",
          "hr",         "i",     "img",     "ins",     "kbd",   "li",   "mark",       "ol",
          "p",          "pre",   "q",       "rp",      "rt",    "ruby", "s",          "samp",
          "section",    "small", "span",    "strong",  "sub",   "sup",  "table",      "tbody",
          "td",         "tfoot", "th",      "thead",   "tr",    "u",    "ul",         "var",
          "wbr"}) {
      (*map)[name] = {Treatment::kKeep, {}, {}};
    }
    (*map)["center"] = {Treatment::kKeep, "div", "text-align:center;"};
    (*map)["font"] = {Treatment::kKeep, "span", {}};
    (*map)["strike"] = {Treatment::kKeep, "s", {}};
    (*map)["tt"] = {Treatment::kKeep, "code", {}};
    (*map)["big"] = {Treatment::kKeep, "span", "font-size:larger;"};
    (*map)["nobr"] = {Treatment::kKeep, "span", "white-space:nowrap;"};
    (*map)["acronym"] = {Treatment::kKeep, "abbr", {}};
    (*map)["dir"] = {Treatment::kKeep, "ul", {}};
    (*map)["menu"] = {Treatment::kKeep, "ul", {}};
    (*map)["listing"] = {Treatment::kKeep, "pre", {}};
    (*map)["xmp"] = {Treatment::kKeep, "pre", {}};
    // Dropped elements lose their content as well, so nothing from scripts, styles, forms,
    // embedded media or frames reaches the book.
    for (std::string_view name :
         {"script",   "noscript", "style",   "template", "head",   "title",  "meta",
          "link",     "base",     "input",    "button", "select", "option",
          "optgroup", "textarea", "iframe", "frame",
          "frameset", "noframes", "object",  "embed",    "applet", "param",  "audio",
          "video",    "source",   "track",   "canvas",   "map",    "area",   "svg",
          "math",     "bgsound",  "marquee", "datalist", "output", "keygen", "dialog"}) {
      (*map)[name] = {Treatment::kDrop, {}, {}};
    }
    return map;
  }();
  return *rules;
}

// Written as self-closing tags, with no children.
bool IsVoid(std::string_view name) {
  return name == "br" || name == "hr" || name == "img" || name == "wbr" || name == "col";
}

// Elements whose content model has no room for text.
bool HoldsNoText(std::string_view name) {
  // Children skips text placed directly inside these, such as whitespace between table rows.
  return name == "table" || name == "thead" || name == "tbody" || name == "tfoot" || name == "tr" ||
         name == "ul" || name == "ol" || name == "dl" || name == "colgroup";
}

std::string_view NameOf(const xmlNode* node) {
  return node->name ? reinterpret_cast<const char*>(node->name) : "";
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return std::string(text);
}

// Attribute names match without regard to case. The value has entity references substituted, and
// an attribute present without a value gives an empty string rather than none.
std::optional<std::string> Attribute(const xmlNode* node, const char* name) {
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    if (attribute->name && xmlStrcasecmp(attribute->name, BAD_CAST name) == 0) {
      xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
      std::string text = value ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
      return text;
    }
  }
  return std::nullopt;
}

// True for non-empty text made only of letters, digits and the given extra characters; with "-_."
// the text "note-1" passes and "note 1" fails.
bool AllOf(std::string_view text, const char* allowed_extra) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(allowed_extra, c);
  });
}

// Allows at most five digits, so std::stoi on a value that passed cannot overflow; "123456" and
// "-1" fail.
bool IsNumber(std::string_view text) {
  return !text.empty() && text.size() < 6 &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A name usable as an id: ASCII letter first, then letters, digits, '-', '_', '.'.
bool IsIdName(std::string_view text) {
  return !text.empty() && std::isalpha(static_cast<unsigned char>(text[0])) && AllOf(text, "-_.");
}

// A CSS length from an old width attribute: "120" or "50%".
std::optional<std::string> CssLength(std::string_view text) {
  // " 120 " gives "120px" and "50%" stays "50%"; "12em" and "1.5" give none.
  const std::string value = Trimmed(text);
  if (IsNumber(value)) {
    return value + "px";
  }
  if (value.size() > 1 && value.back() == '%' &&
      IsNumber(std::string_view(value).substr(0, value.size() - 1))) {
    return value;
  }
  return std::nullopt;
}

// Accepts only letters, digits and '#', up to 20 characters. "red" and "#ff0000" pass, while
// anything that could end the declaration, such as ';' or '(', is refused.
std::optional<std::string> CssColour(std::string_view text) {
  const std::string value = Trimmed(text);
  if (AllOf(value, "#") && value.size() <= 20) {
    return value;
  }
  return std::nullopt;
}

// Old font sizes 1 to 7 map to keywords, with 6 and 7 both giving xx-large. "3" gives medium, "+2"
// larger and "-1" smaller; anything else gives nothing.
std::string FontSize(std::string_view size) {
  static constexpr std::string_view kSizes[] = {"x-small", "small",    "medium",  "large",
                                                "x-large", "xx-large", "xx-large"};
  const std::string value = Trimmed(size);
  if (value.size() == 1 && value[0] >= '1' && value[0] <= '7') {
    return std::string(kSizes[value[0] - '1']);
  }
  if (value == "+1" || value == "+2" || value == "+3") {
    return "larger";
  }
  if (value == "-1" || value == "-2") {
    return "smaller";
  }
  return {};
}

// One writer is used per page. CollectIds must run over the whole tree before Children, so that
// in-page links to anchors further down are kept. Head and Children append to the public head and
// body strings.
class XhtmlWriter {
 public:
  explicit XhtmlWriter(const XhtmlReferences& references) : references_(references) {}

  void CollectIds(const xmlNode* node);
  void Children(const xmlNode* node);
  void Head(const xmlNode* node);

  std::string body;
  std::string head;

 private:
  void Element(const xmlNode* node);
  std::string Attributes(const xmlNode* node, std::string_view name, const ElementRule& rule);
  std::optional<std::string> LinkTarget(std::string_view href);

  const XhtmlReferences& references_;
  std::set<std::string> page_ids_;     // ids and anchor names the page has
  std::set<std::string> written_ids_;  // ids written so far (each once)
  // Depth of kept a elements being written; while it is above zero, a nested a is unwrapped.
  int in_link_ = 0;
};

// Walks every element and its children, keeping only values that are valid id names, the same
// check Attributes applies when writing ids.
void XhtmlWriter::CollectIds(const xmlNode* node) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      for (const char* name : {"id", "name"}) {
        if (std::optional<std::string> id = Attribute(node, name); id && IsIdName(*id)) {
          page_ids_.insert(*id);
        }
      }
      CollectIds(node->children);
    }
  }
}

// Walks the head's elements. Style text is rewritten through the resource callback and escaped,
// and a stylesheet link is kept only when its href resolves. Other elements are searched inside
// for more of these, except body and scripts.
void XhtmlWriter::Head(const xmlNode* node) {
  for (; node; node = node->next) {
    if (node->type != XML_ELEMENT_NODE) {
      continue;
    }
    const std::string name = AsciiLower(NameOf(node));
    if (name == "style") {
      xmlChar* content = xmlNodeGetContent(node);
      const std::string css = content ? reinterpret_cast<const char*>(content) : "";
      xmlFree(content);
      head += "<style type=\"text/css\">\n" + EscapeXml(RewriteCssUrls(css, references_.resource)) +
              "\n</style>\n";
    } else if (name == "link") {
      const std::optional<std::string> rel = Attribute(node, "rel");
      const std::optional<std::string> href = Attribute(node, "href");
      if (rel && href && AsciiLower(Trimmed(*rel)) == "stylesheet") {
        if (std::optional<std::string> url = references_.resource(*href)) {
          head += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + EscapeXml(*url) + "\"/>\n";
        }
      }
    } else if (name != "body" && name != "script" && name != "noscript") {
      Head(node->children);
    }
  }
}

// node is the first of a sibling list, so its parent decides for all the siblings whether text may
// be written. A null list writes nothing.
void XhtmlWriter::Children(const xmlNode* node) {
  const bool text_allowed =
      !node || !node->parent || !HoldsNoText(AsciiLower(NameOf(node->parent)));
  for (; node; node = node->next) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (text_allowed && node->content) {
        // Text is escaped here. Comments and other node types are neither text nor elements, so
        // they are left out.
        body += EscapeXml(reinterpret_cast<const char*>(node->content));
      }
    } else if (node->type == XML_ELEMENT_NODE) {
      Element(node);
    }
  }
}

// A fragment link stays only when the page has that id or name; "#ch2" survives when some element
// has id="ch2". Other links go to the link callback.
std::optional<std::string> XhtmlWriter::LinkTarget(std::string_view href) {
  const std::string address = Trimmed(href);
  if (address.starts_with("#")) {
    if (page_ids_.count(address.substr(1)) != 0) {
      return address;
    }
    return std::nullopt;
  }
  return references_.link(address);
}

// Builds the attribute string for a kept element. The style starts with the rule's own style, old
// presentational attributes are turned into declarations, and other attributes are copied only
// when their values pass a check. The element's own style comes last, and the whole style is
// written as one attribute.
std::string XhtmlWriter::Attributes(const xmlNode* node, std::string_view name,
                                    const ElementRule& rule) {
  std::string attributes;
  std::string style(rule.style);
  auto add = [&attributes](std::string_view key, std::string_view value) {
    attributes += " " + std::string(key) + "=\"" + EscapeXml(value) + "\"";
  };
  // An id is written at most once, so a later element with the same id loses it. For an a element,
  // name also becomes the id, so old anchors still serve as link targets.
  auto id_of = [&](const std::optional<std::string>& id) {
    if (id && IsIdName(*id) && written_ids_.insert(*id).second) {
      add("id", *id);
    }
  };
  id_of(Attribute(node, "id"));
  if (name == "a") {
    id_of(Attribute(node, "name"));
  }
  for (const char* key : {"class", "title", "lang"}) {
    if (std::optional<std::string> value = Attribute(node, key); value && !value->empty()) {
      add(key, *value);
    }
  }
  if (std::optional<std::string> dir = Attribute(node, "dir")) {
    const std::string value = AsciiLower(Trimmed(*dir));
    if (value == "ltr" || value == "rtl" || value == "auto") {
      add("dir", value);
    }
  }
  // align on img is left out; on other elements align="CENTER" gives text-align:center;.
  if (std::optional<std::string> align = Attribute(node, "align"); align && name != "img") {
    const std::string value = AsciiLower(Trimmed(*align));
    if (value == "left" || value == "right" || value == "center" || value == "justify") {
      style += "text-align:" + value + ";";
    }
  }
  if (std::optional<std::string> valign = Attribute(node, "valign")) {
    const std::string value = AsciiLower(Trimmed(*valign));
    if (value == "top" || value == "middle" || value == "bottom" || value == "baseline") {
      style += "vertical-align:" + value + ";";
    }
  }
  if (std::optional<std::string> colour = Attribute(node, "bgcolor")) {
    if (std::optional<std::string> value = CssColour(*colour)) {
      style += "background-color:" + *value + ";";
    }
  }
  // This checks the element's own name, because font is written as span.
  if (NameOf(node) == std::string_view("font")) {
    if (std::optional<std::string> colour = Attribute(node, "color")) {
      if (std::optional<std::string> value = CssColour(*colour)) {
        style += "color:" + *value + ";";
      }
    }
    if (std::optional<std::string> size = Attribute(node, "size")) {
      if (const std::string value = FontSize(*size); !value.empty()) {
        style += "font-size:" + value + ";";
      }
    }
    if (std::optional<std::string> face = Attribute(node, "face")) {
      std::string family;
      // The face keeps everything except quotes, ';', '\\', braces, '<' and parentheses, so it
      // cannot end the declaration. A face with nothing left is ignored.
      for (char c : *face) {
        if (c != '"' && c != '\'' && c != ';' && c != '\\' && c != '{' && c != '}' && c != '<' &&
            c != '(' && c != ')') {
          family += c;
        }
      }
      if (!Trimmed(family).empty()) {
        style += "font-family:" + Trimmed(family) + ";";
      }
    }
  }
  if (name == "td" || name == "th" || name == "table") {
    if (std::optional<std::string> width = Attribute(node, "width")) {
      if (std::optional<std::string> value = CssLength(*width)) {
        style += "width:" + *value + ";";
      }
    }
  }
  if (name == "img") {
    for (const char* key : {"width", "height"}) {
      if (std::optional<std::string> value = Attribute(node, key);
          value && IsNumber(Trimmed(*value))) {
        add(key, Trimmed(*value));
      }
    }
  }
  if (name == "td" || name == "th") {
    for (const char* key : {"colspan", "rowspan"}) {
      const std::optional<std::string> value = Attribute(node, key);
      // stoi cannot overflow after IsNumber, and a zero such as colspan="0" is refused.
      if (value && IsNumber(Trimmed(*value)) && std::stoi(Trimmed(*value)) > 0) {
        add(key, Trimmed(*value));
      }
    }
  }
  if (name == "col" || name == "colgroup") {
    const std::optional<std::string> value = Attribute(node, "span");
    if (value && IsNumber(Trimmed(*value)) && std::stoi(Trimmed(*value)) > 0) {
      add("span", Trimmed(*value));
    }
  }
  if (name == "ol") {
    if (std::optional<std::string> start = Attribute(node, "start");
        start && IsNumber(Trimmed(*start))) {
      add("start", Trimmed(*start));
    }
    if (std::optional<std::string> type = Attribute(node, "type")) {
      const std::string value = Trimmed(*type);
      if (value == "1" || value == "a" || value == "A" || value == "i" || value == "I") {
        add("type", value);
      }
    }
  }
  if (name == "li") {
    if (std::optional<std::string> value = Attribute(node, "value");
        value && IsNumber(Trimmed(*value))) {
      add("value", Trimmed(*value));
    }
  }
  // The element's own style has its url() references resolved. A style containing expression or
  // javascript:, in any case, is dropped whole.
  if (std::optional<std::string> own = Attribute(node, "style")) {
    std::string css = RewriteCssUrls(*own, references_.resource);
    const std::string lower = AsciiLower(css);
    if (lower.find("expression") == std::string::npos &&
        lower.find("javascript:") == std::string::npos) {
      css = Trimmed(css);
      // A closing ';' is added so the text ends as a finished declaration; "color:red" becomes
      // "color:red;".
      if (!css.empty() && css.back() != ';') {
        css += ';';
      }
      style += css;
    }
  }
  if (!style.empty()) {
    add("style", style);
  }
  return attributes;
}

// Looks up the lower-cased tag. Dropped elements vanish with their content, unknown or unwrapped
// ones write only their children, and kept ones are written under the rule's name, so center
// becomes div with text-align:center; added.
void XhtmlWriter::Element(const xmlNode* node) {
  const std::string original = AsciiLower(NameOf(node));
  const auto& rules = ElementRules();
  const auto found = rules.find(original);
  const ElementRule rule = found == rules.end() ? ElementRule{} : found->second;
  if (rule.treatment == Treatment::kDrop) {
    return;
  }
  if (rule.treatment == Treatment::kUnwrap) {
    Children(node->children);
    return;
  }
  const std::string name(rule.written.empty() ? std::string_view(original) : rule.written);
  // A picture stays only when its src resolves to a resource. The resolved name, already prefixed
  // with the entry folder by the export, becomes the src.
  if (name == "img") {
    const std::optional<std::string> src = Attribute(node, "src");
    const std::optional<std::string> url = src ? references_.resource(*src) : std::nullopt;
    if (!url) {
      return;  // a picture the book does not carry; its text was never the page's text
    }
    const std::string alt = Attribute(node, "alt").value_or("");
    body += "<img src=\"" + EscapeXml(*url) + "\" alt=\"" + EscapeXml(alt) + "\"" +
            Attributes(node, name, rule) + "/>";
    return;
  }
  std::string attributes = Attributes(node, name, rule);
  if (name == "a") {
    if (in_link_ > 0) {  // links do not nest: the inner one keeps its content
      Children(node->children);
      return;
    }
    // A resolved href is placed in front of the other attributes. A link that does not resolve is
    // still written as an a without href, so its text and id stay.
    if (std::optional<std::string> href = Attribute(node, "href")) {
      if (std::optional<std::string> target = LinkTarget(*href)) {
        attributes = " href=\"" + EscapeXml(*target) + "\"" + attributes;
      }
    }
  }
  if (IsVoid(name)) {
    body += "<" + name + attributes + "/>";
    return;
  }
  body += "<" + name + attributes + ">";
  // The counter rises only around a kept a's children, so the check above sees the links inside
  // it.
  in_link_ += name == "a";
  Children(node->children);
  in_link_ -= name == "a";
  body += "</" + name + ">";
}

// Searches depth-first in document order, matching the name without regard to case, and returns
// the first match or null.
const xmlNode* FindElement(const xmlNode* node, std::string_view name) {
  for (; node; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      if (AsciiLower(NameOf(node)) == name) {
        return node;
      }
      if (const xmlNode* found = FindElement(node->children, name)) {
        return found;
      }
    }
  }
  return nullptr;
}


}  // namespace

// Escapes the four characters that matter in text and in double-quoted attributes, and drops bytes
// that cannot appear in XML: control characters other than tab, newline and carriage return, and
// the UTF-8 forms of U+FFFE and U+FFFF. Apostrophes are not escaped, so callers put values in
// double quotes.
std::string EscapeXml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          break;  // no XML character
        }
        // U+FFFE and U+FFFF (EF BF BE / EF BF BF) are no XML characters either.
        if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
            (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
          // Skipping the two following bytes drops the whole three-byte sequence; the mask 0xFE
          // accepts both 0xBE and 0xBF.
          i += 2;
          break;
        }
        out += static_cast<char>(c);
    }
  }
  return out;
}

// Replaces every url(...) with url("name") when the callback resolves the reference, or with none
// when it does not; for example url('a.png') becomes url("7/1.png"). Text between the matches is
// copied unchanged. The search runs on a lower-cased copy so that URL( also matches, and the
// positions found there are applied to css.
std::string RewriteCssUrls(
    std::string_view css,
    const std::function<std::optional<std::string>(std::string_view)>& resource) {
  std::string out;
  const std::string lower = AsciiLower(css);
  size_t from = 0;
  for (size_t at = lower.find("url(", from); at != std::string::npos;
       at = lower.find("url(", from)) {
    const size_t close = css.find(')', at);
    // A url( without a closing parenthesis ends the rewriting, and the rest is copied as it is.
    if (close == std::string_view::npos) {
      break;
    }
    std::string reference = Trimmed(css.substr(at + 4, close - at - 4));
    // One pair of matching single or double quotes is removed before the reference reaches the
    // callback.
    if (reference.size() >= 2 && (reference.front() == '"' || reference.front() == '\'') &&
        reference.back() == reference.front()) {
      reference = reference.substr(1, reference.size() - 2);
    }
    out.append(css, from, at - from);
    if (std::optional<std::string> url = resource(reference)) {
      out += "url(\"" + *url + "\")";
    } else {
      out += "none";
    }
    from = close + 1;
  }
  out.append(css, from);
  return out;
}

// head_extra and body are inserted as given, so they must already be escaped XHTML; only the title
// and stylesheet are escaped here.
std::string XhtmlDocument(const XhtmlDocumentParts& parts, std::string_view head_extra,
                          std::string_view body) {
  std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" "
      "xmlns:epub=\"http://www.idpf.org/2007/ops\" lang=\"zh\" xml:lang=\"zh\">\n"
      "<head>\n<meta charset=\"UTF-8\"/>\n<title>" +
      EscapeXml(parts.title) + "</title>\n";
  if (!parts.stylesheet.empty()) {
    document += "<link rel=\"stylesheet\" type=\"text/css\" href=\"" + EscapeXml(parts.stylesheet) +
                "\"/>\n";
  }
  document += head_extra;
  document += "</head>\n<body>\n";
  document += body;
  document += "\n</body>\n</html>\n";
  return document;
}

// The charset is the given one or, when that is empty, the one the page declares, turned into a
// name the parser accepts. NOIMPLIED stops the parser adding html and body elements, so a fragment
// without a body is written from the root, and NONET keeps the parser off the network. A page that
// cannot be parsed gives an empty head and body.
XhtmlContent PageAsXhtml(std::string_view page, std::string_view charset,
                         const XhtmlReferences& references) {
  // xmlInitParser runs once, on the first call.
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  const std::string encoding = ParsingCharset(charset.empty() ? DeclaredCharset(page) : charset);
  const int options = HTML_PARSE_RECOVER | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                      HTML_PARSE_NONET | HTML_PARSE_NOIMPLIED;
  std::unique_ptr<xmlDoc, DocumentFree> document(htmlReadMemory(
      page.data(), static_cast<int>(page.size()), nullptr, encoding.c_str(), options));
  XhtmlWriter writer(references);
  if (document) {
    const xmlNode* root = document->children;
    writer.CollectIds(root);
    if (const xmlNode* head = FindElement(root, "head")) {
      writer.Head(head->children);
    }
    const xmlNode* body = FindElement(root, "body");
    writer.Children(body ? body->children : root);
  }
  return {std::move(writer.head), std::move(writer.body)};
}

}  // namespace mz
