// The merger: another book's entries taken into the open book's data stores.
//
// Merging reads the other book's header, catalogue and entry table (never its data as a
// whole), checks that it may be merged, and then moves each entry's pieces (document,
// link data, music, summary, attachments) into the stores as stored bytes, in bounded
// slices, one entry after another: memory stays flat in the size of the data. The
// entries come back as catalogue lines whose records point into the stores (every
// location flag 1), for the caller to append to its catalogue.
//
// What is left to the caller: the editable-book check, the book passwords of the other
// book, the entry limit, unique entry ids and the catalogue itself.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "storage/book_data.h"
#include "storage/entry_data.h"
#include "storage/save_reports.h"

namespace mz {

// The refusals of a book that cannot be merged.
inline constexpr std::string_view kMergeOldVersionMessage =
    "被添加的文件是7.3.1以下版本的，请先打开重新保存后，再合并导入!";
inline constexpr std::string_view kMergeBigFileMessage =
    "被添加文件是大数据格式文件，不能合并导入!请先打开另存为下再导入";
inline constexpr std::string_view kMergeFormatMessage = "被添加文件的格式不对或被修改过!";
inline constexpr std::string_view kMergeModeMessage = "被添加的文件必须是普通打开模式";

// A book opened for merging: its header and entries as stored (location flags 0).
struct BookToMerge {
  std::filesystem::path file;
  BookBlocks blocks;
  BookLayout layout;
  std::vector<CatalogueLine> lines;
  std::string external_links;  // GBK; empty when none
};

// Checks and loads `file` for merging: a book file of writer version 7.3.1 or later,
// not in big-file mode, whose marker and checksums are sound and whose opening mode is
// normal; each failure is Refused (or Damaged, NotABook) with its message. Packs are
// unpacked into `scratch_folder`, which the caller removes.
Result<BookToMerge> OpenBookToMerge(const std::filesystem::path& file,
                                    const std::filesystem::path& scratch_folder);

// Moves the data of every entry of `book` into the stores of `stores` (only its store
// paths are used) and points the records there; hidden marks are cleared. On failure
// the entries moved so far point into the stores and the rest still into the book.
Status MoveIntoStores(BookToMerge& book, const EntryDataSources& stores,
                      const SaveReports& reports);

}  // namespace mz
