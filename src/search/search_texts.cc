/*
 * Supplies keyword search with the GBK text of each entry from a book's stored data.
 * IsContentCandidate decides which entries content search reads. StoredSearchTexts::ContentText
 * prefers the entry's plain-text copy and otherwise decodes rich text or unpacks a web page.
 * SummaryText reads the loaded summary index when there is one and the summary store otherwise.
 * Unreadable content gives no text, and an unreadable summary gives an empty one.
 */
#include "search/search_texts.h"

#include <system_error>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "documents/page_text.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// A zero position or a zero length both mean the entry has no stored content.
bool HasStoredContent(const EntryRecord& record) {
  return record.content_form() == ContentForm::kStored && record.content_pos() != 0 &&
         record.content_length() != 0;
}

}  // namespace

bool IsContentCandidate(const EntryRecord& record) {
  switch (record.document_kind()) {
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
    case DocumentKind::kWebArchive:
      return record.plain_text_length() > 0 && HasStoredContent(record);
    case DocumentKind::kRichText:
    case DocumentKind::kWebPageFolder:
      return HasStoredContent(record);
    default:
      return false;
  }
}

StoredSearchTexts::StoredSearchTexts(EntryDataSources sources, fs::path scratch,
                                     std::optional<std::vector<std::string>> summary_index)
    : sources_(std::move(sources)),
      scratch_(std::move(scratch)),
      summary_index_(std::move(summary_index)) {
}

std::optional<std::string> StoredSearchTexts::ContentText(const EntryRecord& record,
                                                          size_t worker) const {
  // A plain-text copy wins over decoding for every kind, and a failed read of it gives no text
  // rather than falling back to the document.
  if (record.plain_text_length() > 0) {
    Result<std::string> copy = ReadPlainTextCopy(record, sources_);
    return copy.ok() ? std::optional<std::string>(std::move(*copy)) : std::nullopt;
  }
  switch (record.document_kind()) {
    case DocumentKind::kRichText: {
      Result<rich::RichText> text = LoadRichText(record, sources_);
      if (!text.ok()) {
        return std::nullopt;
      }
      return PlainTextOfRichText(*text);
    }
    case DocumentKind::kWebPageFolder: {
      // Each worker unpacks into its own folder, so threads never share files. The folder is
      // emptied first because a failed unpack is not cleaned up until the next call for the same
      // worker.
      const fs::path folder = scratch_ / ("worker-" + std::to_string(worker));
      std::error_code ignored;
      fs::remove_all(folder, ignored);
      Result<fs::path> page = UnpackEntryPiece(record, EntryPiece::kContent, sources_, folder);
      if (!page.ok()) {
        return std::nullopt;
      }
      Result<std::string> bytes = ReadFile(*page);
      fs::remove_all(folder, ignored);
      if (!bytes.ok()) {
        return std::nullopt;
      }
      return gbk::FromUtf8Lossy(PageText(*bytes));
    }
    default:
      return std::nullopt;
  }
}

std::string StoredSearchTexts::SummaryText(size_t index, const EntryRecord& record) const {
  if (summary_index_) {
    return index < summary_index_->size() ? (*summary_index_)[index] : std::string();
  }
  if (record.summary_pos() == 0 || record.summary_length() == 0) {
    return std::string();
  }
  Result<std::string> summary = ReadEntryPiece(record, EntryPiece::kSummary, sources_);
  return summary.ok() ? std::move(*summary) : std::string();
}

}  // namespace mz
