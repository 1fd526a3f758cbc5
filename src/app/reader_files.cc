/*
 * Keeps a reader's page bookmarks and notes pad in files named after the book's identity inside
 * the settings folder. Join builds every path from the identity through SafeJoin and turns an
 * empty identity, or a SafeJoin error, into Refused; the loaders, savers and path getters all go
 * through it. Bookmarks are two parallel line files, places and entry indices, paired by line
 * number. Notes are one line file, split into lines on save and joined with newlines on load.
 */
#include "app/reader_files.h"

#include <charconv>

#include "app/messages.h"
#include "base/ascii.h"
#include "base/gbk.h"
#include "base/line_file.h"
#include "base/safe_path.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBookmarkFolder = "mzsq";
constexpr std::string_view kNotesFolder = "readbj";
constexpr std::string_view kIdentitySuffix = ".bj";

// The whole line must be decimal digits that fit size_t. "12" gives 12, while "12a", "-1", "" and
// an overflowing number give nothing.
std::optional<size_t> ParseIndex(std::string_view line) {
  size_t value = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), value);
  if (error != std::errc() || end != line.data() + line.size() || line.empty()) {
    return std::nullopt;
  }
  return value;
}

// Splits at LF and drops one trailing CR per line. "a\r\nb\n" gives "a", "b" and a final empty
// line; an empty text gives one empty line.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      end = text.size();
    }
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

// Getters report a refused identity as an empty path instead of an error.
fs::path PathOrNone(const Result<fs::path>& path) {
  return path.ok() ? *path : fs::path();
}

}  // namespace

ReaderFiles::ReaderFiles(fs::path settings_folder, std::string identity)
    : folder_(std::move(settings_folder)), identity_(std::move(identity)) {
}

Result<fs::path> ReaderFiles::Join(const fs::path& folder, std::string_view suffix) const {
  if (identity_.empty()) {
    return Status::Refused(std::string(kBookHasNoIdentityMessage));
  }
  // The suffix is appended to the identity before the safe join, so the whole file name is
  // checked. The join's message is kept but re-issued as Refused.
  Result<fs::path> joined = SafeJoin(folder, identity_ + std::string(suffix));
  if (!joined.ok()) {
    return Status::Refused(joined.status().message());
  }
  return joined;
}

fs::path ReaderFiles::PlacesFile() const {
  return PathOrNone(Join(folder_ / kBookmarkFolder, ".sr"));
}
fs::path ReaderFiles::EntriesFile() const {
  return PathOrNone(Join(folder_ / kBookmarkFolder, ".po"));
}
fs::path ReaderFiles::NotesFile() const {
  return PathOrNone(Join(folder_ / kNotesFolder, ""));
}

Result<std::vector<PageBookmark>> ReaderFiles::LoadPageBookmarks(const Catalogue& catalogue) const {
  // Both paths come from the same identity, so the two results succeed or fail together. The
  // places check comes first only to pick the status.
  Result<fs::path> places_file = Join(folder_ / kBookmarkFolder, ".sr");
  Result<fs::path> entries_file = Join(folder_ / kBookmarkFolder, ".po");
  if (!places_file.ok()) {
    return places_file.status();
  }
  if (!entries_file.ok()) {
    return entries_file.status();
  }
  std::error_code error;
  // An exists() error counts as missing. Either file missing gives an empty list, not an error.
  if (!fs::exists(*places_file, error) || !fs::exists(*entries_file, error)) {
    return std::vector<PageBookmark>{};
  }
  Result<std::vector<std::string>> places = ReadLocalLines(*places_file);
  Result<std::vector<std::string>> entries = ReadLocalLines(*entries_file);
  if (!places.ok()) {
    return places.status();
  }
  if (!entries.ok()) {
    return entries.status();
  }
  std::vector<PageBookmark> bookmarks;
  for (size_t i = 0; i < entries->size(); ++i) {
    const std::optional<size_t> index = ParseIndex(TrimBlanks((*entries)[i]));
    if (!index || *index >= catalogue.entry_count()) {
      continue;
    }
    const std::string place = i < places->size() ? (*places)[i] : std::string();
    bookmarks.push_back(PageBookmark{catalogue.NodeAtIndex(*index), place});
  }
  return bookmarks;
}

Status ReaderFiles::SavePageBookmarks(const Catalogue& catalogue,
                                      const std::vector<PageBookmark>& bookmarks) const {
  Result<fs::path> places_file = Join(folder_ / kBookmarkFolder, ".sr");
  Result<fs::path> entries_file = Join(folder_ / kBookmarkFolder, ".po");
  if (!places_file.ok()) {
    return places_file.status();
  }
  if (!entries_file.ok()) {
    return entries_file.status();
  }
  std::vector<std::string> places;
  std::vector<std::string> entries;
  for (const PageBookmark& bookmark : bookmarks) {
    // A bookmark whose entry has no index is dropped from both lists together, keeping the lines
    // paired.
    if (std::optional<size_t> index = EntryMarks::IndexOf(catalogue, bookmark.entry)) {
      places.push_back(PagePlaceLine(bookmark.place));
      entries.push_back(std::to_string(*index));
    }
  }
  // The entries file goes last: a list whose entries file is older than its places
  // file pairs at most the newest bookmark wrongly, and only until the next save.
  if (Status written = WriteLocalLines(*places_file, places, MissingFolder::kCreate);
      !written.ok()) {
    return written;
  }
  return WriteLocalLines(*entries_file, entries, MissingFolder::kCreate);
}

Result<std::string> ReaderFiles::LoadNotes() const {
  Result<fs::path> file = Join(folder_ / kNotesFolder, "");
  if (!file.ok()) {
    return file.status();
  }
  Result<std::vector<std::string>> lines = ReadLocalLines(*file);
  if (!lines.ok()) {
    return lines.status();
  }
  std::string text;
  for (size_t i = 0; i < lines->size(); ++i) {
    // Lines are rejoined with LF and no trailing newline, so ["a", "b"] becomes "a\nb".
    text += (i > 0 ? "\n" : "") + (*lines)[i];
  }
  return text;
}

Status ReaderFiles::SaveNotes(std::string_view text_utf8) const {
  Result<fs::path> file = Join(folder_ / kNotesFolder, "");
  if (!file.ok()) {
    return file.status();
  }
  // Because of SplitLines, a text ending in a newline is saved with an empty last line.
  return WriteLocalLines(*file, SplitLines(text_utf8), MissingFolder::kCreate);
}

// "a\r\nb\rc\n" becomes "a b c": CR LF gives one blank, a lone CR or LF gives one blank each, and
// the trailing blank is trimmed.
std::string PagePlaceLine(std::string_view place) {
  std::string line;
  for (size_t i = 0; i < place.size(); ++i) {
    const bool line_break = place[i] == '\r' || place[i] == '\n';
    if (place[i] == '\r' && i + 1 < place.size() && place[i + 1] == '\n') {
      continue;  // CR LF is one break
    }
    line += line_break ? ' ' : place[i];
  }
  return std::string(TrimBlanks(line));
}

// Number 3 gives kPageBookmarkCaption, then " 3-", then the entry name.
std::string PageBookmarkCaption(size_t number, std::string_view entry_name_utf8) {
  return std::string(kPageBookmarkCaption) + " " + std::to_string(number) + "-" +
         std::string(entry_name_utf8);
}

std::string ReadingStatisticsAddress(std::string_view site, std::string_view identity) {
  std::string_view key = identity;
  // Only a ".bj" at the very end is removed. "abc.bj" gives site + "/Btotalnum.asp?showbkid=abc",
  // and "abc" is used as it is.
  if (key.ends_with(kIdentitySuffix)) {
    key.remove_suffix(kIdentitySuffix.size());
  }
  return std::string(site) + "/Btotalnum.asp?showbkid=" + std::string(key);
}

}  // namespace mz
