// The contents of an unpacked EPUB book: its title and the list of its entries, read
// from the container file, the package document and the navigation document (EPUB 3)
// or the NCX (EPUB 2); a book with neither lists its reading order, each document
// under its own title.
//
// The XML is read without fetching anything and without expanding entities. Every
// document path is resolved inside the unpacked folder (a reference that leaves it is
// dropped, the entry kept without a document).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"

namespace mz {

struct EpubEntry {
  size_t depth = 0;                // 0 at the top; at most one deeper than the entry before
  std::string caption;             // UTF-8, whitespace runs made single spaces
  std::filesystem::path document;  // the XHTML document; empty: none
};

struct EpubContents {
  std::string title;  // UTF-8; may be empty
  std::vector<EpubEntry> entries;
};

// The contents of the book unpacked in `folder`. Damaged when the container or the
// package document is missing or unreadable.
Result<EpubContents> ReadEpubContents(const std::filesystem::path& folder);

// `reference` (an href or src as written in a file in `from`; %XX decoded, query and
// fragment cut) as a path inside `root`; none for an address with a scheme, or one that
// leaves `root`. Nothing on disk is looked at.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& root,
                                                   const std::filesystem::path& from,
                                                   std::string_view reference);

}  // namespace mz
