// The package documents of an EPUB 3 book: the package document (metadata, manifest,
// spine), the navigation document (the contents as nested lists) and the NCX (the same
// contents for readers of the older format). Each function returns a whole UTF-8 XML
// document; every text from the book is escaped.
#pragma once

#include <string>
#include <vector>

namespace mz {

struct EpubMetadata {
  std::string title;       // UTF-8, not empty
  std::string author;      // UTF-8; empty: none
  std::string identifier;  // unique to the book
  std::string modified;    // "yyyy-mm-ddThh:mm:ssZ"
  std::string cover_id;    // the manifest id of the cover picture; empty: none
};

struct ManifestItem {
  std::string id;
  std::string href;  // relative to the package document, percent-encoded where needed
  std::string media_type;
  std::string properties;  // e.g. "nav", "cover-image"; empty: none
  bool in_spine = false;   // a content document read in manifest order
};

// One line of the contents: a caption at a depth (0 at the top; a line is at most
// one deeper than the line before it) leading to a content document.
struct ContentsLine {
  size_t depth = 0;
  std::string caption;  // UTF-8
  std::string href;     // relative to the package document
};

std::string PackageDocument(const EpubMetadata& metadata, const std::vector<ManifestItem>& items);
std::string NavigationDocument(const std::string& title, const std::vector<ContentsLine>& lines);
std::string NcxDocument(const EpubMetadata& metadata, const std::vector<ContentsLine>& lines);

// META-INF/container.xml pointing at the package document `package_path`.
std::string ContainerDocument(const std::string& package_path);

// The media type of a resource by its file name extension (lower case, with the dot);
// empty for a kind an EPUB book cannot carry.
std::string EpubMediaType(const std::string& extension);

}  // namespace mz
