// Folder packs: a web page with its files folder (or any folder) as one byte sequence.
//
//   [4]  zero word, when the pack was made from a main file
//   records, each:
//     [10] tag: byte 0 the record type (1 folder, 2 file, 100 end), bytes 1..9 zero
//     [4]  name length, then the name (GBK)   -- not in the end record
//     file records only:
//     [4]  data length, then the file as a chunked-or-plain block (0: an empty file)
//
// A folder record names its folder relative to the pack's root, components separated by
// '\'; a file record names only the file, which belongs to the folder of the preceding
// folder record (or to the root, before the first folder record). A folder's own files
// are written before its sub-folders so that this rule places every file right.
//
// Unpacking is where a hostile book attacks: every name goes through the safe join, and
// the whole pack is checked before the first byte is written, so a refused pack leaves
// nothing behind.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/byte_io.h"

namespace mz {

inline constexpr std::string_view kFolderNameTooLongMessage = "目录名太长!";
// The longest folder name (relative to the pack's root, GBK bytes) a pack holds.
inline constexpr size_t kMaxPackFolderName = 255;

// The files folder of a page: stem + ".files", or stem + "_files" when only that one
// exists; an empty path when there is neither.
std::filesystem::path PageFilesFolder(const std::filesystem::path& main_file);

// Packs a main file and its files folder (when it has one). A main-file name that
// contains "_mtmpf" is stored cut there, with ".htm" appended. Files whose name contains
// "nomzsave" are left out; symbolic links are never followed or packed.
Status EncodePagePack(const std::filesystem::path& main_file, RandomSource& random, ByteSink& out);

// Packs a folder alone, without a main file.
Status EncodeFolderPack(const std::filesystem::path& folder, RandomSource& random, ByteSink& out);

// Unpacks into `destination` (created when missing) and returns the main file's path,
// or an empty path when the pack has none.
Result<std::filesystem::path> DecodePack(const ByteSource& pack,
                                         const std::filesystem::path& destination);

}  // namespace mz
