// Turning a file on disk into an entry's stored document.
//
// A stored document is one item appended to the content store of the working folder:
// a zero word, for PDF, CHM and program files a 30-byte name head, then the file as a
// chunked-or-plain block, or, for a web page, the page and its files folder as one
// folder pack. The file is streamed into the store, never held whole in memory. A
// store that would grow past kMaxManagedBytes refuses the item with kTooLargeMessage
// and is left exactly as it was; so is the entry record, which is only updated once the
// item is complete.
//
// Names stored in books are GBK; file names on disk are UTF-8. Where a name has a
// character GBK lacks, the stored name shows '?' in its place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "import/page_link_processing.h"
#include "import/prepared_item.h"
#include "storage/entry_record.h"
#include "storage/working_folder.h"

namespace mz {

// The caption of an entry whose title came out empty ("未命名", GBK). The catalogue
// replaces it by "目录" + the number of entries once the entry is in place.
inline constexpr std::string_view kUntitledEntryName = "\xCE\xB4\xC3\xFC\xC3\xFB";

// A page of fewer bytes than this that asks for a refresh is a redirection page: its
// entry gets the internal-files link mark and the page's file name as caption.
inline constexpr uint64_t kRefreshPageLimit = 3072;

// Where imported documents go.
struct DocumentStores {
  std::filesystem::path content_store;
  std::filesystem::path link_store;
  // Scratch space: text files converted from UTF-16 are written here while they are
  // stored, and removed afterwards.
  std::filesystem::path working_folder;
  // When set, a stored document's content item goes here instead of the content store,
  // and the record's content pos is 1 (the item's start); whoever appends the item to
  // the store sets the real position.
  PreparedItem* prepared_content = nullptr;

  static DocumentStores Of(const WorkingFolder& folder);
};

// --- Titles (all GBK) ---

// UTF-8 -> GBK for names: every character GBK cannot hold, and every invalid UTF-8
// sequence, becomes '?'.
std::string GbkFromUtf8Lossy(std::string_view utf8);

// The entry title normaliser: cut after the first blank of a run of four blanks;
// trimmed and cut to 250 bytes; cut before the first CR, LF, ';', '?' or '!' or
// full-width "。", "；", "！", "？" (whole characters only); a trailing half character
// dropped; empty -> kUntitledEntryName; CR and LF removed and trimmed once more.
std::string NormaliseEntryTitle(std::string_view gbk_title);

// The file name cut before the first occurrence of its extension (letter case
// ignored), in GBK, CR and LF removed, trimmed, a trailing half character dropped.
std::string FileNameTitle(const std::filesystem::path& file);

// The title of a new entry for `file`: FileNameTitle through NormaliseEntryTitle.
std::string EntryTitleFromFileName(const std::filesystem::path& file);

// The first line of a text file that is not blank once trimmed, in GBK (a UTF-8 file,
// by byte-order mark or by its bytes, is converted), CR and LF removed; empty when the
// file cannot be read or every line is blank. Only the file's first 64 KiB are read.
std::string FirstTextLine(const std::filesystem::path& file);

// The caption a page gives itself: the bytes between the first "<title>" and the
// following "</title>" (letter case ignored), CR and LF removed, trimmed, a trailing
// half character dropped. Pages are taken to be GBK: the bytes stay as they are when
// the page declares no charset or a GBK one (gbk, gb2312, gb18030); they are converted
// when it declares another one ICU knows (utf-8 above all, also signalled by a UTF-8
// byte-order mark), characters GBK lacks becoming '?'. Empty when there is none.
std::string PageTitle(std::string_view page);

// The encoding a page's bytes are in, lower-cased: what its head declares ("charset="),
// "utf-8" for a UTF-8 byte-order mark or undeclared text that is all well-formed UTF-8,
// else "gbk" (also for every GBK alias: gb2312, gb18030, cp936...).
std::string PageCharset(std::string_view page);

// Whether a page is a redirection page: fewer than kRefreshPageLimit bytes and a
// '<meta http-equiv="refresh' tag (letter case ignored).
bool IsRefreshPage(std::string_view page);

// --- Storing into an entry ---

// Stores `file` (any kind but a web page) as the entry's document:
//  - a ".txt" file of at least 5 bytes starting with FF FE is UTF-16LE text; it is
//    converted to GBK first (characters GBK cannot hold become '?': book texts are
//    GBK, and a visible mark keeps the rest of the text instead of refusing it);
//  - the document kind is set from the file name (kept when no test matches);
//  - the content item is appended: zero word, the name head for PDF, CHM and program
//    files (the time `now` as 15 digits hhnnsszzzyymmdd, then 15 zero bytes), then the
//    file as a chunked-or-plain block;
//  - the record: rich-text stamp 71, content pos/length and location 1, link location
//    1, link pos 0 (-1, the plain-text mark, for ".txt"), link length and plain-text
//    length 0, modified = `now`, compression state moved as for a stored document.
// `progress`, when set, is told after each read how many bytes of the file have been
// read and how many there are.
// On failure the store and *record are unchanged.
using ReadProgress = std::function<void(uint64_t done, uint64_t total)>;
Status StoreFile(const std::filesystem::path& file, const DocumentStores& stores,
                 const LocalTime& now, RandomSource& random, EntryRecord* record,
                 const ReadProgress& progress = {});

// Stores a web page with its files folder (stem + ".files" or "_files") as one folder
// pack, the entry becoming a web page with its folder (kind 10): rich-text stamp 71,
// content pos/length and location 1, plain-text length 0 (the item holds no copy),
// modified = `now`, compression state moved as for a stored document, and the
// internal-files link mark for a redirection page. A page whose file name contains
// "_mtmpf" is a temporary copy and is deleted once stored.
//
// Returns the entry's caption: the page's own title, unless `title_from_file_name` is
// set (the user's choice, or the page was not link-processed) or the page is a
// redirection page; an empty title gives FileNameTitle, and an empty one of those
// kUntitledEntryName. No links inside the page are rewritten here.
// On failure the store and *record are unchanged.
Result<std::string> StoreWebPage(const std::filesystem::path& page, bool title_from_file_name,
                                 const DocumentStores& stores, const LocalTime& now,
                                 RandomSource& random, EntryRecord* record);

// Makes the entry a link to an outside file (content form 1): the target path, GBK, in
// one compressed block appended to the link store (link pos, length and location 1),
// content length 0, the document kind from the file name (kept when no test matches).
// The target is the absolute path, or the path relative to `book_folder` when the file
// lies inside that folder and `book_folder` is not empty. A path that GBK cannot hold
// is refused: a link with '?' in it would lead nowhere.
// On failure the store and *record are unchanged.
Status StoreOutsideLink(const std::filesystem::path& file, const std::filesystem::path& book_folder,
                        const DocumentStores& stores, RandomSource& random, EntryRecord* record);

// --- A new entry from a file ---

// What happens to the links of a stored web page.
enum class PageLinks {
  kKept,     // stored as it is, titled by its <title> (adding single files)
  kProcess,  // link-processed first (ProcessPageLinks), titled by its <title>
  kSkip,     // the import's "no link processing": stored as it is, titled by file name
};

struct ImportOptions {
  // Record a link to the file instead of storing it.
  bool as_outside_link = false;
  // With as_outside_link: the book file's folder, to store targets inside it relative
  // to it; empty for absolute targets.
  std::filesystem::path relative_to_folder;
  // Web pages are captioned with their file name instead of their <title>.
  bool page_title_from_file_name = false;
  // Defaults of new records from the software settings.
  bool pictures_as_web_page = false;
  uint8_t display_icon = 0;
  uint8_t selected_icon = 0;
  // Told how far a stored file (not a web page) has been read.
  ReadProgress read_progress;
  PageLinks page_links = PageLinks::kKept;
  // With PageLinks::kProcess: the folder being imported (files below it may be copied
  // into a page's files folder), empty for single files.
  std::filesystem::path imported_root;
  // A ".txt" file is titled by FirstTextLine instead of its file name.
  bool text_title_from_first_line = false;
};

struct NewEntry {
  std::string name;  // GBK; may be kUntitledEntryName
  EntryRecord record;
  // References a link-processed page makes to files outside the roots it may copy from.
  std::vector<RefusedReference> refused_references;
};

// A new entry (EntryRecord::CreateNew, then the options' icons) holding `file`: a link
// to it with options.as_outside_link, else the file stored by StoreWebPage (an
// extension with ".htm") or StoreFile. The name is the page's caption for a stored web
// page and EntryTitleFromFileName otherwise (FirstTextLine for a text file when asked,
// through NormaliseEntryTitle). A page to be link-processed (not a redirection page) is
// processed into the working folder's "tmp" folder and stored from there; the copy is
// removed afterwards. Where the entry goes in the catalogue is
// the caller's business. Nothing is appended to a store when this fails.
Result<NewEntry> ImportFile(const std::filesystem::path& file, const DocumentStores& stores,
                            const ImportOptions& options, const LocalTime& now,
                            RandomSource& random);

}  // namespace mz
