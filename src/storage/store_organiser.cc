#include "storage/store_organiser.h"

#include <algorithm>
#include <span>

#include "base/coding.h"

namespace mz {
namespace {

// A stored attachment length of this or more (or a negative one) is damage.
constexpr uint32_t kDamagedAttachmentLength = 629145601;

Status UpgradeAttachmentsUnsupported() {
  return Status::Error("暂不支持读取升级文件中的附件");
}

}  // namespace

Result<uint64_t> AppendToStore(StoreItemWriter& item, std::string_view prefix,
                               const ByteSource& source, uint64_t offset, uint64_t length) {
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

Status StoreOrganiser::Organise(EntryRecord& record, size_t number) {
  if (!KeepsLinkData(record)) {
    PiecePlace link = record.piece(EntryPiece::kLink);
    link.length = 0;
    if (link.pos != EntryRecord::kLinkPosMark) {
      link.pos = 0;
    }
    record.set_piece(EntryPiece::kLink, link);
  }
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
  Result<const FileRegion*> book = OldBook();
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
  place.pos = static_cast<int64_t>(*at + 1);
  place.location = kInStore;
  record.set_piece(piece, place);
  return Status::Ok();
}

// Copies one attachment (head and stored file) from the old book file into the
// attachment store, its head carrying its new position. Returns that position, or
// nullopt when the head is damaged (the user has been told).
Result<std::optional<uint64_t>> StoreOrganiser::MoveAttachment(const FileRegion& book,
                                                               const AttachmentRecord& attachment,
                                                               size_t number,
                                                               size_t attachment_number) {
  const uint64_t at = sources_.layout.attachment_data + attachment.head_pos();
  const uint64_t length = attachment.stored_length();
  std::string head;
  if (!book.ReadAt(at, kAttachmentHeadSize, &head).ok() ||
      length > book.size() - std::min(book.size(), at + kAttachmentHeadSize) ||
      static_cast<uint8_t>(head[0]) != 255 || head[1] != 0) {
    reports_.Damage("第" + std::to_string(number) + "个目录" + " 第" +
                    std::to_string(attachment_number) +
                    "个附件数据出错，请手动复制一份mzs文件到其它盘，再点确定按钮保存");
    return std::optional<uint64_t>();
  }
  Result<StoreItemWriter*> store = Writer(Store::kAttachment);
  if (!store.ok()) {
    return store.status();
  }
  StoreItemWriter& item = **store;
  item.NextItem();
  EncodeFixed32(reinterpret_cast<uint8_t*>(head.data()) + kAttachmentHeadPosField,
                static_cast<uint32_t>(item.offset()));
  if (Status status = item.Write(head); !status.ok()) {
    return status;
  }
  if (Status status = CopyBytes(book, at + kAttachmentHeadSize, length, item); !status.ok()) {
    return status;
  }
  if (Status status = item.Commit(); !status.ok()) {
    return status;
  }
  return std::optional<uint64_t>(item.offset());
}

// Moves the attachments that still live in the old book file and appends the entry's
// table anew when anything in it changed. A table that cannot be read, or one with an
// impossible length, leaves the entry without attachments; an attachment with a
// damaged head is left out.
Status StoreOrganiser::MoveAttachments(EntryRecord& record, size_t number) {
  const PiecePlace place = record.piece(EntryPiece::kAttachments);
  if (place.length == 0) {
    return Status::Ok();
  }
  if (place.location >= kInAddedSource) {
    return UpgradeAttachmentsUnsupported();
  }
  Result<std::string> table = ReadStoredPiece(record, EntryPiece::kAttachments, sources_);
  if (!table.ok()) {
    reports_.Damage("第" + std::to_string(number) + "附件索引出错,附件数：" +
                    std::to_string(place.length));
    record.set_attachment_count(0);
    return Status::Ok();
  }
  const bool table_in_book = place.location == kInBookFile;
  std::string kept;
  bool changed = table_in_book;
  for (uint32_t i = 0; i < place.length; ++i) {
    auto attachment = AttachmentRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(table->data()) + i * kAttachmentRecordSize,
                  kAttachmentRecordSize));
    if (attachment.stored_length() >= kDamagedAttachmentLength) {
      record.set_attachment_count(0);  // an impossible length ends the list
      return Status::Ok();
    }
    const uint8_t location = table_in_book ? kInBookFile : attachment.location();
    if (location >= kInAddedSource) {
      return UpgradeAttachmentsUnsupported();
    }
    if (location == kInBookFile) {
      Result<const FileRegion*> book = OldBook();
      if (!book.ok()) {
        return book.status();
      }
      Result<std::optional<uint64_t>> moved = MoveAttachment(**book, attachment, number, i + 1);
      if (!moved.ok()) {
        return moved.status();
      }
      changed = true;
      if (!moved->has_value()) {
        continue;
      }
      attachment.set_head_pos(static_cast<uint32_t>(**moved));
      attachment.set_location(kInStore);
    }
    kept += AsChars(attachment.bytes());
  }
  if (!changed) {
    return Status::Ok();
  }
  Result<StoreItemWriter*> store = Writer(Store::kAttachment);
  if (!store.ok()) {
    return store.status();
  }
  Result<uint64_t> at = AppendToStore(**store, kept, StringSource(""), 0, 0);
  if (!at.ok()) {
    return at.status();
  }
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
  if (!book_) {
    Result<FileRegion> opened = FileRegion::Open(sources_.book_file);
    if (!opened.ok()) {
      return opened.status();
    }
    book_.emplace(std::move(*opened));
  }
  return &*book_;
}

Result<StoreItemWriter*> StoreOrganiser::Writer(Store store) {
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
