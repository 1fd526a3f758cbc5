/*
 * Writes an entry's stored content to disk. The record is checked first for stored content. A web
 * page with its folder is then unpacked beside the target, and rich text meant for page conversion
 * is refused. Every other case streams the content piece into a file sink. Both the unpack and the
 * stream read through the caller's EntryDataSources.
 */
#include "documents/extract_document.h"

#include <system_error>

#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Only the stored form with a positive pos and length counts; anything else gives the "no file"
// result rather than an error.
bool HasStoredDocument(const EntryRecord& record) {
  return record.content_form() == ContentForm::kStored && record.content_pos() > 0 &&
         record.content_length() > 0;
}

Status WriteDocument(const EntryRecord& record, const EntryDataSources& sources,
                     const fs::path& target) {
  Result<FileSink> sink = FileSink::Create(target);
  if (!sink.ok()) {
    return sink.status();
  }
  if (Status status = DecodeEntryPiece(record, EntryPiece::kContent, sources, *sink);
      !status.ok()) {
    return status;
  }
  // Close's status is returned, so a failed final flush also counts as a failed write and the
  // target gets removed.
  return sink->Close();
}

}  // namespace

Result<std::optional<fs::path>> ExtractEntryDocument(const EntryRecord& record,
                                                     const EntryDataSources& sources,
                                                     const fs::path& target,
                                                     RichTextOutput rich_text) {
  if (!HasStoredDocument(record)) {
    return std::optional<fs::path>();
  }
  const DocumentKind kind = record.document_kind();
  if (kind == DocumentKind::kWebPageFolder) {
    // A bare file name has no parent path, so the pack then goes into the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Result<fs::path> main_file = UnpackEntryPiece(record, EntryPiece::kContent, sources, folder);
    if (!main_file.ok()) {
      return main_file.status();
    }
    // An unpack that succeeds but names no main page is reported as damaged data, not as "no
    // file".
    if (main_file->empty()) {
      return Status::Damaged("网页数据中没有主页面文件");
    }
    return std::optional<fs::path>(*main_file);
  }
  if (kind == DocumentKind::kRichText && rich_text != RichTextOutput::kAsStored) {
    return Status::Refused("暂不支持将文本文档转换为网页");
  }
  // The name head of PDF, CHM and program documents lies before the data that
  // DecodeEntryPiece reads, so the file written is the document alone.
  if (Status status = WriteDocument(record, sources, target); !status.ok()) {
    std::error_code ignored;
    fs::remove(target, ignored);
    return status;
  }
  return std::optional<fs::path>(target);
}

}  // namespace mz
