/*
 * Reads and writes attachment tables and attachment files, and plans imports. LoadAttachmentTable
 * reads the table piece as fixed-size records and drops the whole table if any record is unsound.
 * ExtractAttachment finds an attachment's head, checks it and its bounds, then streams the decoded
 * body into the target. StoreAttachmentFile appends a head with a zero length, streams the encoded
 * file, patches the length and commits. WriteAttachmentTable appends the concatenated record bytes
 * and points the entry at them. AttachmentLimitsFor and PlanAttachmentImport decide which chosen
 * files an import stores.
 */
#include "documents/attachments.h"

#include <array>
#include <cmath>
#include <system_error>

#include "base/ascii.h"
#include "base/coding.h"
#include "base/gbk.h"
#include "base/safe_path.h"
#include "storage/attachment_copies.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"
#include "storage/data_store.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr size_t kHeadLengthField = 8;

Status Refuse(std::string_view gbk_name, std::string_view reason) {
  return Status::Refused("附件名不安全: " + gbk::ToUtf8Lossy(gbk_name) + "（" +
                         std::string(reason) + "）");
}

// Names that stand for devices on the systems books come from, with or without an
// extension: written out there, they would reach a device instead of a file.
bool IsDeviceName(std::string_view name) {
  // The stem runs to the first dot, so "con.txt" and "CON.tar.gz" both give "con".
  const std::string stem = AsciiLower(name.substr(0, name.find('.')));
  static constexpr std::array<std::string_view, 4> kPlain = {"con", "prn", "aux", "nul"};
  for (std::string_view device : kPlain) {
    if (stem == device) {
      return true;
    }
  }
  // This matches "com1".."com9" and "lpt1".."lpt9". "com0" fails the digit test and "com10" fails
  // the length test.
  return stem.size() == 4 && (stem.starts_with("com") || stem.starts_with("lpt")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

AttachmentLimits MakeLimits(uint64_t largest_mib, uint32_t count, uint64_t total_mib) {
  // MakeLimits(6, 30, 7) gives largest_file 6291456 and total 7340032 bytes.
  return AttachmentLimits{largest_mib * kMiB, count, total_mib * kMiB,
                          "每个目录最多只能有" + std::to_string(count) + "个附件或总共小于" +
                              std::to_string(total_mib) + "M的附件!"};
}

}  // namespace

Result<AttachmentTable> LoadAttachmentTable(const EntryRecord& record,
                                            const EntryDataSources& sources) {
  AttachmentTable table;
  const PiecePlace place = record.piece(EntryPiece::kAttachments);
  // The piece's length is a record count; zero means no table, and nothing is read.
  if (place.length == 0) {
    return table;
  }
  Result<std::string> bytes = ReadStoredPiece(record, EntryPiece::kAttachments, sources);
  if (!bytes.ok()) {
    // Only NotFound is passed up. Any other read failure yields an empty, damaged table.
    if (bytes.status().IsNotFound()) {
      return bytes.status();
    }
    table.damaged = true;
    return table;
  }
  // Record i starts i * kAttachmentRecordSize bytes into the piece.
  for (uint32_t i = 0; i < place.length; ++i) {
    AttachmentRecord attachment = AttachmentRecord::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()) + i * kAttachmentRecordSize,
                  kAttachmentRecordSize));
    if (!attachment.IsSound()) {
      table.records.clear();
      table.damaged = true;
      return table;
    }
    // The table's location overrides the record's own byte, so the file is read from the source
    // that holds the table.
    if (place.location != kInStore) {
      attachment.set_location(place.location);
    }
    table.records.push_back(attachment);
  }
  return table;
}

Status ExtractAttachment(const AttachmentRecord& attachment, const EntryDataSources& sources,
                         const fs::path& target) {
  Result<std::pair<fs::path, uint64_t>> place = LocateAttachmentHead(attachment, sources);
  if (!place.ok()) {
    return place.status();
  }
  Result<FileRegion> file = FileRegion::Open(place->first);
  if (!file.ok()) {
    return file.status();
  }
  const uint64_t at = place->second;
  const uint64_t length = attachment.stored_length();
  std::string head;
  // at > size is tested first, so size - at cannot wrap. The head and the stored length must both
  // fit in the file before anything is read.
  if (at > file->size() || file->size() - at < kAttachmentHeadSize + length ||
      !file->ReadAt(at, kAttachmentHeadSize, &head).ok() || !IsAttachmentHead(head)) {
    return Status::Damaged(std::string(kAttachmentDamagedMessage));
  }
  Result<FileSink> sink = FileSink::Create(target);
  if (!sink.ok()) {
    return Status::IoError(std::string(kAttachmentTargetBusyMessage));
  }
  // Only `length` bytes after the head are decoded, so a corrupt body cannot read past its own
  // region.
  Status status = DecodeChunked(SubSource(*file, at + kAttachmentHeadSize, length), *sink);
  if (status.ok()) {
    status = sink->Close();
  }
  if (!status.ok()) {
    std::error_code ignored;
    fs::remove(target, ignored);
    // Failures other than Damaged are reported as the damaged-attachment message.
    return status.IsDamaged() ? status : Status::Damaged(std::string(kAttachmentDamagedMessage));
  }
  return Status::Ok();
}

Result<fs::path> AttachmentTarget(const fs::path& folder, std::string_view gbk_name) {
  Result<fs::path> joined = SafeJoin(folder, gbk_name);
  if (!joined.ok()) {
    // A SafeJoin failure keeps its message but is returned as Refused.
    return Status::Refused(joined.status().message());
  }
  if (gbk_name.find('/') != std::string_view::npos ||
      gbk_name.find('\\') != std::string_view::npos) {
    return Refuse(gbk_name, "含有文件夹");
  }
  if (IsDeviceName(gbk_name)) {
    return Refuse(gbk_name, "设备名");
  }
  return joined;
}

std::string AttachmentKind(std::string_view gbk_name) {
  const size_t dot = gbk_name.rfind('.');
  // "readme" and "notes." both give "文件".
  if (dot == std::string_view::npos || dot + 1 == gbk_name.size()) {
    return "文件";
  }
  return gbk::ToUtf8Lossy(gbk::ToLower(gbk_name.substr(dot + 1)));
}

uint32_t AttachmentSizeKib(uint64_t bytes) {
  // 1024 bytes gives 1.5, which rounds to 2; 1536 gives 2.0, which stays 2; 0 gives 0.5, which
  // llround rounds away from zero to 1.
  return static_cast<uint32_t>(std::llround(static_cast<double>(bytes) / 1024.0 + 0.5));
}

Result<StoredAttachment> StoreAttachmentFile(const fs::path& file, std::string_view gbk_name,
                                             const fs::path& store, RandomSource& random) {
  Result<FileRegion> source = FileRegion::Open(file);
  if (!source.ok()) {
    return source.status();
  }
  Result<StoreItemWriter> opened = StoreItemWriter::Open(store);
  if (!opened.ok()) {
    return opened.status();
  }
  StoreItemWriter& item = *opened;
  const uint64_t at = item.offset();
  // The head position is stored in 32 bits, so an item starting beyond UINT32_MAX is refused.
  if (at > UINT32_MAX) {
    return StoreTooLarge();
  }
  // The length is written as 0 here, because the encoded size is known only after streaming; it is
  // patched below.
  if (Status status = item.Write(EncodeAttachmentHead(static_cast<uint32_t>(at), 0));
      !status.ok()) {
    return status;
  }
  if (Status status =
          EncodeChunked(*source, CompressionForFileName(file.filename().string()), random, item);
      !status.ok()) {
    return status;
  }
  // The stored length counts the encoded body only, not the head.
  const uint64_t stored_length = item.position() - kAttachmentHeadSize;
  std::string length_field(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(length_field.data()),
                static_cast<uint32_t>(stored_length));
  // The four-byte length field sits kHeadLengthField (8) bytes into the head, which starts the
  // item.
  if (Status status = item.Patch(kHeadLengthField, length_field); !status.ok()) {
    return status;
  }
  if (Status status = item.Commit(); !status.ok()) {
    return status;
  }
  StoredAttachment stored;
  stored.record.set_head_pos(static_cast<uint32_t>(at));
  stored.record.set_stored_length(static_cast<uint32_t>(stored_length));
  // The KiB size comes from the source file, not from the encoded body.
  stored.record.set_size_kib(AttachmentSizeKib(source->size()));
  stored.record.set_location(kInStore);
  if (std::optional<std::string> notice = stored.record.SetFileName(gbk_name)) {
    stored.notice = gbk::ToUtf8Lossy(*notice);
  }
  return stored;
}

Status WriteAttachmentTable(std::span<const AttachmentRecord> records, const fs::path& store,
                            EntryRecord* entry) {
  // An empty list writes nothing to the store; the piece is reset to count 0.
  if (records.empty()) {
    entry->set_piece(EntryPiece::kAttachments, PiecePlace{0, 0, kInStore});
    return Status::Ok();
  }
  std::string table;
  for (const AttachmentRecord& record : records) {
    table += AsChars(record.bytes());
  }
  // The old table stays in the store; only the entry's piece points at the new one.
  Result<uint64_t> at = DataStore(store).AppendRaw(table);
  if (!at.ok()) {
    return at.status();
  }
  entry->set_piece(
      EntryPiece::kAttachments,
      PiecePlace{static_cast<int64_t>(*at), static_cast<uint32_t>(records.size()), kInStore});
  return Status::Ok();
}

const AttachmentLimits& AttachmentLimitsFor(bool big_file_mode) {
  // Function-local statics, built once on first use, so the returned reference stays valid.
  static const AttachmentLimits kOrdinary = MakeLimits(6, 30, 7);
  static const AttachmentLimits kBigFile = MakeLimits(50, 100, 300);
  return big_file_mode ? kBigFile : kOrdinary;
}

ImportPlan PlanAttachmentImport(const AttachmentLimits& limits, uint32_t existing_count,
                                uint64_t existing_total, std::span<const uint64_t> sizes) {
  ImportPlan plan;
  uint64_t count = existing_count;
  uint64_t total = existing_total;
  for (uint64_t size : sizes) {
    // Each file's size is added before it is judged, so empty and too-large files still raise the
    // total.
    total += size;
    // Both conditions must hold. With ordinary limits, 31 existing attachments totalling 6 MiB and
    // a 2 MiB file make 8 MiB ≥ 7 MiB and 31 > 30, so the import stops; with 30 existing it would
    // go on.
    if (total >= limits.total && count > limits.count) {
      plan.stopped_at_limit = true;
      break;
    }
    if (size == 0) {
      plan.steps.push_back(ImportStep::kSkipEmpty);
    } else if (size >= limits.largest_file) {
      plan.steps.push_back(ImportStep::kSkipTooLarge);
      ++plan.too_large;
    } else {
      plan.steps.push_back(ImportStep::kStore);
      ++count;
    }
  }
  return plan;
}

std::string TooLargeAttachmentsMessage(size_t count, const AttachmentLimits& limits) {
  // largest_file / kMiB gives 6 or 50 for the two limit sets.
  return "有" + std::to_string(count) + "个是大于" + std::to_string(limits.largest_file / kMiB) +
         "M的文件不能导入!";
}

}  // namespace mz
