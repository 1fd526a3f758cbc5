// Moving entry data into the data stores.
//
// A piece of entry data that still lives outside the data stores (in the old book file
// or an added source) is copied into its store as stored bytes, never decoded, and the
// entry record is pointed there. A save that replaces the book's own file does this for
// what the new file will not hold (entries in the recycle bin, pieces the mode leaves
// out), since the old file goes away; Organise does it for every piece of an entry, so
// that afterwards every location flag of the record says "store".
//
// The stores are only appended to. Damaged attachment data met on the way is reported
// through SaveReports::damage and left out; the step goes on.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/status.h"
#include "storage/attachment_copies.h"
#include "storage/attachment_record.h"
#include "storage/byte_io.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"
#include "storage/save_reports.h"

namespace mz {

class StoreOrganiser {
 public:
  // `sources` and `reports` must outlive the organiser.
  StoreOrganiser(const EntryDataSources& sources, const SaveReports& reports)
      : sources_(sources), reports_(reports) {}

  // Moves the record's pieces into the stores. `number` is the 1-based entry number
  // the damage notices show. On failure the record may point some pieces into the
  // stores already; each such piece is whole there.
  Status Organise(EntryRecord& record, size_t number);

  // Moves one piece that lives outside the stores into its store and points the record
  // there.
  Status MovePiece(EntryRecord& record, EntryPiece piece);

 private:
  Status MoveAttachments(EntryRecord& record, size_t number);
  Result<const FileRegion*> OldBook();
  // The file that holds a piece outside the stores (the old book or an added source),
  // opened once for the whole step.
  Result<const FileRegion*> SourceFile(const std::filesystem::path& file);
  Result<StoreItemWriter*> Writer(Store store);

  const EntryDataSources& sources_;
  const SaveReports& reports_;
  std::map<std::filesystem::path, FileRegion> files_;
  std::array<std::optional<StoreItemWriter>, kAllStores.size()> writers_;
};

// Appends one attachment (its 30-byte head, carrying its new position, and its stored
// file) from `source` to a store as one item; returns the item's 0-based offset.
Result<uint64_t> AppendAttachment(StoreItemWriter& item, const ByteSource& source,
                                  const AttachmentCopy& copy);

// Forgets link data that the entry's kind does not keep (KeepsLinkData); the link mark
// stays.
void DropUnkeptLinkData(EntryRecord& record);

// Appends `prefix`, then `length` bytes of `source` from `offset`, to a store as one
// item; returns the item's 0-based offset in the store.
Result<uint64_t> AppendToStore(StoreItemWriter& item, std::string_view prefix,
                               const ByteSource& source, uint64_t offset, uint64_t length);

}  // namespace mz
