// Recovery: a book rebuilt from a working folder after a crash or a failed save.
//
// Every save leaves in its working folder the working backup "bf" + N + ".tmp": the
// saved header, the entry records as they read after the save, the catalogue text
// block, the records once more and, to the end of the file, the path of the book file
// written. A piece edited before the save lies in the stores of the same folder
// (N + ".tmp", "lk" + N + ".tmp", ...); a piece that was not is copied from that book
// file. With the stores, that is enough to write the book of that save again whatever
// happened to its content since; the untouched pieces need the book file.
//
// Recovery only reads the working folder, and never overwrites a file: the rebuilt book
// goes to a new file. Book settings that lived only in the book file (the settings
// record, annotations, pictures, packs) start as a new book's; the header keeps the
// book's passwords and colours.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "storage/book_data.h"
#include "storage/book_writer.h"
#include "storage/working_folder.h"

namespace mz {

inline constexpr std::string_view kRecoveryTargetExistsMessage =
    "恢复的数据只能保存为新文件，该文件已经存在: ";
inline constexpr std::string_view kNoWorkingBackupMessage = "该目录中没有保存时留下的备份数据: ";

// What a working folder holds of its last save.
struct WorkingBackup {
  std::string name;  // the working name N
  BookHeader header;
  std::vector<CatalogueLine> lines;  // records pointing into the stores or the book file
  std::filesystem::path book_file;   // the book file of the save; empty in older backups
};

inline constexpr std::string_view kRecoveryNeedsBookMessage =
    "恢复未修改的数据需要保存时的文件: ";

// Reads the working backup of `folder` (the newest "bf*.tmp" with its content store).
// NotFound (kNoWorkingBackupMessage) without one, Damaged when it does not hold what its
// header says.
Result<WorkingBackup> ReadWorkingBackup(const std::filesystem::path& folder);

// Writes the book of `folder`'s last save to `target`, which must not exist (Refused,
// kRecoveryTargetExistsMessage). `working` is the caller's own working folder (for the
// writer's temporaries); the recovered folder is only read.
Result<WrittenBook> RecoverBook(const std::filesystem::path& folder,
                                const std::filesystem::path& target, const WorkingFolder& working,
                                RandomSource& random, const LocalTime& now);

}  // namespace mz
