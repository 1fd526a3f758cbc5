/*
 * Exports the published entries as a compiled help file: a help project is built in a staging
 * folder beside the target, chmcmd compiles it, and the compiled file is placed at the target.
 * Publish drives HelpProject through TakeTemplate, WriteTopics, FinishTopics and WriteProject, in
 * that order. WriteTopics fills urls_, listed_ and pages_; FinishTopics needs them to merge and
 * rewrite each page, and WriteProject needs them for the contents, index and file list. Each topic
 * lives in a folder named by its entry's index, and captions and titles going into the project are
 * converted to GBK.
 */
#include "publish/help_file_export.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/output_target.h"
#include "documents/extract_document.h"
#include "documents/generated_pages.h"
#include "publish/book_links.h"
#include "publish/branch_files_export.h"
#include "publish/export_names.h"
#include "publish/help_compiler.h"
#include "publish/page_finishing.h"
#include "publish/page_rebase.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"
#include "publish/published_pages.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The project is built in this subfolder of the staging folder; the compiled file is moved up out
// of it after compiling.
constexpr std::string_view kProjectFolder = "project";
constexpr std::string_view kCompiledName = "compiled.chm";
// The page that every listed entry without a topic of its own points to, and the last choice for
// the default topic.
constexpr std::string_view kBlankTopic = "mzblank.htm";
constexpr std::string_view kContentsPage = "index.htm";
constexpr std::string_view kProjectFile = "hhp.hhp";
// Reported, and kept in the report's notes, when compiling had to be redone without full-text
// search.
constexpr std::string_view kSearchLeftOut = "chmcmd 无法生成全文搜索索引，生成的chm不支持搜索";
constexpr std::string_view kFramesetTemplate = "chm文件不支持框架网页模板，请设置非框架网页模板!";

std::string Gbk(std::string_view utf8) {
  return gbk::FromUtf8Lossy(utf8);
}

// The contents and index name of an entry: its cleaned caption, escaped.
std::string TopicName(const PublishedEntry& entry) {
  // CleanCaption has already removed quotes and angle brackets, so the name fits inside the
  // value="..." attributes of the contents and index.
  return EscapeHtml(Gbk(CleanCaption(entry.caption)));
}

bool IsShownPicture(DocumentKind kind) {
  return kind == DocumentKind::kJpegPicture || kind == DocumentKind::kGifPicture ||
         kind == DocumentKind::kBmpPicture || kind == DocumentKind::kPngPicture;
}

// Whether an entry without children has a topic.
bool CarriedKind(DocumentKind kind) {
  return kind == DocumentKind::kRichText || kind == DocumentKind::kWebArchive ||
         kind == DocumentKind::kWebPageFolder || kind == DocumentKind::kFlashMovie ||
         kind == DocumentKind::kPdfDocument || IsShownPicture(kind);
}

// A written page that is still to be finished. position indexes entries_ and urls_. own_page is
// false only for an unguarded unpacked web page folder, whose page comes from the stored document.
struct Topic {
  size_t position = 0;
  std::string url;  // relative to the project; empty: none
  bool own_page = true;
};

// Holds references to the source, look and entries, so these must outlive it; Publish keeps all of
// them alive for the whole export.
class HelpProject {
 public:
  HelpProject(const PublishSource& source, const HelpFileLook& look, fs::path folder,
              const std::vector<PublishedEntry>& entries)
      : source_(source), look_(look), folder_(std::move(folder)), entries_(entries) {}

  Status TakeTemplate(Progress& progress);
  Status WriteTopics(Progress& progress, PublishReport& report);
  Status FinishTopics();
  Status WriteProject(const std::string& title);

 private:
  Result<std::string> WriteTopic(const PublishedEntry& entry);
  Result<std::string> WriteShownFile(const PublishedEntry& entry, const std::string& stem);
  std::string DefaultTopic() const;

  const PublishSource& source_;
  const HelpFileLook& look_;
  fs::path folder_;
  const std::vector<PublishedEntry>& entries_;
  // Entries that WriteTopics did not skip, including those whose urls_ slot is empty; the
  // contents, index and catalogue page follow this list.
  std::vector<size_t> listed_;     // positions in the contents, in order
  std::vector<std::string> urls_;  // by position; empty: no topic
  std::vector<Topic> pages_;       // topics to finish
  // Set by WriteTopics when the look has a background. FinishTopics makes it relative to each
  // topic's folder; the contents page uses it as it is.
  std::string background_;         // relative to the project; empty: none
  // The page template as a topic one folder down sees it; none: no template.
  std::optional<std::string> template_;
};

// `page` in GBK: a page that declares UTF-8 is converted and declares gb2312 instead.
std::string AsGbkPage(std::string page) {
  // Only pages that declare UTF-8 are changed; any other declaration passes unchanged.
  if (DeclaredPageEncoding(page) != PageEncoding::kUtf8) {
    return page;
  }
  if (page.starts_with("\xEF\xBB\xBF")) {
    page.erase(0, 3);
  }
  page = Gbk(page);
  // The lowered copy is searched and its positions are used on page, which relies on AsciiLower
  // keeping every byte in its place.
  const std::string lower = AsciiLower(page);
  for (std::string_view name : {"utf-8", "utf8"}) {
    // The encoding name is looked for only from the first "charset" on, so content="text/html;
    // charset=UTF-8" becomes charset=gb2312, while an "utf-8" earlier in the page stays. Only the
    // first match is replaced.
    const size_t at = lower.find(name, lower.find("charset"));
    if (lower.find("charset") != std::string::npos && at != std::string::npos) {
      page.replace(at, name.size(), "gb2312");
      break;
    }
  }
  return page;
}

// Copies the regular files below `from` into `to` (links are left out: only what the
// author's template folder really holds goes into the help file).
Status CopyTemplateFiles(const fs::path& from, const fs::path& to) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(from, error), end; !error && it != end;
       it.increment(error)) {
    // Symbolic links are skipped whether they point to files or folders, and only regular files
    // are copied; target folders are made by create_directories.
    if (it->is_symlink() || !it->is_regular_file()) {
      continue;
    }
    const fs::path target = to / it->path().lexically_relative(from);
    fs::create_directories(target.parent_path(), error);
    if (!error) {
      fs::copy_file(it->path(), target, error);
    }
    if (error) {
      break;
    }
  }
  if (error) {
    return Status::IoError("无法复制网页模板的文件：" + error.message());
  }
  return Status::Ok();
}

Status HelpProject::TakeTemplate(Progress& progress) {
  const fs::path& page = look_.page_template;
  std::error_code error;
  if (page.empty() || !fs::is_regular_file(page, error)) {
    return Status::Ok();
  }
  Result<std::string> text = ReadFile(page);
  if (!text.ok()) {
    return text.status();
  }
  if (AsciiLower(*text).find("<frameset") != std::string::npos) {
    progress.Report(kFramesetTemplate);
    return Status::Ok();
  }
  const std::string gbk_text = AsGbkPage(std::move(*text));
  if (Status written = WritePublishedFile(folder_ / kTemplateFileName, gbk_text); !written.ok()) {
    return written;
  }
  // The template's files folder, such as look.files or look_files beside look.htm, is copied to
  // the project root under the same name, so the saved template's relative references still
  // resolve there.
  for (std::string_view suffix : {".files", "_files"}) {
    const std::string name = page.stem().string() + std::string(suffix);
    if (fs::is_directory(page.parent_path() / name, error)) {
      if (Status copied = CopyTemplateFiles(page.parent_path() / name, folder_ / name);
          !copied.ok()) {
        return copied;
      }
    }
  }
  // Topics sit one folder down (12/12.htm), so the template's relative references get "../" before
  // any page is merged with it.
  template_ = RebasedReferences(gbk_text, "../");
  return Status::Ok();
}

Status HelpProject::WriteTopics(Progress& progress, PublishReport& report) {
  urls_.assign(entries_.size(), std::string());
  if (!look_.background.empty()) {
    // The background is copied as image/mzbkpic plus its own extension, e.g. image/mzbkpic.jpg;
    // the single error code is checked after both steps.
    background_ = "image/mzbkpic" + look_.background.extension().string();
    std::error_code error;
    fs::create_directories(folder_ / "image", error);
    fs::copy_file(look_.background, folder_ / background_, error);
    if (error) {
      return Status::IoError("无法复制背景图片：" + error.message());
    }
  }
  progress.Report("要处理的目录数：" + std::to_string(entries_.size()) + "个");
  for (size_t i = 0; i < entries_.size(); ++i) {
    const PublishedEntry& entry = entries_[i];
    // Entries come in tree order with depths, so an entry has children when the next one is
    // deeper: with depths 0, 1, 1, 0, only the first has children.
    const bool has_children = i + 1 < entries_.size() && entries_[i + 1].depth > entry.depth;
    const DocumentKind kind = entry.record->document_kind();
    // Leaves the help file cannot carry are reported and left out of the contents; an entry with
    // children is kept whatever its kind, so the tree stays whole.
    if (!has_children && !entry.guarded && !CarriedKind(kind)) {
      report.skipped.push_back({entry.node, "帮助文件不能容纳这种文档"});
      continue;
    }
    progress.Report(ProgressText(entry));
    progress.Advance(i, entries_.size());
    Result<std::string> url = WriteTopic(entry);
    if (!url.ok()) {
      return url.status().WithMessage(ProgressText(entry) + "：" + url.status().message());
    }
    urls_[i] = *url;
    listed_.push_back(i);
    // An empty url means the entry is listed but points at the blank topic, so there is no page to
    // finish.
    if (!url->empty()) {
      pages_.push_back({i, *url, kind != DocumentKind::kWebPageFolder || entry.guarded});
    }
    if (entry.guarded) {
      NoteGuarded(entry, report);
    } else {
      ++report.published_entries;
    }
  }
  return Status::Ok();
}

Result<std::string> HelpProject::WriteTopic(const PublishedEntry& entry) {
  // Each topic goes in a folder named by the entry's index: index 12 gives 12/12.htm, a url
  // relative to the project with '/'.
  const std::string stem = std::to_string(entry.index);
  const fs::path folder = folder_ / stem;
  const std::string url = stem + "/" + stem + ".htm";
  if (entry.guarded) {
    Status written = WriteGuardedPage(entry, folder / (stem + ".htm"));
    return written.ok() ? Result<std::string>(url) : Result<std::string>(written);
  }
  const DocumentKind kind = entry.record->document_kind();
  // No stored document, or a kind the help file cannot carry, is not an error: the empty url lists
  // the entry against the blank topic.
  if (!HasStoredDocument(*entry.record) || !CarriedKind(kind)) {
    return std::string();
  }
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  if (kind == DocumentKind::kRichText) {
    Result<fs::path> page = WriteRichTextPage(entry, source_.sources, folder, stem);
    return page.ok() ? Result<std::string>(url) : Result<std::string>(page.status());
  }
  if (kind == DocumentKind::kWebPageFolder) {
    Result<std::optional<fs::path>> page = UnpackWebPage(entry, source_.sources, folder, stem);
    if (!page.ok()) {
      return page.status();
    }
    // An unpacked folder without a page, or whose chosen file is not a page, leaves the entry
    // without a topic; otherwise the url names that page's own file.
    if (!*page || !IsPagePath(**page)) {
      return std::string();
    }
    return stem + "/" + (*page)->filename().string();
  }
  return WriteShownFile(entry, stem);
}

// A picture, movie, web archive or PDF beside a page that shows it or links to it.
Result<std::string> HelpProject::WriteShownFile(const PublishedEntry& entry,
                                                const std::string& stem) {
  const DocumentKind kind = entry.record->document_kind();
  // The document is saved beside its page under the same stem, e.g. 12.jpg next to 12.htm.
  const std::string name = stem + EntryFileExtension(*entry.record);
  const fs::path folder = folder_ / stem;
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(*entry.record, source_.sources, folder / name);
  if (!written.ok()) {
    return written.status();
  }
  std::string page;
  if (IsShownPicture(kind)) {
    page = PicturePage(name);
  } else if (kind == DocumentKind::kFlashMovie) {
    page = FlashPage(name);
  } else {
    // Web archives and PDF documents get a page that links to the file. The title is the full
    // caption and the link text is the caption on one line; a PDF is embedded as well.
    BlankPageParts parts;
    parts.title = Gbk(entry.caption);
    parts.body =
        "<p><a href=\"" + name + "\">" + EscapeHtml(Gbk(OneLine(entry.caption))) + "</a></p>";
    if (kind == DocumentKind::kPdfDocument) {
      parts.body +=
          "\r\n<embed src=\"" + name + "\" type=\"application/pdf\" width=\"100%\" height=\"90%\">";
    }
    page = BlankPage(parts);
  }
  if (Status saved = WritePublishedFile(folder / (stem + ".htm"), page); !saved.ok()) {
    return saved;
  }
  return stem + "/" + stem + ".htm";
}

Status HelpProject::FinishTopics() {
  // Built from the urls_ that WriteTopics filled, so this must run after it; the contents page
  // name is empty when no contents page is written.
  const BookLinks links(entries_, urls_, std::string(kBlankTopic),
                        look_.contents_page ? std::string(kContentsPage) : std::string());
  for (const Topic& topic : pages_) {
    const fs::path file = folder_ / topic.url;
    Result<std::string> bytes = ReadFile(file);
    if (!bytes.ok()) {
      return bytes.status();
    }
    // The topic's folder part: "12/12.htm" gives "12", and links and the background are made
    // relative to it.
    const std::string page_folder = topic.url.substr(0, topic.url.rfind('/'));
    const PublishedEntry& entry = entries_[topic.position];
    bool templated = false;
    // A page is merged only when a template was taken and the entry asks for one; when merging
    // gives nothing, the page stays as it was.
    if (template_ && entry.record->use_web_template()) {
      if (std::optional<std::string> merged =
              MergedWithTemplate(*template_, *bytes, Gbk(entry.caption))) {
        *bytes = std::move(*merged);
        templated = true;
      }
    }
    PageLook look;
    look.snippets = look_.snippets;
    look.fixed_background = look_.fixed_background;
    look.transition = PublishedTransition(source_.blocks.settings);
    if (!background_.empty()) {
      look.background = RelativeUrl(background_, page_folder);
    }
    // The template's own background attribute, rebased, is the author's choice.
    const std::string finished = FinishPage(links.Rewrite(*bytes, topic.position, page_folder),
                                            Gbk(entry.caption), look, !topic.own_page || templated);
    if (Status written = WritePublishedFile(file, finished); !written.ok()) {
      return written;
    }
  }
  return Status::Ok();
}

std::string HelpProject::DefaultTopic() const {
  if (look_.contents_page) {
    return std::string(kContentsPage);
  }
  // Listed entries in contents order; those pointing at the blank topic are passed over.
  for (size_t position : listed_) {
    if (!urls_[position].empty()) {
      return urls_[position];
    }
  }
  return std::string(kBlankTopic);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\r\n";
  }
  return text;
}

Status HelpProject::WriteProject(const std::string& title) {
  const std::string default_topic = DefaultTopic();
  BlankPageParts blank;
  blank.title = title;
  // The blank topic is written first and is always in [FILES], since listed entries without a
  // topic point to it.
  if (Status written = WritePublishedFile(folder_ / kBlankTopic, BlankPage(blank)); !written.ok()) {
    return written;
  }
  std::vector<std::string> contents{"<!DOCTYPE HTML PUBLIC \"-//IETF//DTD HTML//EN\">",
                                    "<HTML>",
                                    "<HEAD>",
                                    "<!-- Sitemap 1.0 -->",
                                    "</HEAD><BODY>",
                                    "<OBJECT type=\"text/site properties\">",
                                    "  <param name=\"ImageType\" value=\"Folder\">",
                                    "</OBJECT>"};
  std::vector<std::string> index{"<HTML><HEAD></HEAD><BODY>", "<UL>"};
  std::vector<std::string> catalogue_page{
      "<html>",
      "<head>",
      "<title>" + EscapeHtml(title) + "</title>",
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">",
      "</head>",
      "",
      "<body bgcolor=\"#FFFFFF\">",
      "<h1 align=\"center\"><font face=\"Verdana, Arial, Helvetica, sans-serif\"><b>" +
          EscapeHtml(title) + "</b></font></h1>",
      "<hr width=\"100%\" color=\"red\" noshade>",
      ""};
  std::vector<std::string> files;
  if (look_.contents_page) {
    contents.insert(contents.end(),
                    {"<UL>", "  <LI> <OBJECT type=\"text/sitemap\">",
                     "    <param name=\"Name\" value=\"" + Gbk("目录") + "\">",
                     "    <param name=\"Local\" value=\"index.htm\">", "    </OBJECT>", "</UL>"});
    files.push_back(std::string(kContentsPage));
  }
  contents.push_back("<UL>");
  size_t depth = 0;
  // Lists are opened or closed one level per step until the entry's depth is reached. Going from
  // depth 0 to an entry at depth 2 pushes two "<UL>"; coming back to 0 pushes two "</UL>".
  for (size_t position : listed_) {
    const PublishedEntry& entry = entries_[position];
    for (; depth < entry.depth; ++depth) {
      contents.push_back("<UL>");
    }
    for (; depth > entry.depth; --depth) {
      contents.push_back("</UL>");
    }
    const std::string url = urls_[position].empty() ? std::string(kBlankTopic) : urls_[position];
    const std::string name = TopicName(entry);
    contents.insert(contents.end(),
                    {"    <LI> <OBJECT type=\"text/sitemap\">",
                     "      <param name=\"Name\" value=\"" + name + "\">",
                     "      <param name=\"Local\" value=\"" + url + "\">", "      </OBJECT>"});
    index.insert(index.end(),
                 {"    <LI> <OBJECT type=\"text/sitemap\">",
                  "      <param name=\"Name\" value=\"" + name + "\">",
                  "      <param name=\"Name\" value=\"" + name + "\">",
                  "      <param name=\"Local\" value=\"" + url + "\">", "      </OBJECT>"});
    std::string indent;
    // Four non-breaking spaces per level when the catalogue page is indented: depth 2 gives eight.
    for (size_t level = 0; look_.indent_contents_page && level < entry.depth; ++level) {
      indent += "&nbsp;&nbsp;&nbsp;&nbsp;";
    }
    catalogue_page.push_back("<p style=\"line-height: 150%\">" + indent + "<a href=\"" + url +
                             "\">" + name + "</a> </p>");
    if (!urls_[position].empty()) {
      files.push_back(urls_[position]);
    }
  }
  for (; depth > 0; --depth) {
    contents.push_back("</UL>");
  }
  contents.insert(contents.end(), {"</UL>", "</BODY></HTML>"});
  index.insert(index.end(), {"</UL>", "</BODY></HTML>"});
  catalogue_page.insert(catalogue_page.end(),
                        {"", "<hr width=\"100%\" color=\"blue\" noshade>", "</body>", "</html>"});
  files.push_back(std::string(kBlankTopic));

  char style[16];
  // The window style in hexadecimal without a prefix, e.g. 40520 for search alone; the window line
  // adds "0x".
  std::snprintf(style, sizeof style, "%X", HelpWindowStyle(look_));
  // The index file is named in the project only when the look asks for an index; hhk.hhk is
  // written either way.
  const std::string index_name = look_.index ? "\"hhk.hhk\"" : "\"\"";
  std::vector<std::string> project{"[OPTIONS]",
                                   "Compatibility=1.1 or later",
                                   "Compiled file=" + std::string(kCompiledName),
                                   "Contents file=hhc.hhc",
                                   "Default Window=Main",
                                   "Default topic=" + default_topic,
                                   "Display compile progress=yes",
                                   look_.search ? "Full-text search=Yes" : "Full-text search=No",
                                   look_.index ? "Index file=hhk.hhk" : "",
                                   "Language=0x804 " + Gbk("中文(中国)"),
                                   "Title=" + title,
                                   "",
                                   "",
                                   "[WINDOWS]",
                                   "Main=\"" + title + "\",\"hhc.hhc\"," + index_name + ",\"" +
                                       default_topic + "\",\"" + default_topic + "\",,,,,0x" +
                                       style + "," + std::to_string(look_.pane_width) +
                                       ",0x304E,,,,,0",
                                   "",
                                   "[FILES]"};
  project.insert(project.end(), files.begin(), files.end());
  // Everything else the topics use: their pictures, pages' files folders, documents.
  for (const fs::directory_entry& item : fs::recursive_directory_iterator(folder_)) {
    const std::string name = item.path().lexically_relative(folder_).generic_string();
    if (item.is_regular_file() && std::find(files.begin(), files.end(), name) == files.end()) {
      project.push_back(name);
    }
  }
  for (const auto& [name, text] :
       {std::pair<std::string_view, std::string>{"hhc.hhc", Joined(contents)},
        {"hhk.hhk", Joined(index)},
        {kProjectFile, Joined(project)}}) {
    if (Status written = WritePublishedFile(folder_ / name, text); !written.ok()) {
      return written;
    }
  }
  if (look_.contents_page) {
    PageLook look;
    look.background = background_;
    look.fixed_background = look_.fixed_background;
    const std::string page = FinishPage(Joined(catalogue_page), title, look);
    return WritePublishedFile(folder_ / kContentsPage, page);
  }
  return Status::Ok();
}

// The project file switched to no full-text search: its option line and the help
// window's style.
Status WithoutSearch(const fs::path& project, const HelpFileLook& look) {
  Result<std::string> text = ReadFile(project);
  if (!text.ok()) {
    return text.status();
  }
  // The style with and without search differs only in the search bits, so with favourites
  // ",0x41520," becomes ",0x41120,".
  HelpFileLook plain = look;
  plain.search = false;
  char with[24];
  char without[24];
  std::snprintf(with, sizeof with, ",0x%X,", HelpWindowStyle(look));
  std::snprintf(without, sizeof without, ",0x%X,", HelpWindowStyle(plain));
  std::string& bytes = *text;
  for (const auto& [from, to] :
       {std::pair<std::string, std::string>{"Full-text search=Yes", "Full-text search=No"},
        {with, without}}) {
    // Only the first occurrence of each is replaced: the option line, and the style between commas
    // in the window line.
    if (const size_t at = bytes.find(from); at != std::string::npos) {
      bytes.replace(at, from.size(), to);
    }
  }
  std::error_code ignored;
  // A compiled file left by the failed run is removed, so the rename after the next run finds only
  // that run's output.
  fs::remove(project.parent_path() / kCompiledName, ignored);
  return WritePublishedFile(project, bytes);
}

}  // namespace

// Search adds 0x400 to the base, and favourites, advanced search and no toolbar add their own
// bits: search with advanced search and no toolbar gives 0x40520 + 0x20000 + 0x8000 = 0x68520.
unsigned HelpWindowStyle(const HelpFileLook& look) {
  unsigned style = look.search ? 0x40520 : 0x40120;
  if (look.favourites) {
    style += 0x1000;
  }
  if (look.advanced_search) {
    style += 0x20000;
  }
  if (look.no_toolbar) {
    style += 0x8000;
  }
  return style;
}

std::filesystem::path HelpFileName(const std::filesystem::path& chosen) {
  if (AsciiLower(chosen.extension().string()) == ".chm") {
    return chosen;
  }
  std::string name = chosen.string();
  // A dot fourth from the end marks a three-letter extension, which is replaced: "book.txt"
  // becomes "book.chm", while "notes.md" and "a.b" only get ".chm" appended.
  if (name.size() > 4 && name[name.size() - 4] == '.') {
    name.resize(name.size() - 4);
  }
  return name + ".chm";
}

Status HelpFileExport::Compile(const std::filesystem::path& folder, Progress& progress) const {
  return CompileHelpProject(
      folder, std::string(kProjectFile),
      [&progress](std::string_view line) { progress.Report(line); }, look_.compiler);
}

Result<PublishReport> HelpFileExport::Publish(const PublishSource& source,
                                              const std::filesystem::path& target,
                                              const PublishOptions& options, Progress& progress) {
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  if (entries.empty()) {
    return Status::Refused("没有数据，不能生成chm，请进行导入文档!");
  }
  Result<OutputStaging> staging = StagingBesideTarget(target, options.replace);
  if (!staging.ok()) {
    return staging.status();
  }
  const fs::path folder = staging->path() / kProjectFolder;
  // The look's title, cleaned and in GBK; when that leaves nothing, the target's file name without
  // its extension is used.
  std::string title = Gbk(CleanCaption(look_.title));
  if (title.empty()) {
    title = Gbk(target.stem().string());
  }
  PublishReport report;
  HelpProject project(source, look_, folder, entries);
  Status status = project.TakeTemplate(progress);
  if (status.ok()) {
    status = project.WriteTopics(progress, report);
  }
  if (status.ok()) {
    status = project.FinishTopics();
  }
  if (status.ok()) {
    progress.Report("正在生成chm源文件...");
    status = project.WriteProject(title);
  }
  if (status.ok()) {
    progress.Report("正在打包生成chm文件...");
    status = Compile(folder, progress);
    // Retried only when search was on and the compiler could be started; after a NotFound a retry
    // cannot help.
    if (!status.ok() && look_.search && !status.IsNotFound()) {
      // chmcmd's full-text indexer fails on some sets of words (captions made only of
      // Chinese characters among them): the help file is then made without search.
      progress.Report(kSearchLeftOut);
      status = WithoutSearch(folder / kProjectFile, look_);
      if (status.ok()) {
        status = Compile(folder, progress);
      }
      if (status.ok()) {
        report.notes.push_back(std::string(kSearchLeftOut));
      }
    }
  }
  std::error_code error;
  if (status.ok()) {
    // The compiler writes compiled.chm into the project folder, and it is moved to the staging
    // root for Place; if it is missing, that is an error even after a zero exit.
    fs::rename(folder / kCompiledName, staging->path() / kCompiledName, error);
    if (error) {
      status = Status::Error("chmcmd 没有生成帮助文件");
    }
  }
  if (status.ok()) {
    // The staged file is placed under the target's file name, replacing an existing file only when
    // the options say so.
    status = staging->Place({{std::string(kCompiledName), target.filename().string()}},
                            options.replace ? Overwrite::kReplace : Overwrite::kRefuse);
  }
  progress.Finish();
  if (!status.ok()) {
    return status;
  }
  report.written.push_back(target);
  return report;
}

}  // namespace mz
