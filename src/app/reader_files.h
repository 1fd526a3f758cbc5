// What a reader keeps about a book on their own machine, keyed by the book's identity
// (the notes file name of its book settings, twelve digits of the creation time and
// ".bj"): the page bookmarks and the notes pad. Both live in the settings folder,
// survive closing the book and the program, and are rewritten as a whole and replaced
// atomically (a crash leaves the old file or the new one).
//
//   «settings folder»/mzsq/«identity».sr   the page bookmarks' places, one per line
//   «settings folder»/mzsq/«identity».po   their entry indices, one per line
//   «settings folder»/readbj/«identity»    the notes pad
//
// The identity comes from the book and is untrusted: it goes through the safe join,
// and an identity that is empty or would leave its folder is refused (Refused).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/entry_marks.h"
#include "base/status.h"
#include "catalogue/catalogue.h"

namespace mz {

class ReaderFiles {
 public:
  // `identity` as the book settings hold it (GBK).
  ReaderFiles(std::filesystem::path settings_folder, std::string identity);

  // The page bookmarks kept for the book, as entries of `catalogue`: a bookmark whose
  // entry index is not in the catalogue is left out. Missing files, or only one of the
  // two, give none.
  Result<std::vector<PageBookmark>> LoadPageBookmarks(const Catalogue& catalogue) const;
  // Writes the bookmarks (by their entries' present indices; a bookmark whose entry is
  // gone is left out). An empty list removes nothing: it writes two empty files.
  Status SavePageBookmarks(const Catalogue& catalogue,
                           const std::vector<PageBookmark>& bookmarks) const;

  // The notes pad's text (UTF-8); empty when there is none.
  Result<std::string> LoadNotes() const;
  Status SaveNotes(std::string_view text_utf8) const;

  // The files, or empty paths for a refused identity.
  std::filesystem::path PlacesFile() const;
  std::filesystem::path EntriesFile() const;
  std::filesystem::path NotesFile() const;

 private:
  Result<std::filesystem::path> Join(const std::filesystem::path& folder,
                                     std::string_view suffix) const;

  std::filesystem::path folder_;
  std::string identity_;
};

// A page bookmark's place as the list keeps it: one line (line breaks become blanks),
// with blanks at both ends trimmed.
std::string PagePlaceLine(std::string_view place);

// The caption of page bookmark `number` (from 1) in the list: "页内书签 3-第三章".
std::string PageBookmarkCaption(size_t number, std::string_view entry_name_utf8);

// The reading statistics page of a published book: `site` + "/Btotalnum.asp?showbkid="
// + the identity without its ".bj".
std::string ReadingStatisticsAddress(std::string_view site, std::string_view identity);

}  // namespace mz
