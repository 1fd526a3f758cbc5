// The book as a static web site: a frames page (index.htm) with the catalogue tree on
// the left (menu.htm, drawn by the tree script) and the chosen entry on the right, a
// plain index.html listing the catalogue with links for browsers and crawlers without
// frames, and every entry's document in a folder tree under "bookpath/" that mirrors
// the catalogue.
//
// Layout: level 0 lies in "bookpath/"; the children of an entry lie in the folder of
// its level plus the entry index of the first child. An entry's file is its entry
// index plus the extension of its kind; rich text (plain text too) becomes a web page
// "N.htm" with its pictures in "N_files/"; a web page with its folder is unpacked into
// a folder "N/" of its own (so that two pages never share a files folder); an entry
// without a stored document points to "bookpath/mzblank.htm"; a guarded entry gets a
// page saying it is protected. Pages get the finishing steps (snippets, caption as
// title, background) and their in-book links lead to the published files. The site
// needs no network and works from file:// and any static server.
//
// Names from captions (SiteLook::names_from_captions): the base folder is named after
// the site title, each entry's file (or a web page's own folder) after its cleaned
// caption cut to kSiteNameCharacters characters, and a child group's folder after its
// parent's; rich-text pictures go to "N_files". Each name passes the safe file-name
// rules (one path component, no leading dots, at most 255 bytes) and is unique in its
// folder regardless of ASCII letter case (a later entry gets " (N)", N its entry
// index), never one of the files the export writes itself; nothing can leave the
// target folder. Addresses are percent-encoded UTF-8. Otherwise every name is made
// from entry numbers.
#pragma once

#include <filesystem>
#include <string>

#include "publish/page_finishing.h"
#include "publish/publisher.h"

namespace mz {

// The support files copied into every site, from the program's "site" folder.
inline constexpr const char* kSiteSupportFiles[] = {"MZWSTree.js",    "MZTheme.js", "folder.gif",
                                                    "folderopen.gif", "home.gif",   "page.gif",
                                                    "theme.css"};

inline constexpr std::string_view kSiteBaseFolder = "bookpath";
inline constexpr std::string_view kDefaultSiteTitle = "电子书";
// The longest caption part of a file or folder name, in characters, so that deep
// catalogues stay within the path lengths file systems and archives take.
inline constexpr size_t kSiteNameCharacters = 60;

struct SiteLook {
  std::filesystem::path support_folder;  // holds kSiteSupportFiles
  std::string title;                     // UTF-8; empty: the default title
  std::array<std::string, 3> snippets;   // GBK HTML, see PageLook
  std::filesystem::path background;      // the book's background picture; empty: none
  bool fixed_background = false;
  // File and folder names from the entries' captions instead of their numbers.
  bool names_from_captions = false;
};

class SiteExport final : public Publisher {
 public:
  explicit SiteExport(SiteLook look) : look_(std::move(look)) {}

  std::string_view name() const override { return "web-site"; }
  bool writes_folder() const override { return true; }
  // Refused (nothing written) when the support folder lacks the tree script or the
  // book has no entry to publish.
  Result<PublishReport> Publish(const PublishSource& source, const std::filesystem::path& target,
                                const PublishOptions& options, Progress& progress) override;

 private:
  SiteLook look_;
};

}  // namespace mz
