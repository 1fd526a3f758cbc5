// The book as a compiled help file: an HTML Help project (project file, contents,
// index, optional contents page, one topic per entry that can be a page) written into
// a private folder beside the target and compiled by chmcmd, whose output lines go to
// the progress panel. The project uses relative paths only; it and every topic are GBK
// with the Chinese language id, so the help file shows Chinese captions.
//
// Topics: entry N's topic lies in folder "N/": rich text as "N/N.htm" with its
// pictures, a web page unpacked there as "N/N.htm" with its files folder, a JPEG, GIF,
// PNG or BMP picture, a flash movie or a PDF beside a page "N/N.htm" that shows it (or
// links to it). A guarded entry's topic says it is protected. Other kinds are left out
// when the entry has no children; an entry with children always appears in the
// contents, pointing to "mzblank.htm" when it has no topic. Topics get the page
// finishing (snippets, caption as title, background) and in-book links between
// topics. Names on disk are entry numbers, never texts of the book.
//
// The web page template: when one is given, it is copied into the project as
// "htmlmodel.htm" with its files folder under the folder's own name, and the topic of
// every entry marked to use the template becomes the template with the topic's body in
// place of its marker and the caption in place of the title placeholder; the template's
// own references are rebased so that they lead from the topic's folder to its files. A
// template in another encoding is turned into GBK first. A frameset template cannot
// wrap a topic: it is left out and the progress says so.
//
// When chmcmd fails while building the full-text search index, the project is compiled
// again without search and the report's notes say so.
#pragma once

#include <array>
#include <filesystem>
#include <string>

#include "publish/publisher.h"

namespace mz {

struct HelpFileLook {
  std::string title;            // UTF-8; empty: the help file's name without extension
  bool search = true;           // full-text search and its tab
  bool advanced_search = true;  // the advanced search tab
  bool index = true;            // the index tab
  bool favourites = true;       // the favourites tab
  bool no_toolbar = false;
  bool contents_page = false;           // "index.htm" listing the catalogue, the first topic
  bool indent_contents_page = false;    // its lines indented by level
  int pane_width = 250;                 // of the navigation pane, in pixels
  std::array<std::string, 3> snippets;  // GBK HTML, see PageLook
  std::filesystem::path background;     // the book's background picture; empty: none
  // The web page template (a page holding the body marker), its files folder
  // ("«stem».files" or "«stem»_files") beside it; empty or missing: none.
  std::filesystem::path page_template;
  bool fixed_background = false;
  std::string compiler = "chmcmd";
};

// The window style of the help window: 0x40120 (0x40520 with search), plus 0x1000 for
// favourites, 0x20000 for advanced search and 0x8000 without the toolbar.
unsigned HelpWindowStyle(const HelpFileLook& look);

// The name a help file is written under: a name whose extension is not ".chm" (any
// letter case) has its last four characters replaced by ".chm" when they hold an
// extension (book.htm gives book.chm), else gets ".chm" added.
std::filesystem::path HelpFileName(const std::filesystem::path& chosen);

class HelpFileExport final : public Publisher {
 public:
  explicit HelpFileExport(HelpFileLook look) : look_(std::move(look)) {}

  std::string_view name() const override { return "help-file"; }
  bool writes_folder() const override { return false; }
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;

 private:
  Status Compile(const std::filesystem::path& folder, Progress& progress) const;

  HelpFileLook look_;
};

}  // namespace mz
