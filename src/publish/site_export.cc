/*
 * Writes the book as a frames web site into a staged folder. SiteExport::Publish checks for the
 * tree script, gathers the entries and drives a SiteWriter through three passes. WriteEntries
 * writes each entry's file into folders nested by depth, recording its address in urls_ and any
 * page to rewrite in pages_. FinishPages then rewrites those pages with in-book links and the look
 * applied, and WriteFrames writes the frame set, the tree menu and the plain index from the same
 * addresses. Support files are copied last, and the folder is placed only when every step
 * succeeded.
 */
#include "publish/site_export.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/extract_document.h"
#include "documents/generated_pages.h"
#include "documents/rich_text_store.h"
#include "publish/book_links.h"
#include "publish/branch_files_export.h"
#include "publish/export_names.h"
#include "publish/folder_names.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"
#include "publish/published_pages.h"
#include "publish/rich_text_page.h"
#include "publish/site_tree_array.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBlankPage = "mzblank.htm";
constexpr std::string_view kStartPage = "fristweb.htm";
constexpr std::string_view kGbkMeta =
    "<META http-equiv=Content-Type content=\"text/html; charset=GB2312\">";

// A page written by the first pass that the second pass finishes.
struct PageToFinish {
  fs::path file;
  size_t position = 0;    // in the published entries
  std::string folder;     // of the page, relative to the site root
  bool own_page = false;  // made by us (its background attribute is ours to set)
};

std::string Gbk(std::string_view utf8) {
  return gbk::FromUtf8Lossy(utf8);
}

std::string SiteTitle(const SiteLook& look) {
  const std::string title = CleanCaption(look.title);
  // An empty cleaned title falls back to kDefaultSiteTitle, so the frames and menu pages always
  // get a title.
  return title.empty() ? std::string(kDefaultSiteTitle) : title;
}

class SiteWriter {
 public:
  // urls_ starts with one empty address per entry; an entry that writes no file keeps it empty.
  SiteWriter(const PublishSource& source, const SiteLook& look, const fs::path& root,
             const std::vector<PublishedEntry>& entries)
      : source_(source), look_(look), root_(root), entries_(entries), urls_(entries.size()) {}

  // Writes every entry's file; remembers their addresses and the pages to finish.
  Status WriteEntries(Progress& progress, PublishReport& report);
  // Rewrites the pages: finishing steps and in-book links.
  Status FinishPages();
  Status WriteFrames();

 private:
  Status WriteEntry(size_t position, const std::string& folder);
  Status WriteRichTextPage(size_t position, const std::string& folder);
  Status WriteGuardedPage(size_t position, const std::string& folder);
  Status WriteWebPage(size_t position, const std::string& folder);
  Status WriteDocument(size_t position, const std::string& folder);
  std::string FirstPageUrl() const;
  // The caption part or the number of an entry's names.
  std::string StemOf(const PublishedEntry& entry) const;
  std::string Claim(const std::string& folder, const PublishedEntry& entry,
                    std::string_view extension);
  // The blank page's address in the base folder, handed to BookLinks together with the entry
  // addresses.
  std::string BlankUrl() const { return PageUrlOfPath(base_ + "/" + std::string(kBlankPage)); }

  const PublishSource& source_;
  const SiteLook& look_;
  fs::path root_;
  const std::vector<PublishedEntry>& entries_;
  std::vector<std::string> urls_;  // relative to the root, percent-encoded
  std::vector<PageToFinish> pages_;
  std::string background_name_;        // in the base folder; empty: none
  std::string base_{kSiteBaseFolder};  // the base folder's name
  FolderNames names_;                  // by folder relative to the root
};

std::string SiteWriter::StemOf(const PublishedEntry& entry) const {
  if (!look_.names_from_captions) {
    // Without caption names an entry's names come from its number alone, e.g. entry 12 gives
    // "12.htm".
    return std::to_string(entry.index);
  }
  return std::string(CutToCharacters(CleanCaption(entry.caption), kSiteNameCharacters));
}

std::string SiteWriter::Claim(const std::string& folder, const PublishedEntry& entry,
                              std::string_view extension) {
  return names_.Claim(folder, StemOf(entry), extension, entry.index);
}

Status WriteSiteFile(const fs::path& file, std::string_view bytes) {
  return WritePublishedFile(file, bytes);
}

Status SiteWriter::WriteEntries(Progress& progress, PublishReport& report) {
  if (look_.names_from_captions) {
    // With caption names, the root names of the frames pages and the support files are reserved
    // first, so that no entry name or base folder claims one of them.
    for (std::string_view name : {"index.htm", "index.html", "menu.htm"}) {
      names_.Reserve("", name);
    }
    for (const char* name : kSiteSupportFiles) {
      names_.Reserve("", name);
    }
    const std::string title(CutToCharacters(CleanCaption(SiteTitle(look_)), kSiteNameCharacters));
    // The base folder then takes the cleaned, cut site title instead of kSiteBaseFolder, falling
    // back to it when the cut title is empty.
    base_ = names_.Claim("", title.empty() ? std::string(kSiteBaseFolder) : title, "", 0);
  }
  const fs::path base = root_ / base_;
  std::error_code error;
  fs::create_directories(base, error);
  if (error) {
    return Status::IoError("无法建立文件夹 " + base.string() + "：" + error.message());
  }
  if (!look_.background.empty()) {
    // The background is copied once into the base folder as "mzbkpic" plus its own extension;
    // every page refers to this one copy.
    background_name_ = "mzbkpic" + look_.background.extension().string();
    fs::copy_file(look_.background, base / background_name_, error);
    if (error) {
      return Status::IoError("无法复制背景图片：" + error.message());
    }
  }
  names_.Reserve(base_, kBlankPage);
  names_.Reserve(base_, kStartPage);
  names_.Reserve(base_, background_name_);
  // A stack of folders by depth: folders[d] holds the entries at depth d, with the base folder for
  // depth 0.
  std::vector<std::string> folders{base_};
  for (size_t i = 0; i < entries_.size(); ++i) {
    const PublishedEntry& entry = entries_[i];
    progress.Report(ProgressText(entry));
    progress.Advance(i, entries_.size());
    // Climbing back drops the deeper levels, e.g. an entry at depth 1 after one at depth 3 keeps
    // two folders.
    folders.resize(std::min(folders.size(), entry.depth + 1));
    // After the resize the stack holds at most depth+1 folders; holding exactly depth means the
    // entry is one level below the last folder, so a folder for that level is made first.
    if (folders.size() == entry.depth) {
      // A child group's folder: named after the parent (the entry before) or numbered
      // after its first child.
      const PublishedEntry& named = look_.names_from_captions ? entries_[i - 1] : entry;
      folders.push_back(folders.back() + "/" + Claim(folders.back(), named, ""));
      fs::create_directory(root_ / folders.back(), error);
      if (error) {
        return Status::IoError("无法建立文件夹 " + folders.back() + "：" + error.message());
      }
    }
    if (Status written = WriteEntry(i, folders.back()); !written.ok()) {
      // The entry's progress text is put before the message, so a failure names the entry.
      return written.WithMessage(ProgressText(entry) + "：" + written.message());
    }
    // A guarded entry gets its notice page but counts as skipped, not as published.
    if (entry.guarded) {
      NoteGuarded(entry, report);
    } else {
      ++report.published_entries;
    }
  }
  return Status::Ok();
}

Status SiteWriter::WriteEntry(size_t position, const std::string& folder) {
  const PublishedEntry& entry = entries_[position];
  if (entry.guarded) {
    return WriteGuardedPage(position, folder);
  }
  // No file and no address are written; the entry keeps its empty address.
  if (!HasStoredDocument(*entry.record)) {
    return Status::Ok();  // the blank page stands in
  }
  switch (entry.record->document_kind()) {
    case DocumentKind::kRichText:
      return WriteRichTextPage(position, folder);
    case DocumentKind::kWebPageFolder:
      return WriteWebPage(position, folder);
    default:
      return WriteDocument(position, folder);
  }
}

Status SiteWriter::WriteRichTextPage(size_t position, const std::string& folder) {
  const PublishedEntry& entry = entries_[position];
  const std::string name = Claim(folder, entry, ".htm");
  // The claimed name ends in ".htm"; dropping those four characters gives the stem to which
  // mz::WriteRichTextPage adds ".htm" again.
  const std::string stem = name.substr(0, name.size() - 4);
  std::string pictures;
  if (look_.names_from_captions) {
    // Numbered, so that no caption character has to survive inside a picture address.
    pictures = names_.Claim(folder, std::to_string(entry.index) + "_files", "", entry.index);
  }
  Result<fs::path> page =
      mz::WriteRichTextPage(entry, source_.sources, root_ / folder, stem, pictures);
  if (!page.ok()) {
    return page.status();
  }
  urls_[position] = PageUrlOfPath(folder + "/" + name);
  pages_.push_back({*page, position, folder, true});
  return Status::Ok();
}

Status SiteWriter::WriteGuardedPage(size_t position, const std::string& folder) {
  const PublishedEntry& entry = entries_[position];
  const std::string name = Claim(folder, entry, ".htm");
  urls_[position] = PageUrlOfPath(folder + "/" + name);
  // The notice page is recorded for finishing as a page made here; a failed write ends the export
  // anyway.
  pages_.push_back({root_ / folder / name, position, folder, true});
  return mz::WriteGuardedPage(entry, root_ / folder / name);
}

// A web page gets a folder "N/" of its own, so that two pages never share a files
// folder; the page takes the entry's number (its files folder keeps the stored name
// its links use), so that every address the site writes is plain ASCII.
Status SiteWriter::WriteWebPage(size_t position, const std::string& folder) {
  const PublishedEntry& entry = entries_[position];
  // The same claimed name serves as the entry's own folder and as the stem of its page inside it.
  const std::string stem = Claim(folder, entry, "");
  const std::string own = folder + "/" + stem;
  std::error_code error;
  fs::create_directories(root_ / own, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  Result<std::optional<fs::path>> page = UnpackWebPage(entry, source_.sources, root_ / own, stem);
  // When the entry has no page the successful status is passed on and the address stays empty.
  if (!page.ok() || !*page) {
    return page.status();
  }
  urls_[position] = PageUrlOfPath(own + "/" + (*page)->filename().string());
  // Only .htm and .html files are rewritten later; own_page is false because the page came from
  // the book.
  if (IsPagePath(**page)) {
    pages_.push_back({**page, position, own, false});
  }
  return Status::Ok();
}

Status SiteWriter::WriteDocument(size_t position, const std::string& folder) {
  const PublishedEntry& entry = entries_[position];
  const std::string name = Claim(folder, entry, EntryFileExtension(*entry.record));
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(*entry.record, source_.sources, root_ / folder / name);
  if (!written.ok()) {
    return written.status();
  }
  // When nothing was extracted the entry keeps its empty address.
  if (*written) {
    urls_[position] = PageUrlOfPath(folder + "/" + name);
    if (IsPagePath(**written)) {
      pages_.push_back({**written, position, folder, false});
    }
  }
  return Status::Ok();
}

Status SiteWriter::FinishPages() {
  // Built only after every entry is written, so links to entries later in the book find their
  // addresses too.
  const BookLinks links(entries_, urls_, BlankUrl(), "");
  for (const PageToFinish& page : pages_) {
    Result<std::string> bytes = ReadFile(page.file);
    if (!bytes.ok()) {
      return bytes.status();
    }
    PageLook look;
    look.snippets = look_.snippets;
    look.fixed_background = look_.fixed_background;
    look.transition = PublishedTransition(source_.blocks.settings);
    if (!background_name_.empty()) {
      // Given relative to the page's own folder, so pages in nested folders still reach the one
      // copy in the base folder.
      look.background = Gbk(
          RelativeUrl(PageUrlOfPath(base_ + "/" + background_name_), PageUrlOfPath(page.folder)));
    }
    const PublishedEntry& entry = entries_[page.position];
    // In-book links are rewritten first, then FinishPage applies caption and look; the result
    // overwrites the same file.
    std::string finished =
        FinishPage(links.Rewrite(*bytes, page.position, PageUrlOfPath(page.folder)),
                   Gbk(entry.caption), look, !page.own_page);
    if (Status written = WriteSiteFile(page.file, finished); !written.ok()) {
      return written;
    }
  }
  return Status::Ok();
}

std::string SiteWriter::FirstPageUrl() const {
  // The first entry's address when it has one; otherwise the start page, which WriteFrames writes
  // in exactly that case.
  if (!entries_.empty() && !urls_[0].empty()) {
    return urls_[0];
  }
  return PageUrlOfPath(base_ + "/" + std::string(kStartPage));
}

// The catalogue as nested lists of links: the page for browsers without frames.
std::string PlainIndex(const std::string& title, const std::vector<PublishedEntry>& entries,
                       const BookLinks& links) {
  std::string page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n" + std::string(kGbkMeta) +
                     "\r\n<title>" + EscapeHtml(title) +
                     "</title>\r\n<link rel=stylesheet href=\"theme.css\" type=\"text/css\">\r\n"
                     "</head>\r\n<body>\r\n<h1>" +
                     EscapeHtml(title) + "</h1>\r\n";
  size_t open = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    // open counts the open lists and is brought to depth+1 before each item: depths 0,1,1,0 leave
    // 1,2,2,1 lists open, and the rest are closed at the end.
    for (; open < entries[i].depth + 1; ++open) {
      page += "<ul class=\"MenuList\">\r\n";
    }
    for (; open > entries[i].depth + 1; --open) {
      page += "</ul>\r\n";
    }
    page += "<li><a href=\"" + Gbk(links.UrlOf(i)) + "\">" +
            EscapeHtml(Gbk(OneLine(entries[i].caption))) + "</a></li>\r\n";
  }
  for (; open > 0; --open) {
    page += "</ul>\r\n";
  }
  return page + "</body>\r\n</html>\r\n";
}

Status SiteWriter::WriteFrames() {
  const std::string title = Gbk(SiteTitle(look_));
  const BookLinks links(entries_, urls_, BlankUrl(), "");
  BlankPageParts blank;
  blank.title = title;
  // Written for every site, because BlankUrl, handed to BookLinks, points at it.
  if (Status written = WriteSiteFile(root_ / base_ / kBlankPage, BlankPage(blank)); !written.ok()) {
    return written;
  }
  const std::string first = Gbk(FirstPageUrl());
  // The same test as FirstPageUrl's fallback, so the start page exists exactly when the frame set
  // points at it.
  if (entries_.empty() || urls_[0].empty()) {
    BlankPageParts start;
    start.title = title;
    start.body = Gbk("<p>首页</p>");
    if (Status written = WriteSiteFile(root_ / base_ / kStartPage, BlankPage(start));
        !written.ok()) {
      return written;
    }
  }
  // The list frame holds menu.htm and the other frame is named "content", matching the menu's BASE
  // TARGET so tree links open beside the tree; NOFRAMES leads to index.html.
  const std::string frames =
      "<HTML><HEAD><TITLE>" + EscapeHtml(title) + "</TITLE>\r\n" + std::string(kGbkMeta) +
      "\r\n<META content=\"" + EscapeHtml(title) +
      "\" name=description>\r\n</HEAD>\r\n<FRAMESET rows=* cols=25%,*>\r\n<FRAME name=list "
      "src=\"menu.htm\" FRAMEBORDER=1 SCROLLING=auto>\r\n<FRAME name=content src=\"" +
      first + "\" FRAMEBORDER=1>\r\n<NOFRAMES><BODY><A HREF=\"index.html\">" + EscapeHtml(title) +
      "</A></BODY></NOFRAMES>\r\n</FRAMESET></HTML>";
  if (Status written = WriteSiteFile(root_ / "index.htm", frames); !written.ok()) {
    return written;
  }
  std::vector<TreeItem> items;
  // One tree item per entry, in catalogue order with its depth and address.
  for (size_t i = 0; i < entries_.size(); ++i) {
    items.push_back(
        {entries_[i].depth, Gbk(CleanCaption(entries_[i].caption)), Gbk(links.UrlOf(i))});
  }
  const std::string menu =
      "<HTML>\r\n<HEAD>\r\n<BASE TARGET=content>\r\n<LINK REL=stylesheet HREF=theme.css "
      "TYPE=text/css>\r\n" +
      std::string(kGbkMeta) +
      "\r\n<SCRIPT LANGUAGE=\"JavaScript\" SRC=\"MZTheme.js\"></SCRIPT>\r\n<script "
      "language=\"JavaScript\" src=\"MZWSTree.js\"></script>\r\n<script "
      "language=\"JavaScript\">\r\n<!--\r\n" +
      SiteTreeArray(items) +
      "\r\n-->\r\n</script>\r\n</HEAD>\r\n<BODY>\r\n<DIV ID=Menu CLASS=Menu onMouseDown=\"return "
      "false\" onSelectStart=\"return false\"></DIV>\r\n<HR>\r\n</BODY>\r\n<SCRIPT "
      "LANGUAGE=\"JavaScript\">\r\n<!--\r\ndrawTree (\"Menu\", '<IMG SRC=home.gif border=\"0\">" +
      EscapeHtml(title) + "',menu, theme);\r\n-->\r\n</SCRIPT>\r\n</HTML>";
  if (Status written = WriteSiteFile(root_ / "menu.htm", menu); !written.ok()) {
    return written;
  }
  return WriteSiteFile(root_ / "index.html", PlainIndex(title, entries_, links));
}

Status CopySupportFiles(const fs::path& from, const fs::path& to) {
  // Copied one by one; the first failure stops the copying and becomes the export's status.
  for (const char* name : kSiteSupportFiles) {
    std::error_code error;
    fs::copy_file(from / name, to / name, error);
    if (error) {
      return Status::IoError(std::string("无法复制 ") + name + "：" + error.message());
    }
  }
  return Status::Ok();
}

}  // namespace

Result<PublishReport> SiteExport::Publish(const PublishSource& source,
                                          const std::filesystem::path& target,
                                          const PublishOptions& options, Progress& progress) {
  // Checked before anything is created, so missing program files fail without leaving a staging
  // folder.
  if (!fs::exists(look_.support_folder / "MZWSTree.js")) {
    return Status::NotFound("程序文件夹里没有目录树文件（" +
                            (look_.support_folder / "MZWSTree.js").string() + "）");
  }
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  // Empty when the catalogue has no visible entries or the branch lies outside the visible tree.
  if (entries.empty()) {
    return Status::Refused("请先新建目录!");
  }
  Result<TargetFolder> out = TargetFolder::Create(target, options.replace);
  if (!out.ok()) {
    return out.status();
  }
  PublishReport report;
  SiteWriter writer(source, look_, out->path(), entries);
  // Each step runs only when all before it succeeded; status keeps the first failure.
  Status status = writer.WriteEntries(progress, report);
  if (status.ok()) {
    status = writer.FinishPages();
  }
  if (status.ok()) {
    status = writer.WriteFrames();
  }
  if (status.ok()) {
    status = CopySupportFiles(look_.support_folder, out->path());
  }
  if (status.ok()) {
    status = out->Place();
  }
  // Progress is finished on failure as well as on success.
  progress.Finish();
  if (!status.ok()) {
    return status;
  }
  // The same trailing-separator rule as TargetFolder::Create, so "site/" reports files inside
  // "site"; the paths name the placed target, not the staging folder.
  const fs::path folder = target.has_filename() ? target : target.parent_path();
  report.written = {folder / "index.htm", folder / "index.html", folder / "menu.htm"};
  return report;
}

}  // namespace mz
