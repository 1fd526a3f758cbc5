// The book (or a branch) as an EPUB 3 book, readable by e-readers, phones and library
// software.
//
// Every published entry becomes one XHTML content document "OEBPS/e/N.xhtml" (N its
// entry number), in catalogue order, listed in the navigation document (nested lists)
// and in the NCX with its caption, so the contents equal the catalogue:
// - rich text through the RTF codec (paragraph alignment, bold, italic, underline,
//   colours, sizes), its PNG and JPEG pictures as resources;
// - a web page through the HTML parser to XHTML (see epub_xhtml.h): scripts and forms
//   dropped, the pictures and stylesheets of its files folder kept as resources,
//   in-book links leading to the other content documents;
// - a JPEG, PNG or GIF picture as a page showing it;
// - a guarded entry: a page saying it is protected;
// - an entry without a document: an empty page (its place in the contents stays);
// - any other kind: a page saying the document cannot be carried (named in the report).
// Resources of entry N lie in "OEBPS/e/N/", named by number; no name from the book
// reaches the archive or the disk unchecked (files of a page are found through the safe
// join). The package document carries the title, author, language zh, identifier,
// modification time and the cover picture. The ZIP starts with the stored "mimetype".
//
// Pages and resources are written to a private folder beside the target first and
// read into the archive one at a time at the end, so memory stays flat however big the
// book is.
#pragma once

#include <filesystem>
#include <string>

#include "publish/publisher.h"

namespace mz {

struct EpubLook {
  std::string title;            // UTF-8; empty: the target's name without extension
  std::string author;           // UTF-8; empty: none
  std::string identifier;       // empty: one made from the title and the time
  std::string modified;         // "yyyy-mm-ddThh:mm:ssZ"; empty: now
  std::filesystem::path cover;  // a JPEG, PNG or GIF picture; empty: none
};

class EpubExport final : public Publisher {
 public:
  explicit EpubExport(EpubLook look) : look_(std::move(look)) {}

  std::string_view name() const override { return "epub"; }
  bool writes_folder() const override { return false; }
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;

 private:
  EpubLook look_;
};

}  // namespace mz
