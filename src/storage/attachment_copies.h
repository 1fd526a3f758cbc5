// Where each attachment of an entry is copied from when its data is written anew (a
// save, or the organise step that moves it into the attachment store).
//
// An entry's attachment table lies in the old book file, in an added source (an upgrade
// file) or in the attachment store (EntryRecord::piece(kAttachments)). A table in a
// file lists attachments in that file's attachment data (for an upgrade file, at the
// bases of its own layout); a table in the store lists each attachment with its own
// location flag (book file, store or added source). The same checks apply wherever the
// data goes:
//   - a table that cannot be read leaves the entry without attachments (reported);
//   - a stored length of kDamagedAttachmentLength or more ends the list: the entry
//     keeps no attachment;
//   - an attachment in a file whose 30-byte head is damaged (byte 0 not 255 or byte 1
//     not 0) or whose data runs past the end of the file is left out (reported).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <utility>
#include <vector>

#include "base/status.h"
#include "storage/attachment_record.h"
#include "storage/byte_io.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"
#include "storage/save_reports.h"

namespace mz {

// A stored attachment length of this or more is damage.
inline constexpr uint32_t kDamagedAttachmentLength = 629145601;

struct AttachmentCopy {
  AttachmentRecord record;     // as held; head_pos is still the source's
  bool from_file = false;      // `file`; else the attachment store
  std::filesystem::path file;  // the old book file or an added source
  uint64_t head_at = 0;        // absolute offset of the 30-byte head in its file
  uint64_t length = 0;         // head and stored data
};

struct EntryAttachments {
  std::vector<AttachmentCopy> copies;  // in table order, damaged ones left out
  // The table or an attachment lies outside the store (the book file or an added source).
  bool from_file = false;
};

// Where an attachment's 30-byte head lies, by its location flag: the attachment data of
// the book file or of an added source, each at the base of its own layout, or the
// attachment store. NotFound (kDataFileDeletedMessage) when that file is not there.
Result<std::pair<std::filesystem::path, uint64_t>> LocateAttachmentHead(
    const AttachmentRecord& attachment, const EntryDataSources& sources);

// The entry's attachments as they will be copied. `book` is the old book file as the
// sources name it, open; null when there is none (a piece that needs it is then
// NotFound, kDataFileDeletedMessage). `number` is the 1-based entry number the damage
// notices show. An added source is opened here when one of its heads is checked.
Result<EntryAttachments> PlanAttachmentCopies(const EntryRecord& record, size_t number,
                                              const EntryDataSources& sources,
                                              const ByteSource* book, const SaveReports& reports);

}  // namespace mz
