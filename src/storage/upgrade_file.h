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
// first missing name or after 39 files. The published book is a book file or an e-book
// executable carrying it: B lies in the folder of that file either way. A line of
// "filelist.txt" is a file name in that folder; one that names anything else (a path
// with a folder, "." or "..") is left out, since the list comes with the files.
//
// Loading reads an upgrade file's header, catalogue and entry table only; its entries'
// data stay in the file and are read on demand through an added source
// (EntryDataSources::added).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
// Upgrade files are read while the book with their entries stays within this many.
inline constexpr size_t kMostEntriesWithUpgrades = 330000;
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
// not the book's (or the book has none); TooLarge when it holds more than
// `entry_room` entries.
Result<LoadedUpgrade> LoadUpgradeFile(const std::filesystem::path& file,
                                      const BookSettingsRecord& main, uint8_t source_number,
                                      const std::filesystem::path& scratch_folder,
                                      size_t entry_room = kMostEntriesWithUpgrades);

// Reads `files` (FindUpgradeFiles order) for a book with settings `main` that holds
// `book_entries` entries, the first loaded as source kInAddedSource, the next as
// kInAddedSource + 1, and so on. Each file that loads goes to `append`; one that does
// not belong to the book or cannot be read goes to `left_out` and the others still
// load. Reading stops before a file whose entries would bring the book past
// kMostEntriesWithUpgrades, and at the first failure of `append`, which is returned.
// `scratch_folder`, when given, is made for each file and removed after it.
Status ReadUpgradeFiles(const std::vector<std::filesystem::path>& files,
                        const BookSettingsRecord& main, size_t book_entries,
                        const std::filesystem::path& scratch_folder,
                        const std::function<Status(LoadedUpgrade&)>& append,
                        const std::function<void(const Status&)>& left_out);

// Where an upgrade's entries go, as steps down the chain of last children that starts
// at the last top-level entry and is `chain_length` entries long: 0 for the top level
// (after the last top-level entry), s > 0 for the last children of the s-th entry on
// the chain. Level n > 1 is n - 1 steps; a chain shorter than that gives level 1.
size_t UpgradeAttachSteps(size_t chain_length, uint8_t level);

// Appends an upgrade's lines to a visible catalogue held as pre-order `lines` where
// UpgradeAttachSteps puts them (the chain of last children ends the pre-order list).
void AppendUpgradeLines(std::vector<CatalogueLine>& lines, std::vector<CatalogueLine> added,
                        uint8_t level);

}  // namespace mz
