// Attachments: files stored inside the book beside an entry's document.
//
// An entry's attachments are a table of 120-byte AttachmentRecords (count, table pos
// and location in the entry record). Each record points at a 30-byte attachment head
// followed by the file as a chunked-or-plain block. In a book file the table lies in
// the attachment tables and the files in the attachment data; in the working folder
// both are appended to the attachment store, which is never rewritten: a changed list
// is a new table at the store's end, and the entry record points at the newest one.
//
// Everything here works on records and files; asking the user and marking the book
// changed is the application's business (app/attachment_editor.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/random.h"
#include "base/status.h"
#include "storage/attachment_record.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// --- Reading ---

// An entry's table as read. `damaged` is set when the table could not be read or one
// of its records is not sound (AttachmentRecord::IsSound); `records` is then empty
// and the entry is to be taken as having no attachments.
struct AttachmentTable {
  std::vector<AttachmentRecord> records;
  bool damaged = false;
};

// Reads the entry's table from wherever its location flag says. Records of a table
// read from the book file are marked as lying in the book file (location 0), and those
// of a table read from an added source (an upgrade file) as lying in that source,
// whatever their own byte says, so that their files are read from the attachment data
// of the file that holds the table, at that file's own base.
// Fails only when the source cannot be opened at all (a book file deleted meanwhile);
// a short or unreadable table is `damaged`.
Result<AttachmentTable> LoadAttachmentTable(const EntryRecord& record,
                                            const EntryDataSources& sources);

// Writes the file of `attachment` to `target` (replacing a file there). The head is
// checked first: a damaged head gives Status::Damaged(kAttachmentDamagedMessage) and
// nothing is written. A target that cannot be written gives
// kAttachmentTargetBusyMessage; a failure after the target was created removes it.
Status ExtractAttachment(const AttachmentRecord& attachment, const EntryDataSources& sources,
                         const std::filesystem::path& target);

inline constexpr std::string_view kAttachmentDamagedMessage = "附件数据出错，请打开备份文件使用!";
inline constexpr std::string_view kAttachmentTargetBusyMessage =
    "打开文件出现异常，可能该附件已经打开!";

// Where an attachment goes when it is written into `folder` under its stored name (GBK).
// The name comes from a book and is untrusted: it passes the safe join and must be one
// plain file name, not a device name (CON, PRN, AUX, NUL, COM1..9, LPT1..9, with any
// extension); anything else is refused with a message that names it.
Result<std::filesystem::path> AttachmentTarget(const std::filesystem::path& folder,
                                               std::string_view gbk_name);

// The file type shown beside an attachment: its extension without the dot, lower-case
// ("文件" when there is none).
std::string AttachmentKind(std::string_view gbk_name);

// --- Storing ---

// Size in KiB as records keep it: bytes / 1024 + 0.5, rounded to the nearest.
uint32_t AttachmentSizeKib(uint64_t bytes);

struct StoredAttachment {
  AttachmentRecord record;
  // Set when the name had to be shortened: "附件：" + name + LF + the limit (UTF-8).
  std::optional<std::string> notice;
};

// Appends `file` to the attachment store at `store`: the head, then the file as a
// chunked-or-plain block (streamed), the head's length patched in at the end. The
// record gets the head's position, the stored length, the size in KiB, location 1 and
// `gbk_name` by the long-name rule. The store is left as it was on failure.
Result<StoredAttachment> StoreAttachmentFile(const std::filesystem::path& file,
                                             std::string_view gbk_name,
                                             const std::filesystem::path& store,
                                             RandomSource& random);

// Appends `records` as the entry's new table and points the entry record at it
// (location 1). An empty list only sets the count to 0.
Status WriteAttachmentTable(std::span<const AttachmentRecord> records,
                            const std::filesystem::path& store, EntryRecord* entry);

// --- Import limits ---

struct AttachmentLimits {
  uint64_t largest_file;  // a file must be smaller than this
  uint32_t count;         // the entry may hold more than `count` attachments ...
  uint64_t total;         // ... only while their total stays below this
  std::string message;    // says the per-entry limit
};

// The limits of an ordinary book (6 MiB; 30 attachments or 7 MiB) and of a big-file
// book (50 MiB; 100 attachments or 300 MiB).
const AttachmentLimits& AttachmentLimitsFor(bool big_file_mode);

// What an import does with each chosen file, in order.
enum class ImportStep { kStore, kSkipEmpty, kSkipTooLarge };

struct ImportPlan {
  std::vector<ImportStep> steps;  // one per file up to where the import stops
  bool stopped_at_limit = false;  // files after `steps` are not looked at
  size_t too_large = 0;           // files skipped for their size
};

// The import rule: for each file in order its size is added to the total (which starts
// at `existing_total`, the stored lengths of the entry's attachments); the import stops
// when the total is above the limit while the entry already holds more attachments than
// the count limit; otherwise a file that is not empty and smaller than the largest file
// is stored (and counted), a larger one skipped.
ImportPlan PlanAttachmentImport(const AttachmentLimits& limits, uint32_t existing_count,
                                uint64_t existing_total, std::span<const uint64_t> sizes);

// The message after an import that skipped `count` files for their size:
// "有" + count + "个是大于" + MiB + "M的文件不能导入!".
std::string TooLargeAttachmentsMessage(size_t count, const AttachmentLimits& limits);

}  // namespace mz
