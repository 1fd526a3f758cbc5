/*
 * Writes and removes the plain-text copy kept behind a document in its content item.
 * AttachPlainTextCopy copies the stored document block into a new item in the content store,
 * follows it with a zero word and the compressed text, commits, and only then updates the record,
 * so a failure before that leaves *record unchanged. DropPlainTextCopy only shortens the record's
 * lengths; HasClearableCopy picks the entries it applies to.
 */
#include "search/plain_text_copy.h"

#include <fcntl.h>

#include "base/posix_file.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"

namespace mz {
namespace {

// Gives the length explicitly, since a string_view built from the literal alone would stop at the
// first zero byte.
constexpr std::string_view kZeroWord("\0\0\0\0", 4);

// Both compression states count as a document stored without compression.
bool DocumentStoredPlain(const EntryRecord& record) {
  const CompressionState state = record.compression_state();
  return state == CompressionState::kNoneCompressed || state == CompressionState::kMusicCompressed;
}

}  // namespace

Status AttachPlainTextCopy(EntryRecord* record, const EntryDataSources& sources,
                           const std::filesystem::path& content_store, std::string_view gbk_text,
                           RandomSource& random) {
  if (DocumentStoredPlain(*record)) {
    return Status::Refused("旧格式的文档没有压缩，不能生成搜索索引");
  }
  if (record->content_location() > 1) {
    // Served from a big-file data file together with its link data and music: moving
    // the content alone would send those to the store as well.
    return Status::Refused("大文件数据模式的文档不能生成搜索索引");
  }
  Result<ItemLocation> item = LocateEntryPiece(*record, EntryPiece::kContent, sources);
  if (!item.ok()) {
    return item.status();
  }
  Result<PosixFile> in = PosixFile::Open(item->file, O_RDONLY);
  if (!in.ok()) {
    return in.status();
  }
  Result<StoreItemWriter> opened = StoreItemWriter::Open(content_store);
  if (!opened.ok()) {
    return opened.status();
  }
  StoreItemWriter& store = *opened;
  if (Status status = store.Write(kZeroWord); !status.ok()) {
    return status;
  }
  if (Status status = store.WriteFromFile(*in, item->data_offset, item->length); !status.ok()) {
    return status;
  }
  if (Status status = store.Write(kZeroWord); !status.ok()) {
    return status;
  }
  const std::string copy = EncodeBlock(gbk_text, Compression::kDefault, random);
  if (Status status = store.Write(copy); !status.ok()) {
    return status;
  }
  // Covers everything after the first word. For example, a 1000-byte document block and a 300-byte
  // text block give 4+1000+4+300 = 1308 written, so the content length is 1304.
  const uint64_t content_length = store.position() - kZeroWord.size();
  if (Status status = store.Commit(); !status.ok()) {
    return status;
  }
  record->set_content_pos(static_cast<uint32_t>(store.offset() + 1));
  record->set_content_length(static_cast<uint32_t>(content_length));
  record->set_content_location(1);
  record->set_plain_text_length(static_cast<uint32_t>(copy.size()));
  return Status::Ok();
}

bool HasClearableCopy(const EntryRecord& record) {
  switch (record.document_kind()) {
    case DocumentKind::kWebPageFolder:
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
      // More than 4 bytes means the item holds more than the zero word.
      return record.plain_text_length() > 0 && record.content_length() > 4;
    default:
      return false;
  }
}

void DropPlainTextCopy(EntryRecord* record) {
  // Removes the text block and its zero word, clamped at zero. Continuing the example: 1304 - (300
  // + 4) = 1000, the document block.
  const uint64_t stripped = uint64_t{record->plain_text_length()} + kZeroWord.size();
  record->set_content_length(static_cast<uint32_t>(
      record->content_length() > stripped ? record->content_length() - stripped : 0));
  record->set_plain_text_length(0);
}

}  // namespace mz
