// Big-file mode: a book whose data lives for good in the data files of its data folder
// (big_file_folder.h), so that a save rewrites only the index.
//
// Every operation here works on a book file on disk and leaves it either as it was or
// wholly changed: the new index (or the new ordinary book) replaces the book file by a
// rename once it is on the disk. Data files only grow, except by compaction, which
// prepares new ones and switches to them as big_file_folder.h describes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "storage/book_writer.h"
#include "storage/save_reports.h"
#include "storage/working_folder.h"

namespace mz {

inline constexpr std::string_view kAlreadyBigFileMessage = "该文件已经是大文件方式管理数据";
inline constexpr std::string_view kNotBigFileMessage = "大文件方式管理数据，才能进行整理!";
inline constexpr std::string_view kBigFileNeedsNormalModeMessage =
    "只能把普通模式的文件改为大文件方式管理数据";

// What every big-file operation needs besides the book.
struct BigFileJob {
  const WorkingFolder* working = nullptr;  // unpacked packs and the writer's temporaries
  SaveReports reports;
  RandomSource* random = nullptr;  // null: SystemRandom()
  LocalTime now;
};

// Writes `request` as the index of a big-file book whose data folder is `folder`:
// WriteRequest::big_file_index, and the external-link list saved as "outfile" in the
// folder (removed when the list is empty). The request's stores must be the folder's
// data files.
Result<WrittenBook> WriteBigFileIndex(WriteRequest& request, const std::filesystem::path& folder);

// Puts an ordinary book in normal opening mode into big-file mode: its data folder is
// made (data files emptied: nothing refers to them yet), every piece is copied there,
// and the index replaces the book file. Refused (Refused) for a book in big-file mode
// already or in another opening mode.
Status EnterBigFileMode(const std::filesystem::path& book, const BigFileJob& job);

// Writes a big-file book back as one ordinary book file in its place, then removes its
// data files. Refused for a book that is not in big-file mode.
Status LeaveBigFileMode(const std::filesystem::path& book, const BigFileJob& job);

// Rewrites every data file of a big-file book with only the data its index refers to,
// in catalogue order, and switches book and data files together (crash-safe, see
// big_file_folder.h). Returns the bytes reclaimed. Refused (kNotBigFileMessage) for a
// book not in big-file mode, not in normal opening mode, or without entries.
Result<uint64_t> CompactBigFileBook(const std::filesystem::path& book, const BigFileJob& job);

}  // namespace mz
