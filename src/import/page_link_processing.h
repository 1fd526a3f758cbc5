// Link processing of an imported web page: the files a page references are copied
// into its files folder so that the page shows them once stored in the book.
//
// The source page S is read, its own files folder (".files", else "_files") copied
// beside the target page T (symbolic links inside it are left out), and S's bytes
// parsed by an HTML tokenizer that reports where each attribute value lies, so that T
// is S byte for byte except the values rewritten (a GBK, UTF-8 or otherwise declared
// page keeps its encoding). Values looked at, each with the list file the copies of its
// kind are named in (inside T's files folder):
//   src= of any tag ................................ mzimagelist.txt (pictures marked)
//   <param name="movie" value=> ..................... mzmovielist.txt
//   <param name="src" value=> ....................... mzimagelist1.txt (pictures marked)
//   url(...) in style attributes and <style> ........ mzbackimglist.txt
//   background= ..................................... mzbackimglist.txt
//   href= ........................................... mzlinklist.txt
//
// A value that names a local file (relative to S's folder, an absolute path or a
// file:/// address; character references and %-escapes decoded, "?query" dropped,
// "#part" kept) which exists is copied into T's files folder as its name with "mz" and a
// running number before the extension (photo.jpg -> photomz3.jpg) and the value becomes
// "«T's stem».files/«new name»". The same file met again gets the same name; a file
// already in S's own files folder keeps its value. In-book references ("http:ml-",
// "http:vi-"), addresses of other schemes, anchors and values naming no existing file
// stay as they are.
//
// Only files inside S's folder tree or inside the imported folder are copied: a value
// naming any other file (an absolute path, "file:///", "../.." out of both) stays
// unchanged and is returned among the refused references, so that a page from outside
// cannot pull private files into a book that is then published.
//
// Pictures (.jpg, .gif, .bmp, .png) met through src-like values get the zoom
// attributes ` onmousewheel="return bbimg(this)" onload=resizepic(this) ` behind the
// value, and the page gets the zoom script as its last line when it has none yet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

// The script pages with zoomable pictures end with (one line).
extern const std::string_view kPictureZoomScript;

struct RefusedReference {
  std::string value;             // as written in the page, in UTF-8
  std::filesystem::path target;  // the file it names
};

struct ProcessedPage {
  size_t copied_files = 0;
  bool pictures_marked = false;
  std::vector<RefusedReference> refused;
};

// Processes S = `source` into T = `target` (T's folder must exist; T and its files
// folder are overwritten). `imported_root` is the folder being imported (empty for a
// single page): files below it may be copied besides those of S's folder tree.
// Fails (nothing useful written) only when S cannot be read or T cannot be written.
// With kScratch, T and its list files are written without waiting for the disk: a copy
// that is stored and removed right after (an import) need not survive a crash.
enum class PageTarget { kDurable, kScratch };
Result<ProcessedPage> ProcessPageLinks(const std::filesystem::path& source,
                                       const std::filesystem::path& target,
                                       const std::filesystem::path& imported_root,
                                       PageTarget kind = PageTarget::kDurable);

// Where the href= values of a page's tags lie in its bytes (the text between the
// quotes, or the bare value), in page order, found by the same tokenizer as above.
// Whoever rewrites links edits exactly these bytes and keeps the rest of the page.
struct ValueSpan {
  size_t offset = 0;
  size_t length = 0;
};
std::vector<ValueSpan> HrefValuesOf(std::string_view page);

}  // namespace mz
