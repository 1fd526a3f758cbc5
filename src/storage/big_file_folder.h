// The data folder of a book in big-file mode.
//
// In big-file mode the five data stores are permanent files in a folder beside the book
// file, and the entry records point into them for good; the book file is only an index
// (header, notice, entry table, catalogue and the book-level blocks). The folder of a
// book whose path without its extension is P is P + "mz/", unless P ends in "~1" or
// "~2" and P + "mz/" holds no content data file: then it is P + "/". Data files:
// "mzdatafile.mda" (content), "mzlkfile.mda" (link data), "mzmufile.mda" (music),
// "mzfjfile.mda" (attachments), "mzsxfile.mda" (summaries); the same names ending in
// ".tmp" (an older layout) are taken over under the ".mda" names when the book is
// opened. The external-link list lives there as "outfile".
//
// Compaction rewrites the data files, which changes every position in the index, so the
// data files and the index must change together. It prepares the new files beside the
// old ones (each data file's name + "1", the index as kCompactedIndexName), flushed to
// disk, and then writes the marker kCompactionMarkerName: from that moment the
// compaction counts as done. FinishCompaction then moves the new files into place one
// by one and removes the marker. A compaction that was killed is completed by
// FinishCompaction the next time the book is opened (the marker is there) or undone
// (no marker: the prepared files are removed and the old ones were never touched).
#pragma once

#include <array>
#include <filesystem>
#include <string_view>

#include "base/status.h"
#include "storage/working_folder.h"

namespace mz {

inline constexpr std::string_view kBigFileContentName = "mzdatafile.mda";
inline constexpr std::string_view kBigFileExternalLinksName = "outfile";
inline constexpr std::string_view kCompactedIndexName = "mzcompact.idx";
inline constexpr std::string_view kCompactionMarkerName = "mzcompact.ready";

// Shown when a big-file book's content data file is missing.
inline constexpr std::string_view kBigFileDataMissingMessage =
    "不存在墨舟格式大文件数据！\n请看使用帮助！";

using DataFilePaths = std::array<std::filesystem::path, kAllStores.size()>;

// Whether the book in the file at `book` says it is in big-file mode: the mode byte of
// its header, read where the book starts (a book carried in a program starts behind
// the program, whose own bytes say nothing about the book).
bool IsBigFileBook(const std::filesystem::path& book);

// The data folder of the book at `book`.
std::filesystem::path BigFileFolder(const std::filesystem::path& book);

// The data file of each store, by Store, in `folder`.
DataFilePaths BigFileDataFiles(const std::filesystem::path& folder);

// The name a data file takes while compaction prepares it.
std::filesystem::path CompactedName(const std::filesystem::path& data_file);

// Creates the folder and every missing data file; `empty` truncates existing ones (a
// book that is only now entering big-file mode: nothing refers to them).
Status PrepareBigFileFolder(const std::filesystem::path& folder, bool empty);

// Takes over ".tmp" data files of the older layout, completes or undoes an interrupted
// compaction, and checks that the content data file exists (NotFound,
// kBigFileDataMissingMessage). Does nothing for a book that is not in big-file mode.
Status OpenBigFileFolder(const std::filesystem::path& book);

// Moves the prepared files of a compaction into place when its marker is there (see
// above), else removes whatever a compaction left behind.
Status FinishCompaction(const std::filesystem::path& book);

// Stops the process with SIGKILL at compaction step `step` when the environment
// variable MZ_COMPACTION_KILL_AT names it: tests kill a compaction at every step
// without relying on timing.
void CompactionStep(int step);

}  // namespace mz
