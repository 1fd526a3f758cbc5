/*
 * Writes the published rich-text entries into one replacing target file, one block per entry in
 * catalogue order; each block is built as UTF-8, encoded with the exporter's encoding as it is
 * written, and the file is committed after the last block.
 */
#include "publish/text_export.h"

#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "publish/export_names.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"

namespace mz {
namespace {

bool HasStoredRichText(const EntryRecord& record) {
  // Needs a stored document with a nonzero position and length; entries stored otherwise, or with
  // a zero position or length, are skipped.
  return record.document_kind() == DocumentKind::kRichText &&
         record.content_form() == ContentForm::kStored && record.content_pos() != 0 &&
         record.content_length() != 0;
}

// The entry's block of the file, in UTF-8 with LF line ends.
Result<std::string> EntryBlock(const PublishedEntry& entry, const EntryDataSources& sources) {
  std::string block(CutToCharacters(OneLine(entry.caption), kTextExportCaptionCharacters));
  block += '\n';
  if (entry.guarded) {
    return block + std::string(kGuardedEntryText) + "\n";
  }
  Result<rich::RichText> text = LoadRichText(*entry.record, sources);
  if (!text.ok()) {
    return text.status();
  }
  block += PlainTextOfRichTextUtf8(*text);
  // Ensures the next entry's caption starts on its own line.
  if (block.back() != '\n') {
    block += '\n';
  }
  return block;
}

}  // namespace

Result<PublishReport> TextExport::Publish(const PublishSource& source,
                                          const std::filesystem::path& target,
                                          const PublishOptions& options, Progress& progress) {
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  Result<ReplacingFile> file = OpenTargetFile(target, options.replace);
  if (!file.ok()) {
    return file.status();
  }
  PublishReport report;
  for (size_t i = 0; i < entries.size(); ++i) {
    const PublishedEntry& entry = entries[i];
    if (!HasStoredRichText(*entry.record)) {
      continue;
    }
    progress.Report(ProgressText(entry));
    // Progress counts all published entries, skipped ones included, so it can jump ahead.
    progress.Advance(i, entries.size());
    Result<std::string> block = EntryBlock(entry, source.sources);
    if (!block.ok()) {
      progress.Finish();
      // The error is prefixed with the entry's progress text so that it names the failing entry;
      // returning here skips Commit.
      return block.status().WithMessage(ProgressText(entry) + "：" + block.status().message());
    }
    if (Status written = file->Write(TextFileBytes(*block, encoding_)); !written.ok()) {
      progress.Finish();
      return written;
    }
    // Guarded entries are written but reported apart from the published count.
    if (entry.guarded) {
      NoteGuarded(entry, report);
    } else {
      ++report.published_entries;
    }
  }
  Status committed = file->Commit();
  progress.Finish();
  if (!committed.ok()) {
    return committed;
  }
  report.written.push_back(target);
  return report;
}

}  // namespace mz
