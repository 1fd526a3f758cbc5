/*
 * Builds the text documents of an EPUB book as strings: the package document from metadata and
 * manifest items, the navigation and NCX contents from contents lines, and the container pointing
 * at the package. Every value taken from the book passes through EscapeXml, and the callers write
 * the results to files.
 */
#include "publish/epub_package.h"

#include <algorithm>

#include "publish/epub_xhtml.h"

namespace mz {

std::string PackageDocument(const EpubMetadata& metadata, const std::vector<ManifestItem>& items) {
  std::string opf =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" "
      "unique-identifier=\"book-id\" xml:lang=\"zh\">\n"
      "<metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "<dc:identifier id=\"book-id\">" +
      EscapeXml(metadata.identifier) +
      "</dc:identifier>\n"
      "<dc:title>" +
      EscapeXml(metadata.title) + "</dc:title>\n<dc:language>zh</dc:language>\n";
  // The creator element appears only when an author is given.
  if (!metadata.author.empty()) {
    opf += "<dc:creator>" + EscapeXml(metadata.author) + "</dc:creator>\n";
  }
  opf += "<meta property=\"dcterms:modified\">" + EscapeXml(metadata.modified) + "</meta>\n";
  if (!metadata.cover_id.empty()) {
    // For readers of the older format, which look for the cover this way.
    opf += "<meta name=\"cover\" content=\"" + EscapeXml(metadata.cover_id) + "\"/>\n";
  }
  opf += "</metadata>\n<manifest>\n";
  // Items are written in the order given. The spine repeats, in that same order, only the items
  // marked in_spine.
  for (const ManifestItem& item : items) {
    opf += "<item id=\"" + EscapeXml(item.id) + "\" href=\"" + EscapeXml(item.href) +
           "\" media-type=\"" + EscapeXml(item.media_type) + "\"";
    if (!item.properties.empty()) {
      opf += " properties=\"" + EscapeXml(item.properties) + "\"";
    }
    opf += "/>\n";
  }
  // toc="ncx" names the manifest id that the export gives to toc.ncx.
  opf += "</manifest>\n<spine toc=\"ncx\">\n";
  for (const ManifestItem& item : items) {
    if (item.in_spine) {
      opf += "<itemref idref=\"" + EscapeXml(item.id) + "\"/>\n";
    }
  }
  opf += "</spine>\n</package>\n";
  return opf;
}

std::string NavigationDocument(const std::string& title, const std::vector<ContentsLine>& lines) {
  std::string body = "<nav epub:type=\"toc\" id=\"toc\">\n<h1>" + EscapeXml(title) + "</h1>\n";
  // An empty contents still needs one list item, so its single entry points back at the nav
  // itself.
  if (lines.empty()) {
    body += "<ol><li><a href=\"#toc\">" + EscapeXml(title) + "</a></li></ol>\n";
  } else {
    // Each line opens an item; the item closes when a line at its depth or above comes.
    body += "<ol>\n";
    // For depths 0, 1, 1, 0 the output is A holding a nested list of B and C, followed by D. Going
    // deeper opens a list inside the open item, a sibling closes its item, and each level climbed
    // closes a list together with its parent item.
    size_t depth = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ContentsLine& line = lines[i];
      if (i > 0) {
        if (line.depth > depth) {
          body += "\n<ol>\n";
        } else {
          body += "</li>\n";
          for (; depth > line.depth; --depth) {
            body += "</ol>\n</li>\n";
          }
        }
      }
      depth = line.depth;
      body += "<li><a href=\"" + EscapeXml(line.href) + "\">" + EscapeXml(line.caption) + "</a>";
    }
    // Closes the last item and every list still open above it.
    body += "</li>\n";
    for (; depth > 0; --depth) {
      body += "</ol>\n</li>\n";
    }
    body += "</ol>\n";
  }
  body += "</nav>";
  XhtmlDocumentParts parts;
  parts.title = title;
  return XhtmlDocument(parts, "", body);
}

std::string NcxDocument(const EpubMetadata& metadata, const std::vector<ContentsLine>& lines) {
  // dtb:depth is the deepest level counted from 1, and at least 1 even for empty contents; depths
  // 0 and 2 give 3.
  size_t deepest = 0;
  for (const ContentsLine& line : lines) {
    deepest = std::max(deepest, line.depth + 1);
  }
  std::string ncx =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\" version=\"2005-1\" xml:lang=\"zh\">\n"
      "<head>\n<meta name=\"dtb:uid\" content=\"" +
      EscapeXml(metadata.identifier) + "\"/>\n<meta name=\"dtb:depth\" content=\"" +
      std::to_string(std::max<size_t>(deepest, 1)) +
      "\"/>\n<meta name=\"dtb:totalPageCount\" content=\"0\"/>\n"
      "<meta name=\"dtb:maxPageNumber\" content=\"0\"/>\n</head>\n<docTitle><text>" +
      EscapeXml(metadata.title) + "</text></docTitle>\n<navMap>\n";
  size_t open = 0;  // navPoints open, one per depth level of the current line
  for (size_t i = 0; i < lines.size(); ++i) {
    const ContentsLine& line = lines[i];
    // Closes navPoints until only the ancestors of this line stay open. After a line at depth 2
    // (three open), a line at depth 0 closes all three before opening its own.
    for (; open > line.depth; --open) {
      ncx += "</navPoint>\n";
    }
    // playOrder runs 1, 2, 3 in contents order and also makes the ids unique.
    const std::string number = std::to_string(i + 1);
    ncx += "<navPoint id=\"n" + number + "\" playOrder=\"" + number + "\"><navLabel><text>" +
           EscapeXml(line.caption) + "</text></navLabel><content src=\"" + EscapeXml(line.href) +
           "\"/>\n";
    open = line.depth + 1;
  }
  for (; open > 0; --open) {
    ncx += "</navPoint>\n";
  }
  ncx += "</navMap>\n</ncx>\n";
  return ncx;
}

std::string ContainerDocument(const std::string& package_path) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
         "<rootfiles>\n<rootfile full-path=\"" +
         EscapeXml(package_path) +
         "\" media-type=\"application/oebps-package+xml\"/>\n</rootfiles>\n</container>\n";
}

// Decides both the media type in the manifest and which files may be carried at all; an empty
// result keeps a file out.
std::string EpubMediaType(const std::string& extension) {
  if (extension == ".jpg" || extension == ".jpeg") {
    return "image/jpeg";
  }
  if (extension == ".png") {
    return "image/png";
  }
  if (extension == ".gif") {
    return "image/gif";
  }
  if (extension == ".css") {
    return "text/css";
  }
  return {};
}

}  // namespace mz
