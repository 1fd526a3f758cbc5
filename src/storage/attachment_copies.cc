/*
 * Plans where each attachment of an entry is read from when it is copied. PlanAttachmentCopies
 * reads the entry's attachment table and resolves each record's head through LocateAttachmentHead.
 * For heads in a file, it checks them with HeadIsSound before keeping them. The result lists the
 * copies in table order, with the file and absolute head offset of each.
 */
#include "storage/attachment_copies.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>

namespace mz {
namespace {

bool HeadIsSound(const ByteSource& book, uint64_t at, uint64_t length) {
  std::string head;
  if (!book.ReadAt(at, kAttachmentHeadSize, &head).ok()) {
    return false;
  }
  // The stored data must fit in the bytes after the head. With a 1000-byte file and a head at 900,
  // after_head is 930 and up to 70 bytes pass; a head at 990 clamps to 1000 and only length 0
  // passes.
  const uint64_t after_head = std::min(book.size(), at + kAttachmentHeadSize);
  return length <= book.size() - after_head && static_cast<uint8_t>(head[0]) == 255 &&
         head[1] == 0;
}

}  // namespace

Result<std::pair<std::filesystem::path, uint64_t>> LocateAttachmentHead(
    const AttachmentRecord& attachment, const EntryDataSources& sources) {
  const uint8_t location = attachment.location();
  if (location == kInBookFile) {
    if (sources.book_file.empty()) {
      return Status::NotFound(std::string(kDataFileDeletedMessage));
    }
    // Heads in the book file are relative to its attachment data, so the layout base is added;
    // store heads below are used as they are.
    return std::pair(sources.book_file, sources.layout.attachment_data + attachment.head_pos());
  }
  if (location == kInStore) {
    return std::pair(sources.stores[static_cast<size_t>(Store::kAttachment)],
                     uint64_t{attachment.head_pos()});
  }
  // Flags from kInAddedSource upward index sources.added; a flag past its end means that source
  // file is gone.
  const size_t added = location - kInAddedSource;
  if (added >= sources.added.size()) {
    return Status::NotFound(std::string(kDataFileDeletedMessage));
  }
  return std::pair(sources.added[added].file,
                   sources.added[added].layout.attachment_data + attachment.head_pos());
}

Result<EntryAttachments> PlanAttachmentCopies(const EntryRecord& record, size_t number,
                                              const EntryDataSources& sources,
                                              const ByteSource* book, const SaveReports& reports) {
  EntryAttachments planned;
  const PiecePlace place = record.piece(EntryPiece::kAttachments);
  if (place.length == 0) {
    return planned;
  }
  Result<std::string> table = ReadStoredPiece(record, EntryPiece::kAttachments, sources);
  if (!table.ok()) {
    reports.Damage("第" + std::to_string(number) + "附件索引出错,附件数：" +
                   std::to_string(place.length));
    // An unreadable table yields no copies but still records whether it lay outside the store.
    planned.from_file = place.location != kInStore;
    return planned;
  }
  const bool table_in_store = place.location == kInStore;
  planned.from_file = !table_in_store;
  for (uint32_t i = 0; i < place.length; ++i) {
    AttachmentCopy copy;
    copy.record = AttachmentRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(table->data()) + i * kAttachmentRecordSize,
                  kAttachmentRecordSize));
    if (copy.record.stored_length() >= kDamagedAttachmentLength) {
      planned.copies.clear();  // an impossible length ends the list
      return planned;
    }
    // A table in a file lends its own location to every record in it; only a store table carries
    // each record's own flag.
    const uint8_t location = table_in_store ? copy.record.location() : place.location;
    copy.length = kAttachmentHeadSize + uint64_t{copy.record.stored_length()};
    if (location == kInStore) {
      copy.head_at = copy.record.head_pos();
      planned.copies.push_back(copy);
      continue;
    }
    copy.from_file = true;
    planned.from_file = true;
    if (location == kInBookFile && book == nullptr) {
      return Status::NotFound(std::string(kDataFileDeletedMessage));
    }
    // A copy with the resolved flag lets LocateAttachmentHead place a record from a file table,
    // while the kept record stays as held.
    AttachmentRecord placed = copy.record;
    placed.set_location(location);
    Result<std::pair<std::filesystem::path, uint64_t>> head = LocateAttachmentHead(placed, sources);
    if (!head.ok()) {
      return head.status();
    }
    copy.file = head->first;
    copy.head_at = head->second;
    // An added source is opened for the check of this head.
    std::optional<FileRegion> added;
    const ByteSource* file = book;
    if (location != kInBookFile) {
      Result<FileRegion> opened = FileRegion::Open(copy.file);
      if (!opened.ok()) {
        return opened.status();
      }
      // The added source stays open only for this iteration's check.
      added.emplace(std::move(*opened));
      file = &*added;
    }
    if (!HeadIsSound(*file, copy.head_at, copy.record.stored_length())) {
      reports.Damage("第" + std::to_string(number) + "个目录" + " 第" + std::to_string(i + 1) +
                     "个附件数据出错，请手动复制一份mzs文件到其它盘，再点确定按钮保存");
      // A damaged head drops only this attachment; the rest of the table is still planned.
      continue;
    }
    planned.copies.push_back(copy);
  }
  return planned;
}

}  // namespace mz
