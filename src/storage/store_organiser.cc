/*
 * Copies entry data that still lives in the old book file or in an added source into the
 * append-only data stores, byte for byte, and repoints the record. Organise runs the steps in a
 * fixed order: unkept link data is dropped, attachments are moved, each remaining piece goes
 * through MovePiece, and last every location flag is set to the stores. Source files and store
 * writers are opened on first use and kept in files_ and writers_ for the organiser's life, so
 * many entries share one open file and one writer per store.
 */
#include "storage/store_organiser.h"

#include <algorithm>
#include <span>

#include "base/coding.h"

namespace mz {

Result<uint64_t> AppendToStore(StoreItemWriter& item, std::string_view prefix,
                               const ByteSource& source, uint64_t offset, uint64_t length) {
  // The prefix and the copied bytes form one item that is committed as a whole; an error at any
  // step returns before Commit.
  item.NextItem();
  if (Status status = item.Write(prefix); !status.ok()) {
    return status;
  }
  if (Status status = CopyBytes(source, offset, length, item); !status.ok()) {
    return status;
  }
  if (Status status = item.Commit(); !status.ok()) {
    return status;
  }
  return item.offset();
}

void DropUnkeptLinkData(EntryRecord& record) {
  if (KeepsLinkData(record)) {
    return;
  }
  // Only the length is always cleared. The position survives only when it equals kLinkPosMark; any
  // other position becomes 0.
  PiecePlace link = record.piece(EntryPiece::kLink);
  link.length = 0;
  if (link.pos != EntryRecord::kLinkPosMark) {
    link.pos = 0;
  }
  record.set_piece(EntryPiece::kLink, link);
}

Status StoreOrganiser::Organise(EntryRecord& record, size_t number) {
  // This runs first, so link data the entry does not keep is never copied into a store.
  DropUnkeptLinkData(record);
  if (Status status = MoveAttachments(record, number); !status.ok()) {
    return status;
  }
  // Content last: an added source named by its location serves link data and music.
  for (EntryPiece piece :
       {EntryPiece::kMusic, EntryPiece::kLink, EntryPiece::kContent, EntryPiece::kSummary}) {
    if (record.has_piece(piece) && record.piece_source(piece) != kInStore) {
      if (Status status = MovePiece(record, piece); !status.ok()) {
        return status;
      }
    }
  }
  // Every piece now lives in the stores, whatever flag an absent piece had.
  record.SetLocationFlagsToStores();
  return Status::Ok();
}

Status StoreOrganiser::MovePiece(EntryRecord& record, EntryPiece piece) {
  Result<ItemLocation> item = LocateEntryPiece(record, piece, sources_);
  if (!item.ok()) {
    return item.status();
  }
  Result<const FileRegion*> book = SourceFile(item->file);
  if (!book.ok()) {
    return book.status();
  }
  Result<StoreItemWriter*> store = Writer(StoreOf(piece));
  if (!store.ok()) {
    return store.status();
  }
  const Extent stored = item->stored();
  Result<uint64_t> at = AppendToStore(**store, {}, **book, stored.offset, stored.length);
  if (!at.ok()) {
    return at.status();
  }
  PiecePlace place = record.piece(piece);
  // The record keeps a 1-based position: an item at store offset 0 is recorded as pos 1.
  place.pos = static_cast<int64_t>(*at + 1);
  place.location = kInStore;
  record.set_piece(piece, place);
  return Status::Ok();
}

Result<uint64_t> AppendAttachment(StoreItemWriter& item, const ByteSource& source,
                                  const AttachmentCopy& copy) {
  std::string head;
  if (Status read = source.ReadAt(copy.head_at, kAttachmentHeadSize, &head); !read.ok()) {
    return read;
  }
  item.NextItem();
  // The head's position field is patched with the new item's offset before the head is written, so
  // the copy points at its own place in the store.
  EncodeFixed32(reinterpret_cast<uint8_t*>(head.data()) + kAttachmentHeadPosField,
                static_cast<uint32_t>(item.offset()));
  if (Status status = item.Write(head); !status.ok()) {
    return status;
  }
  // copy.length includes the head, so the rest of the stored file is the length minus the head
  // size, read from just after the head in the source.
  if (Status status = CopyBytes(source, copy.head_at + kAttachmentHeadSize,
                                copy.length - kAttachmentHeadSize, item);
      !status.ok()) {
    return status;
  }
  if (Status status = item.Commit(); !status.ok()) {
    return status;
  }
  return item.offset();
}

// Moves the attachments that still live in the old book file and appends the entry's
// table anew when anything in it changed; the checks are those of PlanAttachmentCopies.
Status StoreOrganiser::MoveAttachments(EntryRecord& record, size_t number) {
  if (record.piece(EntryPiece::kAttachments).length == 0) {
    return Status::Ok();
  }
  // Opened only when there is one; PlanAttachmentCopies says when it is needed.
  const FileRegion* book = nullptr;
  // A missing or unopenable old book is passed on as null rather than failing here;
  // PlanAttachmentCopies decides whether that matters.
  if (!sources_.book_file.empty()) {
    Result<const FileRegion*> opened = OldBook();
    book = opened.ok() ? *opened : nullptr;
  }
  Result<EntryAttachments> planned =
      PlanAttachmentCopies(record, number, sources_, book, reports_);
  if (!planned.ok()) {
    return planned.status();
  }
  // No attachment survived the plan, so the entry is left with no table.
  if (planned->copies.empty()) {
    record.set_attachment_count(0);
    return Status::Ok();
  }
  // When no copy comes from a file and none was left out, the table in the store is still right
  // and nothing is written.
  if (!planned->from_file &&
      planned->copies.size() == record.piece(EntryPiece::kAttachments).length) {
    return Status::Ok();  // table and files in the store already
  }
  std::string kept;
  // Every kept record goes into the new table in plan order. Only those still in a file are copied
  // first, and they get their new head position and the store location.
  for (AttachmentCopy& copy : planned->copies) {
    if (copy.from_file) {
      Result<StoreItemWriter*> store = Writer(Store::kAttachment);
      if (!store.ok()) {
        return store.status();
      }
      Result<const FileRegion*> file = SourceFile(copy.file);
      if (!file.ok()) {
        return file.status();
      }
      Result<uint64_t> moved = AppendAttachment(**store, **file, copy);
      if (!moved.ok()) {
        return moved.status();
      }
      copy.record.set_head_pos(static_cast<uint32_t>(*moved));
      copy.record.set_location(kInStore);
    }
    kept += AsChars(copy.record.bytes());
  }
  Result<StoreItemWriter*> store = Writer(Store::kAttachment);
  if (!store.ok()) {
    return store.status();
  }
  // The table itself becomes one more item, with the concatenated records as the prefix and
  // nothing taken from a source.
  Result<uint64_t> at = AppendToStore(**store, kept, StringSource(""), 0, 0);
  if (!at.ok()) {
    return at.status();
  }
  // Unlike MovePiece, this stores the table's position as the 0-based offset. The count is the
  // number of whole records that were kept.
  record.set_piece(
      EntryPiece::kAttachments,
      PiecePlace{static_cast<int64_t>(*at),
                 static_cast<uint32_t>(kept.size() / kAttachmentRecordSize), kInStore});
  return Status::Ok();
}

Result<const FileRegion*> StoreOrganiser::OldBook() {
  if (sources_.book_file.empty()) {
    return Status::NotFound(std::string(kDataFileDeletedMessage));
  }
  return SourceFile(sources_.book_file);
}

Result<const FileRegion*> StoreOrganiser::SourceFile(const std::filesystem::path& file) {
  if (auto held = files_.find(file); held != files_.end()) {
    return &held->second;
  }
  Result<FileRegion> opened = FileRegion::Open(file);
  if (!opened.ok()) {
    return opened.status();
  }
  // std::map does not move its nodes, so the returned pointer stays valid while later files are
  // added.
  return &files_.emplace(file, std::move(*opened)).first->second;
}

Result<StoreItemWriter*> StoreOrganiser::Writer(Store store) {
  // There is one slot per store, indexed by the store's value and opened on first request. A
  // failed open leaves the slot empty, so a later call tries again.
  std::optional<StoreItemWriter>& writer = writers_[static_cast<size_t>(store)];
  if (!writer) {
    Result<StoreItemWriter> opened =
        StoreItemWriter::Open(sources_.stores[static_cast<size_t>(store)]);
    if (!opened.ok()) {
      return opened.status();
    }
    writer.emplace(std::move(*opened));
  }
  return &*writer;
}

}  // namespace mz
