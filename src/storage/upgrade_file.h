// Upgrade files (".wsj"): further entries for a published book, placed beside it.
//
// An upgrade file is a book file written in writer mode 5: browse mode and the upgrade
// marker. It carries the published book's upgrade password block byte for byte (the
// tie: blocks are salted verifiers, so the same block, not merely the same password,
// shows that the author of the book made the upgrade), and settings +436 says where its
// entries go: level 1 after the last top-level entry, level n > 1 as the last children
// of the entry reached by going n - 1 times to the last child from the last top-level
// entry (level 1 when that chain is shorter).
//
// Names: with B the published book's folder + its notes-file name without ".bj", upgrade
// files are made as B-n.wsj with the first free n in 1..20. They are read in this
// order: the names listed in "filelist.txt" beside the book when there is one (lines
// naming missing files are dropped), otherwise B-1.wsj and, after each B-n.wsj found,
// B-n-1.wsj, B-n-2.wsj ... while they exist, then B-(n+1).wsj; reading stops at the
// first missing name or after 39 files.
//
// Loading reads an upgrade file's header, catalogue and entry table only; its entries'
// data stay in the file and are read on demand through an added source
// (EntryDataSources::added).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"
#include "storage/book_data.h"
#include "storage/book_writer.h"
#include "storage/entry_data.h"

namespace mz {

inline constexpr std::string_view kTooManyUpgradeFilesMessage = "升级文件最多不能超过20个！";
inline constexpr std::string_view kUpgradePasswordMismatchMessage =
    "升级文件的升级密码与本文书的不一致，没有加载: ";
inline constexpr std::string_view kUpgradeMainWithoutPasswordMessage =
    "选择的主文件的升级密码不能为空！";
inline constexpr size_t kMostUpgradeFilesRead = 39;
inline constexpr int kMostUpgradeFilesMade = 20;

// B of the naming rule for a published book at `book` with `notes_file_name`.
std::filesystem::path UpgradeStem(const std::filesystem::path& book,
                                  std::string_view notes_file_name);

// The first free B-n.wsj, n in 1..20; Refused (kTooManyUpgradeFilesMessage) when all are
// taken.
Result<std::filesystem::path> NextUpgradeFileName(const std::filesystem::path& stem);

// The upgrade files beside the book of stem B, in reading order.
std::vector<std::filesystem::path> FindUpgradeFiles(const std::filesystem::path& stem);

// Writes `book` (the whole book's request) as an upgrade file for a published book
// whose settings are `main`: its upgrade password block (which must be set:
// kUpgradeMainWithoutPasswordMessage) and the attach level go into the upgrade file's
// settings. Neither the working backup nor the save log is touched.
Result<WrittenBook> WriteUpgradeFile(const WriteRequest& book, const BookSettingsRecord& main,
                                     uint8_t level);

// An upgrade file read for a published book.
struct LoadedUpgrade {
  std::vector<CatalogueLine> lines;  // location bytes set to the source number
  uint8_t level = 1;
  EntryDataSources::AddedSource source;
};

// Reads the upgrade file `file` for a book with settings `main` as added source
// `source_number` (kInAddedSource and above). Refused when it is no upgrade file, and
// with kUpgradePasswordMismatchMessage + the path when its upgrade password block is
// not the book's (or the book has none).
Result<LoadedUpgrade> LoadUpgradeFile(const std::filesystem::path& file,
                                      const BookSettingsRecord& main, uint8_t source_number,
                                      const std::filesystem::path& scratch_folder);

// Appends an upgrade's lines to a visible catalogue held as pre-order `lines`: level 1
// after the last top-level entry; level n > 1 as the last children of the entry n - 1
// steps down the chain of last children from the last top-level entry (that chain ends
// the pre-order list); level 1 when the chain is shorter.
void AppendUpgradeLines(std::vector<CatalogueLine>& lines, std::vector<CatalogueLine> added,
                        uint8_t level);

}  // namespace mz
