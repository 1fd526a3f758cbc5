/*
 * Reads an unpacked EPUB's table of contents with libxml2. container.xml names the package
 * document, whose manifest points to an EPUB 3 navigation document or an EPUB 2 NCX; when neither
 * yields an entry, the spine's reading order is listed. The walkers Nav and Ncx, like the spine
 * loop, pass each label through ContentsReader::Add. Add clamps the depth and resolves the link
 * with ResolveInside against the unpacked folder. Each href is resolved relative to the folder of
 * the file that holds it, and an entry whose link does not resolve is kept with an empty document.
 */
#include "import/epub_contents.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "base/ascii.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
using XmlDocument = std::unique_ptr<xmlDoc, DocumentFree>;

XmlDocument ReadXml(const fs::path& file) {
  // A function-local static, so xmlInitParser runs once, on the first read.
  static const bool initialised = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialised;
  // NONET forbids network fetches, NOERROR and NOWARNING silence libxml2's reports, and NOCDATA
  // turns CDATA into plain text. A missing or malformed file gives a null document, which every
  // caller tests.
  return XmlDocument(
      xmlReadFile(file.c_str(), nullptr,
                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA));
}

// node->name is the local name, so a prefixed dc:title matches "title"; null nodes and
// non-elements never match.
bool Named(const xmlNode* node, std::string_view name) {
  return node && node->type == XML_ELEMENT_NODE && node->name &&
         std::string_view(reinterpret_cast<const char*>(node->name)) == name;
}

// Matches by name alone, whatever the namespace, and returns the first match; a missing attribute
// and an empty one both give "".
std::string AttributeOf(const xmlNode* node, const char* name) {
  for (const xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
    if (attribute->name &&
        std::string_view(reinterpret_cast<const char*>(attribute->name)) == name) {
      xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
      std::string text = value ? reinterpret_cast<const char*>(value) : "";
      xmlFree(value);
      return text;
    }
  }
  return {};
}

// The text of an element with whitespace runs made single spaces, trimmed.
std::string TextOf(const xmlNode* node) {
  xmlChar* content = xmlNodeGetContent(node);
  const std::string raw = content ? reinterpret_cast<const char*>(content) : "";
  xmlFree(content);
  std::string text;
  bool space = false;
  for (char c : raw) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      space = !text.empty();
      continue;
    }
    if (space) {
      text += ' ';
      space = false;
    }
    text += c;
  }
  return text;
}

const xmlNode* Child(const xmlNode* node, std::string_view name) {
  for (const xmlNode* child = node ? node->children : nullptr; child; child = child->next) {
    if (Named(child, name)) {
      return child;
    }
  }
  return nullptr;
}

// Pre-order over node, its descendants, then its following siblings, so the first element named
// name in document order is returned.
const xmlNode* Find(const xmlNode* node, std::string_view name) {
  for (; node; node = node->next) {
    if (Named(node, name)) {
      return node;
    }
    if (const xmlNode* found = Find(node->children, name)) {
      return found;
    }
  }
  return nullptr;
}

class ContentsReader {
 public:
  explicit ContentsReader(fs::path root) : root_(std::move(root)) {}

  void Nav(const xmlNode* list, size_t depth, const fs::path& from);
  void Ncx(const xmlNode* parent, size_t depth, const fs::path& from);
  void Add(size_t depth, std::string caption, const fs::path& from, const std::string& href);

  EpubContents contents;

 private:
  fs::path root_;
};

void ContentsReader::Add(size_t depth, std::string caption, const fs::path& from,
                         const std::string& href) {
  // Depths never jump by more than one level.
  const size_t limit = contents.entries.empty() ? 0 : contents.entries.back().depth + 1;
  EpubEntry entry;
  entry.depth = std::min(depth, limit);
  entry.caption = std::move(caption);
  if (!href.empty()) {
    if (std::optional<fs::path> document = ResolveInside(root_, from, href)) {
      entry.document = *document;
    }
  }
  contents.entries.push_back(std::move(entry));
}

void ContentsReader::Nav(const xmlNode* list, size_t depth, const fs::path& from) {
  for (const xmlNode* item = list ? list->children : nullptr; item; item = item->next) {
    if (!Named(item, "li")) {
      continue;
    }
    const xmlNode* label = Child(item, "a");
    if (!label) {
      label = Child(item, "span");
    }
    if (label) {
      // A span label gives an entry without a document. An li with neither a nor span adds
      // nothing, and its nested list is read at the same depth rather than one deeper.
      Add(depth, TextOf(label), from, Named(label, "a") ? AttributeOf(label, "href") : "");
    }
    if (const xmlNode* inner = Child(item, "ol")) {
      Nav(inner, label ? depth + 1 : depth, from);
    }
  }
}

// NCX nests navPoint elements directly in their parent navPoint, so the recursion on point reads
// the next level.
void ContentsReader::Ncx(const xmlNode* parent, size_t depth, const fs::path& from) {
  for (const xmlNode* point = parent ? parent->children : nullptr; point; point = point->next) {
    if (!Named(point, "navPoint")) {
      continue;
    }
    const xmlNode* content = Child(point, "content");
    Add(depth, TextOf(Child(Child(point, "navLabel"), "text")), from,
        content ? AttributeOf(content, "src") : "");
    Ncx(point, depth + 1, from);
  }
}

// The navigation document's table of contents: the nav whose epub:type is "toc", else
// the first nav.
const xmlNode* TocNav(const xmlNode* node) {
  // Keeps a stack of sibling chains. Each chain is scanned to its end, pushing its children's
  // chains, and the last one pushed is taken next. "first" is therefore the first nav this walk
  // meets, which is not always the first in the document.
  const xmlNode* first = nullptr;
  std::vector<const xmlNode*> pending{node};
  while (!pending.empty()) {
    const xmlNode* one = pending.back();
    pending.pop_back();
    for (; one; one = one->next) {
      if (Named(one, "nav")) {
        xmlChar* type = xmlGetNsProp(one, BAD_CAST "type", BAD_CAST "http://www.idpf.org/2007/ops");
        const bool toc = type && std::string_view(reinterpret_cast<const char*>(type)) == "toc";
        xmlFree(type);
        if (toc) {
          return one;
        }
        first = first ? first : one;
      }
      if (one->children) {
        pending.push_back(one->children);
      }
    }
  }
  return first;
}

}  // namespace

std::optional<fs::path> ResolveInside(const fs::path& root, const fs::path& from,
                                      std::string_view reference) {
  reference = reference.substr(0, reference.find_first_of("?#"));
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.front()))) {
    reference.remove_prefix(1);
  }
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back()))) {
    reference.remove_suffix(1);
  }
  const size_t colon = reference.find(':');
  if (reference.empty() || reference.front() == '/' || reference.front() == '\\' ||
      (colon != std::string_view::npos && colon < reference.find('/'))) {
    return std::nullopt;
  }
  // Backslashes written in the reference are folder separators; an escaped one is not.
  std::string slashed(reference);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::string name = PercentDecoded(slashed);
  if (name.find('\0') != std::string::npos) {
    return std::nullopt;
  }
  // The unpacked folder holds only regular files and folders made by the unpacking, so
  // a lexical check is enough to stay inside it.
  const fs::path joined = (from / name).lexically_normal();
  // Example: root /b, from /b/OEBPS and "../../etc/x" join to /etc/x, whose path relative to /b
  // starts with "..", so it is refused.
  const fs::path relative = joined.lexically_relative(root.lexically_normal());
  if (relative.empty() || *relative.begin() == "..") {
    return std::nullopt;
  }
  return joined;
}

Result<EpubContents> ReadEpubContents(const fs::path& folder) {
  // Only the first rootfile found is used, and its full-path is resolved from the folder itself.
  const XmlDocument container = ReadXml(folder / "META-INF" / "container.xml");
  const xmlNode* rootfile =
      container ? Find(xmlDocGetRootElement(container.get()), "rootfile") : nullptr;
  const std::optional<fs::path> package =
      rootfile ? ResolveInside(folder, folder, AttributeOf(rootfile, "full-path")) : std::nullopt;
  const XmlDocument opf = package ? ReadXml(*package) : XmlDocument();
  if (!opf) {
    return Status::Damaged("EPUB电子书缺少内容清单（container.xml 或 OPF 文件）");
  }
  const fs::path base = package->parent_path();
  const xmlNode* root = xmlDocGetRootElement(opf.get());
  ContentsReader reader(folder);
  if (const xmlNode* title = Find(root, "title")) {
    reader.contents.title = TextOf(title);
  }
  struct Item {
    std::string href;
    std::string type;
    std::string properties;
  };
  std::map<std::string, Item> items;
  std::string nav_href;
  std::string ncx_href;
  for (const xmlNode* item = Child(Child(root, "manifest"), "item"); item; item = item->next) {
    if (!Named(item, "item")) {
      continue;
    }
    // Padding with spaces lets " nav " match a whole token of the space-separated list, as in
    // "scripted nav", but not "navigation". When several items qualify, the last one wins; a
    // repeated id maps to its last item.
    Item one{AttributeOf(item, "href"), AttributeOf(item, "media-type"),
             " " + AttributeOf(item, "properties") + " "};
    if (one.properties.find(" nav ") != std::string::npos) {
      nav_href = one.href;
    }
    if (one.type == "application/x-dtbncx+xml") {
      ncx_href = one.href;
    }
    items[AttributeOf(item, "id")] = std::move(one);
  }
  if (!nav_href.empty()) {
    if (std::optional<fs::path> nav = ResolveInside(folder, base, nav_href)) {
      if (const XmlDocument document = ReadXml(*nav)) {
        reader.Nav(Child(TocNav(xmlDocGetRootElement(document.get())), "ol"), 0,
                   nav->parent_path());
      }
    }
  }
  // The NCX is read only when the navigation document gave no entry, so a book with both lists its
  // contents once.
  if (reader.contents.entries.empty() && !ncx_href.empty()) {
    if (std::optional<fs::path> ncx = ResolveInside(folder, base, ncx_href)) {
      if (const XmlDocument document = ReadXml(*ncx)) {
        reader.Ncx(Find(xmlDocGetRootElement(document.get()), "navMap"), 0, ncx->parent_path());
      }
    }
  }
  if (reader.contents.entries.empty()) {
    // No contents: the reading order, each document under its own title.
    for (const xmlNode* ref = Child(Child(root, "spine"), "itemref"); ref; ref = ref->next) {
      auto found = Named(ref, "itemref") ? items.find(AttributeOf(ref, "idref")) : items.end();
      if (found == items.end()) {
        continue;
      }
      std::string caption;
      if (std::optional<fs::path> page = ResolveInside(folder, base, found->second.href)) {
        if (const XmlDocument document = ReadXml(*page)) {
          if (const xmlNode* title = Find(xmlDocGetRootElement(document.get()), "title")) {
            caption = TextOf(title);
          }
        }
        // A page without a title, or one that fails to parse, is captioned by its file stem. A
        // page that does not resolve keeps an empty caption and, through Add, no document.
        caption = caption.empty() ? page->stem().string() : caption;
      }
      reader.Add(0, caption, base, found->second.href);
    }
  }
  return std::move(reader.contents);
}

}  // namespace mz
