/*
 * Copies a web page to its target and rewrites the local files it refers to so they travel with
 * it. ProcessPageLinks reads the page and builds a PageProcessor. The processor copies the page's
 * own files folder to the target, then rewrites each src, href, background, url(...) and param
 * value naming an allowed local file into a copy in the target's files folder. After the page is
 * written, it writes one list file per value kind naming those copies. References outside the
 * page's folder and the imported root are reported as refused; picture references may get zoom
 * attributes plus the zoom script.
 */
#include "import/page_link_processing.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/utf8.h"
#include "documents/page_values.h"
#include "import/folder_walk.h"
#include "import/store_document.h"
#include "storage/byte_io.h"
#include "storage/folder_pack.h"

namespace mz {

// Appended to a page whose pictures were marked; Rewrite looks for "function CheckComment(){" so a
// page that already holds the script does not get a second copy.
const std::string_view kPictureZoomScript =
    "<script>function resizepic(thispic){if(thispic.width>570) thispic.width=570;}"
    "function bbimg(o){  var zoom=parseInt(o.style.zoom, 10)||100;  "
    "zoom+=event.wheelDelta/12;  if (zoom>0) o.style.zoom=zoom+'%';  return false;}"
    "function CheckComment(){ \tfcm.submit(); \tfcm.s.disabled=true; } </script>";

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kZoomAttributes =
    " onmousewheel=\"return bbimg(this)\" onload=resizepic(this) ";

// The kinds of values, each with the list its copies are named in.
enum class ValueKind { kSource, kMovie, kParamSource, kBackground, kLink };

std::string_view ListFileOf(ValueKind kind) {
  switch (kind) {
    case ValueKind::kSource:
      return "mzimagelist.txt";
    case ValueKind::kMovie:
      return "mzmovielist.txt";
    case ValueKind::kParamSource:
      return "mzimagelist1.txt";
    case ValueKind::kBackground:
      return "mzbackimglist.txt";
    case ValueKind::kLink:
      return "mzlinklist.txt";
  }
  return "mzlinklist.txt";
}

// Only values of the src kinds may get the zoom attributes, and then only for picture extensions.
bool MayMarkPicture(ValueKind kind) {
  return kind == ValueKind::kSource || kind == ValueKind::kParamSource;
}

// A value found in the page: where its text lies (without quotes) and of what kind.
struct FoundValue {
  size_t offset = 0;
  size_t length = 0;
  bool quoted = false;
  // A value inside url(...) may need its blanks escaped when rewritten.
  bool in_style = false;        // inside url(...): never wrapped in quotes
  size_t end_of_attribute = 0;  // behind the closing quote
  ValueKind kind = ValueKind::kSource;
};

// A replacement of length bytes at offset in the original page; a length of zero inserts text.
struct Edit {
  size_t offset = 0;
  size_t length = 0;
  std::string text;
};

// How the page's bytes become text and back.
class PageEncoding {
 public:
  // The charset is read once from the page; any charset other than utf-8 is read as GBK.
  explicit PageEncoding(std::string_view page) : charset_(PageCharset(page)) {}

  std::string ToUtf8(std::string_view bytes) const {
    if (charset_ == "utf-8") {
      return std::string(bytes);
    }
    return gbk::ToUtf8Lossy(bytes);
  }
  // None when the page's encoding cannot hold the text.
  std::optional<std::string> FromUtf8(std::string_view utf8) const {
    // Pure ASCII fits any charset; non-ASCII text is written back only into utf-8 pages, or into
    // gbk pages when every character converts.
    if (charset_ == "utf-8" || std::all_of(utf8.begin(), utf8.end(), [](char c) {
          return static_cast<unsigned char>(c) < 0x80;
        })) {
      return std::string(utf8);
    }
    if (charset_ == "gbk") {
      if (Result<std::string> bytes = gbk::FromUtf8(utf8); bytes.ok()) {
        return std::move(*bytes);
      }
    }
    return std::nullopt;
  }

 private:
  std::string charset_;
};

// "&amp;", "&lt;", "&gt;", "&quot;" and numeric character references decoded (UTF-8).
std::string DecodeCharacterReferences(std::string_view text) {
  static const std::pair<std::string_view, char> kNamed[] = {
      {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    if (text[i] != '&') {
      out += text[i++];
      continue;
    }
    bool decoded = false;
    for (const auto& [name, c] : kNamed) {
      if (text.substr(i, name.size()) == name) {
        out += c;
        i += name.size();
        decoded = true;
        break;
      }
    }
    if (!decoded && text.substr(i, 2) == "&#") {
      const size_t semicolon = text.find(';', i);
      // E.g. "&#x41;" and "&#65;" both give 'A'; decimal digits must be below 10. A reference with
      // no ';' or no digits is copied through one character at a time.
      const bool hex = i + 2 < text.size() && (text[i + 2] == 'x' || text[i + 2] == 'X');
      uint32_t code = 0;
      bool digits = semicolon != std::string_view::npos && semicolon > i + (hex ? 3 : 2);
      for (size_t k = i + (hex ? 3 : 2); digits && k < semicolon; ++k) {
        const int digit = HexDigitValue(text[k]);
        digits = digit >= 0 && (hex || digit < 10) && code < 0x110000;
        code = code * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
      }
      if (digits) {
        AppendUtf8(static_cast<char32_t>(code), &out);
        i = semicolon + 1;
        decoded = true;
      }
    }
    if (!decoded) {
      out += text[i++];
    }
  }
  return out;
}

// Checks structure only: the lead byte's length class and that the bytes after it are continuation
// bytes.
bool IsValidUtf8(std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<uint8_t>(bytes[i]);
    const size_t length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x6  ? 2
                          : (lead >> 4) == 0xE  ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
    if (length == 0 || i + length > bytes.size()) {
      return false;
    }
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    i += length;
  }
  return true;
}

// %-escapes decoded; the bytes taken as UTF-8 when they are, else as GBK (old pages
// escaped GBK bytes).
std::string DecodePercentEscapes(std::string_view text) {
  const std::string out = PercentDecoded(text);
  // E.g. "%E4%B8%AD" decodes to bytes that form valid UTF-8 and are kept, while "%D6%D0" gives a
  // lead byte followed by a non-continuation byte, so it is read as GBK.
  return IsValidUtf8(out) ? out : gbk::ToUtf8Lossy(out);
}

// Whether the value starts with a scheme ("http:", "mailto:", ...) other than "file:".
// One letter before ':' is a drive letter of another system, no scheme, but no file
// here either.
bool HasOtherScheme(std::string_view value) {
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) {
    return false;
  }
  const std::string_view scheme = value.substr(0, colon);
  if (scheme.find_first_of("/\\?#") != std::string_view::npos) {
    return false;
  }
  return AsciiLower(scheme) != "file";
}

fs::path CanonicalOrEmpty(const fs::path& path) {
  std::error_code error;
  fs::path canonical = fs::canonical(path, error);
  return error ? fs::path() : canonical;
}

// Copies a page's files folder: folders and regular files, never symbolic links.
void CopyFilesFolder(const fs::path& from, const fs::path& to) {
  // Links are neither followed nor copied; a failed copy only loses that file, and the rest of the
  // folder is still copied.
  std::error_code error;
  fs::create_directories(to, error);
  for (fs::directory_iterator it(from, error), end; !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status(error);
    if (fs::is_directory(status)) {
      CopyFilesFolder(it->path(), to / it->path().filename());
    } else if (fs::is_regular_file(status)) {
      std::error_code copy_error;
      fs::copy_file(it->path(), to / it->path().filename(), fs::copy_options::overwrite_existing,
                    copy_error);
    }
  }
}

// The kind of a value the processing looks at; none for the others.
std::optional<ValueKind> KindOf(const PageValue& value) {
  // Any value inside a style url(...) is a background, whatever attribute holds it.
  if (value.in_style) {
    return ValueKind::kBackground;
  }
  const std::string_view name = value.attribute();
  if (name == "src") {
    return ValueKind::kSource;
  }
  if (name == "href") {
    return ValueKind::kLink;
  }
  if (name == "background") {
    return ValueKind::kBackground;
  }
  // A param counts only when its name attribute is "movie" or "src", case folded.
  if (name == "value" && value.element() == "param") {
    const std::optional<std::string_view> param = value.OtherAttribute("name");
    const std::string lower = param ? AsciiLower(*param) : std::string();
    if (lower == "movie") {
      return ValueKind::kMovie;
    }
    if (lower == "src") {
      return ValueKind::kParamSource;
    }
  }
  return std::nullopt;
}

// The values of `page` the processing looks at, in page order.
std::vector<FoundValue> FoundValuesOf(std::string_view page) {
  std::vector<FoundValue> found;
  // Kept in the order VisitPageValues reports them, which Rewrite needs to splice edits left to
  // right.
  VisitPageValues(page, [&found](const PageValue& value) {
    if (const std::optional<ValueKind> kind = KindOf(value)) {
      found.push_back(
          FoundValue{value.offset, value.length, value.quoted, value.in_style, value.end, *kind});
    }
  });
  return found;
}

// One page's processing.
// Writes a whole file, through the disk (atomic replacement) or as a scratch copy.
Status WriteTarget(const fs::path& path, std::string_view bytes, PageTarget kind) {
  // kDurable replaces the file atomically; any other kind writes a scratch copy.
  return kind == PageTarget::kDurable ? WriteFileAtomically(path, bytes)
                                      : WriteScratchFile(path, bytes);
}

class PageProcessor {
 public:
  PageProcessor(const fs::path& source, const fs::path& target, const fs::path& imported_root,
                std::string_view page, PageTarget kind)
      : source_(source), target_(target), page_(page), encoding_(page), kind_(kind) {
    // These canonical folders bound which files may be copied; an empty path, from a failed
    // canonicalisation, allows nothing.
    source_folder_ = CanonicalOrEmpty(fs::absolute(source).parent_path());
    if (!imported_root.empty()) {
      imported_root_ = CanonicalOrEmpty(imported_root);
    }
    const fs::path source_files = PageFilesFolder(source);
    if (!source_files.empty()) {
      source_files_ = CanonicalOrEmpty(source_files);
      // The target's files folder takes the suffix form of the source's: e.g. "page.htm" with
      // "page_files" and target "x.htm" give "x_files"; a page without one gets ".files".
      const std::string form =
          source_files.filename().string().substr(source.stem().string().size());
      target_files_ = target.parent_path() / (target.stem().string() + form);
    } else {
      target_files_ = target.parent_path() / (target.stem().string() + ".files");
    }
  }

  void CopyOwnFilesFolder() {
    std::error_code error;
    // Replaces the target's files folder with a copy of the source's, or leaves none when the
    // source has none.
    fs::remove_all(target_files_, error);
    if (!source_files_.empty()) {
      CopyFilesFolder(source_files_, target_files_);
    }
  }

  std::string Rewrite(const std::vector<FoundValue>& values) {
    std::vector<Edit> edits;
    for (const FoundValue& value : values) {
      std::optional<std::string> replaced = Replacement(value);
      if (replaced) {
        edits.push_back(Edit{value.offset, value.length, Written(value, *replaced)});
      }
      // The zoom attributes go in behind the attribute's closing quote as a zero-length edit after
      // the value's own edit.
      if (replaced && marked_last_) {
        edits.push_back(Edit{value.end_of_attribute, 0, std::string(kZoomAttributes)});
        result_.pictures_marked = true;
      }
    }
    std::string out;
    out.reserve(page_.size() + edits.size() * 48);
    size_t at = 0;
    for (const Edit& edit : edits) {
      if (edit.offset < at) {
        continue;  // overlapping values: the first one wins
      }
      out.append(page_.substr(at, edit.offset - at));
      out += edit.text;
      at = edit.offset + edit.length;
    }
    out.append(page_.substr(at));
    // Marked pictures need the script for their onmousewheel and onload handlers.
    if (result_.pictures_marked && out.find("function CheckComment(){") == std::string::npos) {
      out += "\r\n";
      out += kPictureZoomScript;
    }
    return out;
  }

  void WriteLists(const std::string& page) {
    // The union of every kind's names: a copy still listed under any kind is never removed as
    // stale.
    std::set<std::string> copied_anywhere;
    for (const auto& [list, names] : lists_) {
      copied_anywhere.insert(names.begin(), names.end());
    }
    for (ValueKind kind : {ValueKind::kSource, ValueKind::kMovie, ValueKind::kParamSource,
                           ValueKind::kBackground, ValueKind::kLink}) {
      const fs::path list = target_files_ / ListFileOf(kind);
      // For each kind, stale copies named in the old list are removed, then the old list; a new
      // list is written only when the kind has names, and a failed write is ignored.
      RemoveStaleCopies(list, copied_anywhere, page);
      const auto found = lists_.find(std::string(ListFileOf(kind)));
      std::error_code error;
      fs::remove(list, error);
      if (found == lists_.end() || found->second.empty()) {
        continue;
      }
      std::string text;
      for (const std::string& name : found->second) {
        text += name + "\r\n";
      }
      (void)WriteTarget(list, text, kind_);
    }
  }

  ProcessedPage& result() { return result_; }

 private:
  // A new value as it goes into the page: an unquoted attribute value gets quotes (the
  // new one may hold blanks); in a style sheet, where quotes could end the attribute
  // around it, blanks are escaped instead.
  static std::string Written(const FoundValue& value, const std::string& replaced) {
    // E.g. an unquoted src=a.gif becomes src="page.files/amz1.gif"; an unquoted url(a b.gif)
    // becomes url(page.files/a%20bmz1.gif); a quoted value keeps its own quotes.
    if (value.quoted) {
      return replaced;
    }
    if (!value.in_style) {
      return "\"" + replaced + "\"";
    }
    std::string escaped;
    for (char c : replaced) {
      escaped += c == ' ' ? std::string("%20") : std::string(1, c);
    }
    return escaped;
  }

  // Copies named in a list of an earlier import that this page no longer uses.
  void RemoveStaleCopies(const fs::path& list, const std::set<std::string>& copied,
                         const std::string& page) {
    Result<std::string> text = ReadFile(list);
    if (!text.ok()) {
      return;
    }
    size_t start = 0;
    while (start < text->size()) {
      size_t end = text->find('\n', start);
      if (end == std::string::npos)
        end = text->size();
      std::string name = text->substr(start, end - start);
      while (!name.empty() && (name.back() == '\r' || name.back() == ' '))
        name.pop_back();
      start = end + 1;
      // Only plain names are removed: empty names, names with '/', names starting with ".." and
      // names copied in this run are passed over.
      if (name.empty() || name.find('/') != std::string::npos || name.find("..") == 0 ||
          copied.contains(name)) {
        continue;
      }
      // The name is searched for in the written page in the page's encoding; a name that cannot be
      // encoded there, or that still appears, is kept.
      const std::optional<std::string> in_page = encoding_.FromUtf8(name);
      if (in_page && page.find(*in_page) == std::string::npos) {
        std::error_code error;
        fs::remove(target_files_ / name, error);
      }
    }
  }

  // The local file a value names, if any: UTF-8 path, before any checks.
  std::optional<fs::path> LocalPath(std::string_view raw, std::string* fragment) const {
    // E.g. "img/a%20b.gif?x=1#top" keeps "#top" as fragment, drops the query, decodes to "img/a
    // b.gif" and resolves against the source page's folder. Empty values, pure fragments and other
    // schemes name no local file.
    std::string value = DecodeCharacterReferences(encoding_.ToUtf8(raw));
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
      value.erase(0, 1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
      value.pop_back();
    if (value.empty() || value.front() == '#' || HasOtherScheme(value)) {
      return std::nullopt;
    }
    if (const size_t hash = value.find('#'); hash != std::string::npos) {
      *fragment = value.substr(hash);
      value.erase(hash);
    }
    if (const size_t query = value.find('?'); query != std::string::npos) {
      value.erase(query);
    }
    if (AsciiLower(value).starts_with("file:")) {
      value.erase(0, 5);
      while (value.starts_with("//"))
        value.erase(0, 1);
    }
    value = DecodePercentEscapes(value);
    std::replace(value.begin(), value.end(), '\\', '/');
    if (value.empty()) {
      return std::nullopt;
    }
    const fs::path path(value);
    return path.is_absolute() ? path : fs::absolute(source_).parent_path() / path;
  }

  // The new text of a value, or none to keep it. Sets marked_last_.
  std::optional<std::string> Replacement(const FoundValue& found) {
    marked_last_ = false;
    const std::string_view raw = page_.substr(found.offset, found.length);
    std::string fragment;
    const std::optional<fs::path> local = LocalPath(raw, &fragment);
    if (!local) {
      return std::nullopt;
    }
    // Only existing regular files are rewritten; missing targets and folders stay as written.
    const fs::path file = CanonicalOrEmpty(*local);
    std::error_code error;
    if (file.empty() || !fs::is_regular_file(file, error)) {
      return std::nullopt;
    }
    if (!source_files_.empty() && LiesInside(file, source_files_)) {
      return std::nullopt;  // already in the folder that goes with the page
    }
    // A file is allowed when it lies in the source page's folder or the imported root; anything
    // else is reported with its raw value and resolved path and left as written.
    const bool allowed = (!source_folder_.empty() && LiesInside(file, source_folder_)) ||
                         (!imported_root_.empty() && LiesInside(file, imported_root_));
    if (!allowed) {
      result_.refused.push_back(RefusedReference{encoding_.ToUtf8(raw), file});
      return std::nullopt;
    }
    std::string name = CopyName(file);
    if (name.empty()) {
      return std::nullopt;
    }
    // The copy is listed before the encoding check below, so a value left unchanged for its
    // encoding still has its copy listed.
    lists_[std::string(ListFileOf(found.kind))].insert(name);
    if (MayMarkPicture(found.kind)) {
      const std::string extension = AsciiLower(file.extension().string());
      marked_last_ =
          extension == ".jpg" || extension == ".gif" || extension == ".bmp" || extension == ".png";
    }
    // The new value is relative to the target page: files folder name, copy name and the old
    // fragment.
    const std::optional<std::string> value =
        encoding_.FromUtf8(target_files_.filename().string() + "/" + name + fragment);
    if (!value) {
      marked_last_ = false;
      return std::nullopt;
    }
    return *value;
  }

  // The name of `file`'s copy in the target's files folder (copied on first use);
  // empty when it cannot be copied.
  std::string CopyName(const fs::path& file) {
    // Each canonical source file is copied once per page; later references reuse its name.
    if (const auto known = copies_.find(file); known != copies_.end()) {
      return known->second;
    }
    std::string stem = file.stem().string();
    const std::string extension = file.extension().string();
    // Characters that would end or escape an address are not kept in the new name.
    for (char& c : stem) {
      if (c == '#' || c == '?' || c == '%' || c == '"' || c == '\'' || c == '<' || c == '>') {
        c = '_';
      }
    }
    if (!encoding_.FromUtf8(stem)) {
      stem.clear();  // a name the page's encoding cannot hold: the number alone
    }
    std::error_code error;
    fs::create_directories(target_files_, error);
    std::string name;
    do {
      // E.g. "photo.jpg" becomes "photomz1.jpg"; the counter is shared by every copy of the page
      // and rises until a free name is found.
      name = stem + "mz" + std::to_string(++counter_) + extension;
    } while (fs::exists(target_files_ / name, error));
    // A failed copy returns empty so the value stays unchanged; the counter has already moved on.
    fs::copy_file(file, target_files_ / name, error);
    if (error) {
      return {};
    }
    ++result_.copied_files;
    copies_.emplace(file, name);
    return name;
  }

  fs::path source_;
  fs::path target_;
  std::string_view page_;
  PageEncoding encoding_;
  fs::path source_folder_;
  fs::path imported_root_;
  fs::path source_files_;  // canonical; empty when the page has none
  fs::path target_files_;
  // Canonical source file to the name of its copy.
  std::map<fs::path, std::string> copies_;
  // List file name to the copy names of that kind.
  std::map<std::string, std::set<std::string>> lists_;
  size_t counter_ = 0;
  PageTarget kind_;
  // Whether the last Replacement found a picture to mark; Rewrite reads it right after each call.
  bool marked_last_ = false;
  ProcessedPage result_;
};

}  // namespace

Result<ProcessedPage> ProcessPageLinks(const fs::path& source, const fs::path& target,
                                       const fs::path& imported_root, PageTarget kind) {
  Result<std::string> page = ReadFile(source);
  if (!page.ok()) {
    return page.status();
  }
  PageProcessor processor(source, target, imported_root, *page, kind);
  // The files folder is copied first so CopyName's existence check avoids the names already in it.
  processor.CopyOwnFilesFolder();
  const std::string rewritten = processor.Rewrite(FoundValuesOf(*page));
  if (Status written = WriteTarget(target, rewritten, kind); !written.ok()) {
    return written;
  }
  // Lists come after the page so stale copies are judged against the page as written.
  processor.WriteLists(rewritten);
  return std::move(processor.result());
}

// Spans of href values only, the same values the link rewriting sees as kLink.
std::vector<ValueSpan> HrefValuesOf(std::string_view page) {
  std::vector<ValueSpan> hrefs;
  for (const FoundValue& value : FoundValuesOf(page)) {
    if (value.kind == ValueKind::kLink) {
      hrefs.push_back(ValueSpan{value.offset, value.length});
    }
  }
  return hrefs;
}

}  // namespace mz
