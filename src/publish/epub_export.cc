/*
 * Builds an EPUB book from the published entries in a staging folder beside the target.
 * EpubBook::WriteEntries turns each entry into an XHTML content document under OEBPS/e, copies the
 * files it refers to, and collects manifest items as it goes. WritePackage then writes the
 * container, navigation, NCX and package documents from those items, and Pack zips the tree from
 * the manifest. EntryResources numbers and copies the resources of one content document, and
 * ReferencesOf gives the XHTML converter the callbacks that turn resource and link references into
 * names inside the book. The finished archive is finally moved onto the target.
 */
#include "publish/epub_export.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <map>
#include <system_error>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/output_target.h"
#include "base/safe_path.h"
#include "documents/extract_document.h"
#include "documents/rich_text_store.h"
#include "publish/book_links.h"
#include "publish/epub_package.h"
#include "publish/epub_xhtml.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"
#include "publish/published_pages.h"
#include "publish/rich_text_page.h"
#include "publish/zip_writer.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Under the staging folder lie the book tree that is zipped, the archive built from it, and a
// scratch folder where web pages and pictures are extracted one entry at a time.
constexpr std::string_view kTreeFolder = "book";
constexpr std::string_view kArchiveName = "book.epub";
constexpr std::string_view kUnpackFolder = "unpacked";
constexpr std::string_view kStylesheet = "book.css";
// Written once as OEBPS/book.css. Every content document links it as ../book.css, and .mz-note
// styles the notes shown for guarded entries and for kinds that cannot be carried.
constexpr std::string_view kStylesheetText =
    "body { line-height: 1.6; }\nimg { max-width: 100%; }\n.mz-note { color: #666666; }\n";
// Body note for an entry whose document kind has no EPUB form. The reason below goes into the
// report's skipped list.
constexpr std::string_view kNotCarriedText = "该目录的文档类型不能放入EPUB电子书，未导出内容。";
constexpr std::string_view kNotCarriedReason = "EPUB电子书不能容纳这种文档";

// Lower-cased extension with its dot, the form EpubMediaType expects; for example "Photo.JPG"
// gives ".jpg".
std::string LowerExtension(const fs::path& file) {
  return AsciiLower(file.extension().string());
}

// Only these three picture kinds become picture pages. EntryBody tells them apart from other kinds
// by the empty result.
std::string PictureExtension(DocumentKind kind) {
  switch (kind) {
    case DocumentKind::kJpegPicture:
      return ".jpg";
    case DocumentKind::kGifPicture:
      return ".gif";
    case DocumentKind::kPngPicture:
      return ".png";
    default:
      return {};
  }
}

// The current UTC time in the dcterms:modified form. It serves as the book's modified time and,
// through it, as part of the default identifier.
std::string NowUtc() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
  return text;
}

// A reference as a relative file name: none for an address with a scheme, a
// network path or nothing in it; its query and fragment cut off, %XX decoded.
std::optional<std::string> ReferencedFile(std::string_view reference) {
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.front()))) {
    reference.remove_prefix(1);
  }
  while (!reference.empty() && std::isspace(static_cast<unsigned char>(reference.back()))) {
    reference.remove_suffix(1);
  }
  // The reference is cut at the first '?' or '#', so "a.png?v=2#x" becomes "a.png".
  reference = reference.substr(0, reference.find_first_of("?#"));
  const size_t colon = reference.find(':');
  if (reference.empty() || reference.starts_with("//") || reference.starts_with("\\\\") ||
      (colon != std::string_view::npos && colon < reference.find('/'))) {
    return std::nullopt;
  }
  // Backslashes written in the reference are folder separators; an escaped one is not.
  std::string slashed(reference);
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  // The decoded name is not yet checked as a path; EntryResources::FromFolder joins it under the
  // referring folder.
  std::string name = PercentDecoded(slashed);
  return name;
}

// The resources of one content document: the files its page refers to, copied under
// numbers into the entry's resource folder and listed in the manifest.
class EntryResources {
 public:
  // Keeps references to the book's OEBPS path and manifest list, so it must not outlive the
  // EpubBook that owns them. EntryBody makes one for each content document.
  EntryResources(const fs::path& oebps, size_t index, std::vector<ManifestItem>& items)
      : oebps_(oebps), stem_(std::to_string(index)), items_(items) {}

  // The entry's resource folder, relative to the content documents' folder.
  std::string Prefix() const { return stem_ + "/"; }

  // A picture or stylesheet referred to from a file in `from`: its name in the entry's
  // resource folder; none when it is no file of the page or no kind a book carries.
  std::optional<std::string> FromFolder(std::string_view reference, const fs::path& from);

  // Adds `bytes` as a resource with the extension `extension`; its name.
  Result<std::string> AddBytes(std::string_view bytes, const std::string& extension);

 private:
  // Claims the next number and appends its manifest item at once, before any bytes are written.
  std::string NextName(const std::string& extension);

  const fs::path& oebps_;
  std::string stem_;
  std::vector<ManifestItem>& items_;
  // Keys are normalised paths, so one file reached by two spellings is copied once.
  std::map<fs::path, std::string> copied_;  // the page's file -> its name here
  // The number of the last name handed out; the first resource of an entry is 1.
  size_t count_ = 0;
};

std::string EntryResources::NextName(const std::string& extension) {
  // Names run 1.ext, 2.ext and so on for each entry. For entry 7, a third resource that is a PNG
  // becomes e/7/3.png with manifest id e7-3.
  const std::string name = std::to_string(++count_) + extension;
  items_.push_back({"e" + stem_ + "-" + std::to_string(count_), "e/" + stem_ + "/" + name,
                    EpubMediaType(extension), "", false});
  return name;
}

// Used for pictures embedded in rich text, which have bytes but no file. The extension comes from
// the picture's name in the body.
Result<std::string> EntryResources::AddBytes(std::string_view bytes, const std::string& extension) {
  const std::string name = NextName(extension);
  if (Status written = WritePublishedFile(oebps_ / "e" / stem_ / name, bytes); !written.ok()) {
    return written;
  }
  return name;
}

std::optional<std::string> EntryResources::FromFolder(std::string_view reference,
                                                      const fs::path& from) {
  // A reference that names no local file, such as one with a scheme, a network path or nothing in
  // it, ends here without touching the disk.
  const std::optional<std::string> name = ReferencedFile(reference);
  if (!name) {
    return std::nullopt;
  }
  // The name is joined under the referring folder through SafeJoinUtf8. A failed join, or anything
  // but an existing regular file, gives none, and the reference is then dropped from the page.
  Result<fs::path> file = SafeJoinUtf8(from, *name);
  std::error_code error;
  if (!file.ok() || !fs::is_regular_file(*file, error)) {
    return std::nullopt;
  }
  // Normalising lets "img/a.png" and "img/../img/a.png" share one copy and one manifest item.
  const fs::path key = file->lexically_normal();
  if (auto found = copied_.find(key); found != copied_.end()) {
    return found->second;
  }
  const std::string extension = LowerExtension(key);
  // Only .jpg, .jpeg, .png, .gif and .css have a media type; any other file is not copied.
  if (EpubMediaType(extension).empty()) {
    return std::nullopt;
  }
  // The name is recorded before the copy. A stylesheet whose url() points back at itself, directly
  // or through another stylesheet, then finds its entry in copied_ instead of recursing without
  // end.
  const std::string written = NextName(extension);
  copied_[key] = written;
  const fs::path target = oebps_ / "e" / stem_ / written;
  // A failure here shows up when the write or copy below fails, which then gives none.
  fs::create_directories(target.parent_path(), error);
  // Stylesheets are rewritten rather than copied. Each url() inside is resolved against the
  // stylesheet's own folder and becomes another resource of this same entry, or becomes none.
  if (extension == ".css") {
    Result<std::string> css = ReadFile(key);
    if (!css.ok()) {
      return std::nullopt;
    }
    const fs::path folder = key.parent_path();
    const std::string rewritten = RewriteCssUrls(
        *css, [this, &folder](std::string_view inner) { return FromFolder(inner, folder); });
    if (!WritePublishedFile(target, rewritten).ok()) {
      return std::nullopt;
    }
  } else if (!fs::copy_file(key, target, fs::copy_options::overwrite_existing, error)) {
    return std::nullopt;
  }
  return written;
}

// Holds the state of one export: the source and entries by reference, the staging paths and the
// manifest items. The items grow during WriteEntries and are read by WritePackage and Pack, so the
// three must be called in that order.
class EpubBook {
 public:
  // links_ gets one URL per entry, "e/N.xhtml", in entry order, so positions in entries_ and in
  // the URL list match.
  EpubBook(const PublishSource& source, const std::vector<PublishedEntry>& entries,
           const fs::path& folder)
      : source_(source),
        entries_(entries),
        oebps_(folder / kTreeFolder / "OEBPS"),
        unpacked_(folder / kUnpackFolder),
        links_(entries, DocumentUrls(entries), std::string(), std::string()) {}

  Status WriteEntries(Progress& progress, PublishReport& report);
  Status WritePackage(EpubMetadata metadata, const fs::path& cover);
  Status Pack(const fs::path& archive);

 private:
  static std::vector<std::string> DocumentUrls(const std::vector<PublishedEntry>& entries);
  Result<std::string> EntryBody(size_t position, PublishReport& report, std::string& head);
  Result<std::string> RichTextContent(size_t position, EntryResources& resources);
  Result<std::string> WebPageBody(size_t position, EntryResources& resources, std::string& head);
  Result<std::string> PictureBody(size_t position, EntryResources& resources);
  XhtmlReferences ReferencesOf(
      size_t position, EntryResources& resources,
      std::function<std::optional<std::string>(std::string_view)> resource) const;

  const PublishSource& source_;
  const std::vector<PublishedEntry>& entries_;
  fs::path oebps_;
  fs::path unpacked_;
  BookLinks links_;
  // The manifest in write order: nav, ncx and the stylesheet first, then each entry's resources
  // followed by its content document, and the cover last.
  std::vector<ManifestItem> items_;
};

// The same names as DocumentName with the e/ folder in front, relative to the package document.
std::vector<std::string> EpubBook::DocumentUrls(const std::vector<PublishedEntry>& entries) {
  std::vector<std::string> urls;
  urls.reserve(entries.size());
  for (const PublishedEntry& entry : entries) {
    urls.push_back("e/" + std::to_string(entry.index) + ".xhtml");
  }
  return urls;
}

std::string DocumentName(const PublishedEntry& entry) {
  return std::to_string(entry.index) + ".xhtml";
}

// Wraps the entry's resource lookup so that every name found gets the entry's folder in front;
// "3.png" becomes "7/3.png", which is correct relative to e/7.xhtml.
XhtmlReferences EpubBook::ReferencesOf(
    size_t position, EntryResources& resources,
    std::function<std::optional<std::string>(std::string_view)> resource) const {
  XhtmlReferences references;
  references.resource = [&resources, resource = std::move(resource)](
                            std::string_view reference) -> std::optional<std::string> {
    if (std::optional<std::string> name = resource(reference)) {
      return resources.Prefix() + *name;
    }
    return std::nullopt;
  };
  // Links are resolved against the other entries first. A result that is empty or only a fragment
  // gives none; any other result is made relative to the e folder, where the content documents
  // lie.
  references.link = [this, position](std::string_view href) -> std::optional<std::string> {
    if (std::optional<std::string> url = links_.ResolveHref(href, position)) {
      if (url->empty() || url->front() == '#') {
        return std::nullopt;
      }
      return RelativeUrl(*url, "e");
    }
    const std::string lower = AsciiLower(href.substr(0, 8));
    if (lower.starts_with("http://") || lower.starts_with("https://") ||
        lower.starts_with("mailto:")) {
      return std::string(href);
    }
    return std::nullopt;
  };
  return references;
}

// Pictures embedded in the rich text are written as numbered resources first, so the picture names
// in the body can be mapped to them during conversion. The head of this page is not used.
Result<std::string> EpubBook::RichTextContent(size_t position, EntryResources& resources) {
  const PublishedEntry& entry = entries_[position];
  Result<rich::RichText> text = LoadRichText(*entry.record, source_.sources);
  if (!text.ok()) {
    return text.status();
  }
  const RichTextBody body = RichTextPageBody(*text, "");
  std::map<std::string, std::string> pictures;  // name in the body -> resource name
  for (const auto& [name, bytes] : body.pictures) {
    Result<std::string> added = resources.AddBytes(bytes, LowerExtension(name));
    if (!added.ok()) {
      return added.status();
    }
    pictures[name] = *added;
  }
  const XhtmlReferences references = ReferencesOf(
      position, resources, [&pictures](std::string_view name) -> std::optional<std::string> {
        auto found = pictures.find(std::string(name));
        return found == pictures.end() ? std::nullopt : std::optional(found->second);
      });
  // The body is wrapped in html and body tags and parsed as UTF-8 by the same converter that
  // handles web pages.
  return PageAsXhtml("<html><body>" + body.html + "</body></html>", "UTF-8", references).body;
}

// The page is unpacked into a scratch folder named by the entry number, and its referenced files
// are copied into the entry's resources during conversion. The folder is removed afterwards, since
// everything needed now lies under OEBPS.
Result<std::string> EpubBook::WebPageBody(size_t position, EntryResources& resources,
                                          std::string& head) {
  const PublishedEntry& entry = entries_[position];
  const fs::path folder = unpacked_ / std::to_string(entry.index);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  Result<std::optional<fs::path>> page = UnpackWebPage(entry, source_.sources, folder, "page");
  if (!page.ok()) {
    return page.status();
  }
  std::string body;
  // If there is no page file, or the file is not a page, the body stays empty instead of raising
  // an error.
  if (*page && IsPagePath(**page)) {
    Result<std::string> bytes = ReadFile(**page);
    if (!bytes.ok()) {
      return bytes.status();
    }
    const fs::path page_folder = (*page)->parent_path();
    const XhtmlReferences references =
        ReferencesOf(position, resources, [&resources, &page_folder](std::string_view reference) {
          return resources.FromFolder(reference, page_folder);
        });
    XhtmlContent content = PageAsXhtml(*bytes, "", references);
    // The page's own styles and stylesheet links go into the content document's head.
    head = std::move(content.head);
    body = std::move(content.body);
  }
  fs::remove_all(folder, error);
  return body;
}

// The picture is extracted under a fixed name with the extension of its kind. It is then copied
// into the resources through FromFolder like any page reference, so the same media type check
// applies.
Result<std::string> EpubBook::PictureBody(size_t position, EntryResources& resources) {
  const PublishedEntry& entry = entries_[position];
  const std::string extension = PictureExtension(entry.record->document_kind());
  const fs::path folder = unpacked_ / std::to_string(entry.index);
  std::error_code error;
  fs::create_directories(folder, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(*entry.record, source_.sources, folder / ("picture" + extension));
  if (!written.ok()) {
    return written.status();
  }
  std::string body;
  // If nothing was extracted or the copy fails, the page stays empty.
  if (*written) {
    std::optional<std::string> name = resources.FromFolder((*written)->filename().string(), folder);
    if (name) {
      // The src is relative to e/N.xhtml, for example "7/1.jpg", and the caption becomes the alt
      // text.
      body = "<div style=\"text-align:center;\"><img src=\"" + resources.Prefix() + *name +
             "\" alt=\"" + EscapeXml(entry.caption) + "\"/></div>";
    }
  }
  fs::remove_all(folder, error);
  return body;
}

// Chooses the page body. A guarded entry gets a note and is not counted as published. An entry
// without a stored document gets an empty page but still counts. Rich text, web pages and the
// three picture kinds are converted. Any other kind gets a note and moves from published to
// skipped.
Result<std::string> EpubBook::EntryBody(size_t position, PublishReport& report, std::string& head) {
  const PublishedEntry& entry = entries_[position];
  if (entry.guarded) {
    NoteGuarded(entry, report);
    return "<p class=\"mz-note\">" + EscapeXml(kGuardedEntryText) + "</p>";
  }
  // Counted before the kind is known, and taken back below for a kind that cannot be carried.
  ++report.published_entries;
  if (!HasStoredDocument(*entry.record)) {
    return std::string();
  }
  // Created only for entries with a document, so resource numbers start at 1 for each entry.
  EntryResources resources(oebps_, entry.index, items_);
  const DocumentKind kind = entry.record->document_kind();
  if (kind == DocumentKind::kRichText) {
    return RichTextContent(position, resources);
  }
  if (kind == DocumentKind::kWebPageFolder) {
    return WebPageBody(position, resources, head);
  }
  if (!PictureExtension(kind).empty()) {
    return PictureBody(position, resources);
  }
  --report.published_entries;
  report.skipped.push_back({entry.node, std::string(kNotCarriedReason)});
  return "<p class=\"mz-note\">" + EscapeXml(kNotCarriedText) + "</p>";
}

// The three fixed items are added first so they lead the manifest. nav.xhtml and toc.ncx are
// written later by WritePackage, and Pack needs both to exist by then.
Status EpubBook::WriteEntries(Progress& progress, PublishReport& report) {
  items_.push_back({"nav", "nav.xhtml", "application/xhtml+xml", "nav", false});
  items_.push_back({"ncx", "toc.ncx", "application/x-dtbncx+xml", "", false});
  items_.push_back({"css", std::string(kStylesheet), "text/css", "", false});
  if (Status written = WritePublishedFile(oebps_ / kStylesheet, kStylesheetText); !written.ok()) {
    return written;
  }
  progress.Report("要处理的目录数：" + std::to_string(entries_.size()) + "个");
  for (size_t i = 0; i < entries_.size(); ++i) {
    const PublishedEntry& entry = entries_[i];
    progress.Report(ProgressText(entry));
    progress.Advance(i, entries_.size());
    std::string head;
    Result<std::string> body = EntryBody(i, report, head);
    if (!body.ok()) {
      // The failing entry's progress text is put in front of the message, so the error names the
      // entry.
      return body.status().WithMessage(ProgressText(entry) + "：" + body.status().message());
    }
    XhtmlDocumentParts parts;
    parts.title = entry.caption;
    // Content documents lie in OEBPS/e, one level below the stylesheet.
    parts.stylesheet = "../" + std::string(kStylesheet);
    const std::string name = DocumentName(entry);
    if (Status written = WritePublishedFile(oebps_ / "e" / name, XhtmlDocument(parts, head, *body));
        !written.ok()) {
      return written;
    }
    // Added after EntryBody so the entry's resources come before it in the manifest. in_spine puts
    // it in the reading order.
    items_.push_back(
        {"e" + std::to_string(entry.index), "e/" + name, "application/xhtml+xml", "", true});
  }
  return Status::Ok();
}

// The cover is copied only when its extension has a media type other than CSS. An unsupported type
// or a failed copy leaves the book without a cover instead of failing the export. Its item is
// appended after the entries, which leaves the spine unchanged.
Status EpubBook::WritePackage(EpubMetadata metadata, const fs::path& cover) {
  if (!cover.empty()) {
    const std::string extension = LowerExtension(cover);
    const std::string type = EpubMediaType(extension);
    std::error_code error;
    if (!type.empty() && type != "text/css" &&
        fs::copy_file(cover, oebps_ / ("cover" + extension), error)) {
      items_.push_back({"cover", "cover" + extension, type, "cover-image", false});
      metadata.cover_id = "cover";
    }
  }
  std::vector<ContentsLine> lines;
  lines.reserve(entries_.size());
  for (const PublishedEntry& entry : entries_) {
    // The lines take the entry depths as they are, so the nesting of both contents follows the
    // catalogue.
    lines.push_back({entry.depth, entry.caption, "e/" + DocumentName(entry)});
  }
  // top is the book folder, which holds META-INF beside OEBPS.
  const fs::path top = oebps_.parent_path();
  for (const auto& [file, text] :
       {std::pair<fs::path, std::string>{top / "META-INF" / "container.xml",
                                         ContainerDocument("OEBPS/content.opf")},
        {oebps_ / "nav.xhtml", NavigationDocument(metadata.title, lines)},
        {oebps_ / "toc.ncx", NcxDocument(metadata, lines)},
        {oebps_ / "content.opf", PackageDocument(metadata, items_)}}) {
    if (Status written = WritePublishedFile(file, text); !written.ok()) {
      return written;
    }
  }
  return Status::Ok();
}

// The mimetype entry goes first and uncompressed, followed by the container and package documents
// and then each manifest item under OEBPS. Files under OEBPS that are not in the manifest are not
// packed. No file is added after the first failure, and Close is reached only when every add
// succeeded.
Status EpubBook::Pack(const fs::path& archive) {
  Result<ZipWriter> zip = ZipWriter::Create(archive);
  if (!zip.ok()) {
    return zip.status();
  }
  const fs::path top = oebps_.parent_path();
  Status status =
      zip->AddBytes("mimetype", "application/epub+zip", ZipWriter::Compression::kStored);
  for (const std::string_view name : {"META-INF/container.xml", "OEBPS/content.opf"}) {
    if (status.ok()) {
      status = zip->AddFile(name, top / name);
    }
  }
  for (const ManifestItem& item : items_) {
    if (!status.ok()) {
      break;
    }
    status = zip->AddFile("OEBPS/" + item.href, oebps_ / item.href);
  }
  return status.ok() ? zip->Close() : status;
}

}  // namespace

// Refuses an empty entry list before anything is created. The archive is moved over the target
// only when entries, package and archive all succeed. Progress is finished whatever the outcome,
// and the report is returned only on success.
Result<PublishReport> EpubExport::Publish(const PublishSource& source, const fs::path& target,
                                          const PublishOptions& options, Progress& progress) {
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  if (entries.empty()) {
    return Status::Refused("没数据可导出!");
  }
  Result<OutputStaging> staging = StagingBesideTarget(target, options.replace);
  if (!staging.ok()) {
    return staging.status();
  }
  EpubMetadata metadata;
  // Missing look fields get defaults: the title from the target's name (for example "novel" for
  // "novel.epub"), the time now, and an identifier made of "urn:mzbook:" and that time.
  metadata.title = look_.title.empty() ? target.stem().string() : look_.title;
  metadata.author = look_.author;
  metadata.modified = look_.modified.empty() ? NowUtc() : look_.modified;
  metadata.identifier =
      look_.identifier.empty() ? "urn:mzbook:" + metadata.modified : look_.identifier;
  PublishReport report;
  EpubBook book(source, entries, staging->path());
  Status status = book.WriteEntries(progress, report);
  if (status.ok()) {
    progress.Report("正在生成EPUB电子书...");
    status = book.WritePackage(metadata, look_.cover);
  }
  if (status.ok()) {
    status = book.Pack(staging->path() / kArchiveName);
  }
  if (status.ok()) {
    std::error_code error;
    // The book tree is removed once the archive holds it, and a failure to remove it is ignored.
    fs::remove_all(staging->path() / kTreeFolder, error);
    // Place moves book.epub to the target's file name, replacing an existing file only when
    // options.replace is set.
    status = staging->Place({{std::string(kArchiveName), target.filename().string()}},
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
