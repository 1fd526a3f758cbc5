/*
 * Turns an EPUB file into a new branch of the open book. ImportEpub empties a scratch folder under
 * the working folder, and EpubBranch unpacks the book into its "book" subfolder and reads the
 * contents list. It then makes an empty top entry named after the book and walks the contents,
 * placing each entry by depth. An entry whose document is not yet taken gets a web page;
 * PageFolder copies that page's pictures, stylesheets and fonts into numbered files. The captions_
 * map is filled before any page is written, so links to later documents resolve too. The scratch
 * folder is removed at the end, whether the import failed or not.
 */
#include "app/epub_import.h"

#include <cctype>
#include <map>
#include <system_error>

#include "app/catalogue_editor.h"
#include "app/import_files.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/random.h"
#include "import/epub_archive.h"
#include "import/epub_contents.h"
#include "publish/epub_package.h"
#include "publish/epub_xhtml.h"
#include "publish/published_pages.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Returns the extension with its dot, lowered byte by byte: "Cover.JPG" gives ".jpg". The unsigned
// char cast keeps bytes above 127 from reaching tolower as negative values.
std::string LowerExtension(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension;
}

// Resources a page keeps: pictures, stylesheets and fonts.
bool IsKeptResource(const std::string& extension) {
  // A file is kept when EpubMediaType knows its extension or when the extension is one of the
  // extra picture and font forms listed here.
  return !EpubMediaType(extension).empty() || extension == ".svg" || extension == ".webp" ||
         extension == ".bmp" || extension == ".ttf" || extension == ".otf" ||
         extension == ".woff" || extension == ".woff2";
}

// One document of the book as a page folder: "page.htm" and its files in
// "page.files/", named by number.
class PageFolder {
 public:
  // root_ holds a reference, so the path passed in must outlive this object; PageEntry passes the
  // branch's own book_ member.
  PageFolder(const fs::path& root, fs::path folder) : root_(root), folder_(std::move(folder)) {}

  std::optional<std::string> Resource(std::string_view reference, const fs::path& from);

 private:
  const fs::path& root_;
  fs::path folder_;
  // Resolved source file mapped to its name in "page.files", so a file referenced twice on one
  // page is copied once.
  std::map<fs::path, std::string> copied_;
};

std::optional<std::string> PageFolder::Resource(std::string_view reference, const fs::path& from) {
  std::optional<fs::path> file = ResolveInside(root_, from, reference);
  std::error_code error;
  // A reference that ResolveInside cannot place inside the unpacked book, or that is not a regular
  // file, gives no name.
  if (!file || !fs::is_regular_file(*file, error)) {
    return std::nullopt;
  }
  if (auto found = copied_.find(*file); found != copied_.end()) {
    return found->second;
  }
  const std::string extension = LowerExtension(*file);
  if (!IsKeptResource(extension)) {
    return std::nullopt;
  }
  // Names count the distinct files seen so far: the third new file "fig.PNG" becomes "3.png". The
  // name is recorded before any copying, so a stylesheet that refers back to itself finds its name
  // at the lookup above instead of recursing forever.
  const std::string name = std::to_string(copied_.size() + 1) + extension;
  copied_[*file] = name;
  const fs::path target = folder_ / "page.files" / name;
  fs::create_directories(target.parent_path(), error);
  // A stylesheet is rewritten rather than copied. Its url() references are resolved against the
  // stylesheet's own folder, not the page's, and are themselves copied into the same "page.files".
  if (extension == ".css") {
    Result<std::string> css = ReadFile(*file);
    const fs::path css_folder = file->parent_path();
    if (!css.ok() ||
        !WritePublishedFile(target, RewriteCssUrls(*css,
                                                   [this, &css_folder](std::string_view inner) {
                                                     return Resource(inner, css_folder);
                                                   }))
             .ok()) {
      return std::nullopt;
    }
  } else if (!fs::copy_file(*file, target, error)) {
    return std::nullopt;
  }
  return name;
}

class EpubBranch {
 public:
  EpubBranch(Workbench& workbench, fs::path folder, Progress& progress)
      : workbench_(workbench),
        folder_(std::move(folder)),
        book_(folder_ / "book"),
        progress_(progress) {}

  Result<std::vector<NodeHandle>> Import(const fs::path& epub, AddPosition position,
                                         NodeHandle reference);

 private:
  Result<NodeHandle> EmptyEntry(AddPosition position, NodeHandle reference);
  Result<NodeHandle> PageEntry(size_t number, const EpubEntry& entry, AddPosition position,
                               NodeHandle reference);
  Status Name(NodeHandle node, const std::string& caption);

  Workbench& workbench_;
  fs::path folder_;
  fs::path book_;
  Progress& progress_;
  EpubContents contents_;
  std::map<fs::path, std::string> captions_;  // a document -> the caption of its entry
};

// An entry with no document is made by importing an empty folder through ImportPaths, so it goes
// through the same import step as any file. The same folder is reused on every call.
// SilentProgress keeps this inner import from overwriting the branch's own progress text.
Result<NodeHandle> EpubBranch::EmptyEntry(AddPosition position, NodeHandle reference) {
  const fs::path empty = folder_ / "empty" / "entry";
  std::error_code error;
  fs::create_directories(empty, error);
  FileImport import;
  import.position = position;
  import.reference = reference;
  SilentProgress quiet;
  const std::vector<fs::path> paths{empty};
  ImportedFiles made = ImportPaths(workbench_, paths, import, quiet);
  if (!made.status.ok()) {
    return made.status;
  }
  if (made.entries.empty()) {
    return Status::Error("无法建立目录");
  }
  return made.entries.front();
}

Result<NodeHandle> EpubBranch::PageEntry(size_t number, const EpubEntry& entry,
                                         AddPosition position, NodeHandle reference) {
  Result<std::string> bytes = ReadFile(entry.document);
  if (!bytes.ok()) {
    return bytes.status();
  }
  // The folder is numbered by the entry's index in the contents, so no two pages share a folder.
  const fs::path folder = folder_ / "pages" / std::to_string(number);
  PageFolder page(book_, folder);
  const fs::path from = entry.document.parent_path();
  XhtmlReferences references;
  references.resource = [&page, &from](std::string_view address) -> std::optional<std::string> {
    if (std::optional<std::string> name = page.Resource(address, from)) {
      return "page.files/" + *name;
    }
    return std::nullopt;
  };
  references.link = [this, &from](std::string_view href) -> std::optional<std::string> {
    std::string lower(href.substr(0, 8));
    for (char& c : lower) {
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (lower.starts_with("http://") || lower.starts_with("https://") ||
        lower.starts_with("mailto:")) {
      return std::string(href);
    }
    if (std::optional<fs::path> target = ResolveInside(book_, from, href)) {
      if (auto found = captions_.find(*target); found != captions_.end()) {
        return "http://ml-" + found->second;
      }
    }
    return std::nullopt;
  };
  // The document bytes are read as UTF-8, whatever the document itself declares.
  const XhtmlContent content = PageAsXhtml(*bytes, "UTF-8", references);
  XhtmlDocumentParts parts;
  parts.title = entry.caption;
  const fs::path file = folder / "page.htm";
  if (Status written = WritePublishedFile(file, XhtmlDocument(parts, content.head, content.body));
      !written.ok()) {
    return written;
  }
  ImportOptions options;
  options.page_links = PageLinks::kKept;
  Result<NodeHandle> node = AddFileEntry(workbench_, file, position, reference, options);
  std::error_code error;
  // The page folder is removed whether or not adding the entry succeeded, so each page's files
  // exist only while that page is being added.
  fs::remove_all(folder, error);
  return node;
}

Status EpubBranch::Name(NodeHandle node, const std::string& caption) {
  CatalogueEditor editor(workbench_);
  // Captions arrive as UTF-8 and are stored as GBK; characters that GBK lacks are handled by the
  // lossy conversion.
  return editor.Rename(node, gbk::FromUtf8Lossy(caption));
}

Result<std::vector<NodeHandle>> EpubBranch::Import(const fs::path& epub, AddPosition position,
                                                   NodeHandle reference) {
  std::error_code error;
  fs::create_directories(book_, error);
  if (error) {
    return Status::IoError("无法建立文件夹：" + error.message());
  }
  progress_.Report("正在解开EPUB电子书...");
  if (Status unpacked = UnpackEpub(epub, book_); !unpacked.ok()) {
    return unpacked;
  }
  Result<EpubContents> contents = ReadEpubContents(book_);
  if (!contents.ok()) {
    return contents.status();
  }
  contents_ = std::move(*contents);
  for (const EpubEntry& entry : contents_.entries) {
    if (!entry.document.empty()) {
      captions_.emplace(entry.document, entry.caption);
    }
  }
  std::vector<NodeHandle> made;
  Result<NodeHandle> top = EmptyEntry(position, reference);
  if (!top.ok()) {
    return top.status();
  }
  made.push_back(*top);
  // With no title in the contents, the file name without its extension is used: "novel.epub" gives
  // "novel".
  const std::string title = contents_.title.empty() ? epub.stem().string() : contents_.title;
  if (Status named = Name(*top, title); !named.ok()) {
    return named;
  }
  // parents[d]: the last entry made at depth d (the top entry at depth 0).
  std::vector<NodeHandle> parents{*top};
  // Documents already given to an entry. A later entry pointing into the same document becomes an
  // empty entry instead.
  std::map<fs::path, bool> taken;
  for (size_t i = 0; i < contents_.entries.size(); ++i) {
    const EpubEntry& entry = contents_.entries[i];
    progress_.Report(entry.caption);
    progress_.Advance(i, contents_.entries.size());
    // Contents depths start at 0 under the top entry. With parents [top], a depth-0 entry A
    // becomes a child of top and parents becomes [top, A]. A second depth-0 entry B goes at the
    // same level as parents[1] = A, and parents becomes [top, B]. A depth-1 entry then finds
    // parents.size() 2 <= 2 and becomes a child of B.
    const size_t depth = entry.depth + 1;
    const bool first_child = parents.size() <= depth;
    const AddPosition where = first_child ? AddPosition::kChild : AddPosition::kSameLevel;
    const NodeHandle against = first_child ? parents.back() : parents[depth];
    const bool carries = !entry.document.empty() && !taken[entry.document];
    Result<NodeHandle> node =
        carries ? PageEntry(i, entry, where, against) : EmptyEntry(where, against);
    if (!node.ok()) {
      // The failing entry's caption is put in front of the message, so the user can see where the
      // book stopped.
      return node.status().WithMessage(entry.caption + "：" + node.status().message());
    }
    if (carries) {
      taken[entry.document] = true;
    }
    if (Status named = Name(*node, entry.caption); !named.ok()) {
      return named;
    }
    made.push_back(*node);
    // Deeper levels are dropped, so a later shallower entry cannot attach below this one's stale
    // children.
    parents.resize(depth);
    parents.push_back(*node);
  }
  progress_.Finish();
  return made;
}

}  // namespace

bool IsEpubFile(const fs::path& file) {
  return LowerExtension(file) == ".epub";
}

Result<std::vector<NodeHandle>> ImportEpub(Workbench& workbench, const fs::path& epub,
                                           AddPosition position, NodeHandle reference,
                                           Progress& progress) {
  // Editability is checked before the scratch folder is touched; leftovers from an earlier run are
  // cleared next.
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    return editable;
  }
  const fs::path folder = workbench.working_folder().path() / "epub-import";
  std::error_code error;
  fs::remove_all(folder, error);
  Result<std::vector<NodeHandle>> made =
      EpubBranch(workbench, folder, progress).Import(epub, position, reference);
  fs::remove_all(folder, error);
  progress.Finish();
  return made;
}

}  // namespace mz
