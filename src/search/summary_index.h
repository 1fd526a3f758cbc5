// The summary index ("zydata"): a text file in the book's companion folder (the book
// file's path + ".files") with one line per entry in catalogue order, the entry's
// summary upper-cased with its line breaks removed, followed by one space (a line of
// only the space for an entry without summary). Lines end with CR LF. It is written
// when a book is saved in browse mode, so that summary search in a reader needs no
// summary store; a browse-mode open loads it.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

inline constexpr std::string_view kSummaryIndexName = "zydata";

// `book` + ".files/zydata".
std::filesystem::path SummaryIndexPath(const std::filesystem::path& book);

// The line of one summary (GBK), without its line end.
std::string SummaryIndexLine(std::string_view summary);

// Writes the lines of `summaries` (one per entry, raw GBK summaries) to `file`,
// creating its folder, replacing any older file at once (written beside it, then
// renamed).
Status WriteSummaryIndex(const std::filesystem::path& file,
                         const std::vector<std::string>& summaries);

// The summaries of a summary index, by entry index: each line without its line end
// and without the one trailing space. NotFound when there is no file.
Result<std::vector<std::string>> ReadSummaryIndex(const std::filesystem::path& file);

}  // namespace mz
