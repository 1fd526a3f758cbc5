// The organise step of a save.
//
// Before a book is written anew, every piece of entry data that still lives outside the
// data stores (in the old book file) is copied into its store as stored bytes, never
// decoded, and the entry record is pointed there. After the step every location flag
// of the record says "store", so that the writer reads every piece from the stores.
//
// The stores are only appended to. Damaged attachment data met on the way is reported
// through SaveReports::damage and left out; the step goes on.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "base/status.h"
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

 private:
  Status MovePiece(EntryRecord& record, EntryPiece piece);
  Status MoveAttachments(EntryRecord& record, size_t number);
  Result<std::optional<uint64_t>> MoveAttachment(const FileRegion& book,
                                                 const AttachmentRecord& attachment, size_t number,
                                                 size_t attachment_number);
  Result<const FileRegion*> OldBook();
  Result<StoreItemWriter*> Writer(Store store);

  const EntryDataSources& sources_;
  const SaveReports& reports_;
  std::optional<FileRegion> book_;  // the old book file, opened once for the whole step
  std::array<std::optional<StoreItemWriter>, kAllStores.size()> writers_;
};

// Appends `prefix`, then `length` bytes of `source` from `offset`, to a store as one
// item; returns the item's 0-based offset in the store.
Result<uint64_t> AppendToStore(StoreItemWriter& item, std::string_view prefix,
                               const ByteSource& source, uint64_t offset, uint64_t length);

}  // namespace mz
