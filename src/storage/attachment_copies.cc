#include "storage/attachment_copies.h"

#include <algorithm>
#include <span>
#include <string>

namespace mz {
namespace {

Status UpgradeAttachmentsUnsupported() {
  return Status::Error("暂不支持读取升级文件中的附件");
}

bool HeadIsSound(const ByteSource& book, uint64_t at, uint64_t length) {
  std::string head;
  if (!book.ReadAt(at, kAttachmentHeadSize, &head).ok()) {
    return false;
  }
  const uint64_t after_head = std::min(book.size(), at + kAttachmentHeadSize);
  return length <= book.size() - after_head && static_cast<uint8_t>(head[0]) == 255 &&
         head[1] == 0;
}

}  // namespace

Result<EntryAttachments> PlanAttachmentCopies(const EntryRecord& record, size_t number,
                                              const EntryDataSources& sources,
                                              const ByteSource* book, const SaveReports& reports) {
  EntryAttachments planned;
  const PiecePlace place = record.piece(EntryPiece::kAttachments);
  if (place.length == 0) {
    return planned;
  }
  if (place.location >= kInAddedSource) {
    return UpgradeAttachmentsUnsupported();
  }
  Result<std::string> table = ReadStoredPiece(record, EntryPiece::kAttachments, sources);
  if (!table.ok()) {
    reports.Damage("第" + std::to_string(number) + "附件索引出错,附件数：" +
                   std::to_string(place.length));
    planned.from_book = place.location == kInBookFile;
    return planned;
  }
  const bool table_in_book = place.location == kInBookFile;
  planned.from_book = table_in_book;
  for (uint32_t i = 0; i < place.length; ++i) {
    AttachmentCopy copy;
    copy.record = AttachmentRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(table->data()) + i * kAttachmentRecordSize,
                  kAttachmentRecordSize));
    if (copy.record.stored_length() >= kDamagedAttachmentLength) {
      planned.copies.clear();  // an impossible length ends the list
      return planned;
    }
    const uint8_t location = table_in_book ? kInBookFile : copy.record.location();
    if (location >= kInAddedSource) {
      return UpgradeAttachmentsUnsupported();
    }
    copy.length = kAttachmentHeadSize + uint64_t{copy.record.stored_length()};
    copy.from_book = location == kInBookFile;
    if (!copy.from_book) {
      copy.head_at = copy.record.head_pos();
      planned.copies.push_back(copy);
      continue;
    }
    planned.from_book = true;
    if (book == nullptr) {
      return Status::NotFound(std::string(kDataFileDeletedMessage));
    }
    copy.head_at = sources.layout.attachment_data + copy.record.head_pos();
    if (!HeadIsSound(*book, copy.head_at, copy.record.stored_length())) {
      reports.Damage("第" + std::to_string(number) + "个目录" + " 第" + std::to_string(i + 1) +
                     "个附件数据出错，请手动复制一份mzs文件到其它盘，再点确定按钮保存");
      continue;
    }
    planned.copies.push_back(copy);
  }
  return planned;
}

}  // namespace mz
