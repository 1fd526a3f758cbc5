/*
 * Writes the published entries as a plain text outline, one line per entry holding its caption
 * flattened to one line. The text is encoded and written to the target through a replacing file,
 * which is committed only when the write succeeds.
 */
#include "publish/catalogue_export.h"

#include "publish/export_names.h"
#include "publish/publish_target.h"
#include "publish/published_entries.h"

namespace mz {

Result<PublishReport> CatalogueExport::Publish(const PublishSource& source,
                                               const std::filesystem::path& target,
                                               const PublishOptions& options, Progress& progress) {
  const std::vector<PublishedEntry> entries = PublishedEntries(source, options);
  std::string text;
  for (const PublishedEntry& entry : entries) {
    // A depth 0 entry gets no TAB and a depth 2 entry gets two.
    text.append(entry.depth, '\t');
    text += OneLine(entry.caption);
    text += '\n';
  }
  Result<ReplacingFile> file = OpenTargetFile(target, options.replace);
  if (!file.ok()) {
    return file.status();
  }
  // Progress moves once, as the whole file is a single step, and it is finished whatever the
  // write's outcome.
  progress.Advance(0, 1);
  Status written = file->Write(TextFileBytes(text, encoding_));
  if (written.ok()) {
    written = file->Commit();
  }
  progress.Finish();
  if (!written.ok()) {
    return written;
  }
  PublishReport report;
  report.written.push_back(target);
  report.published_entries = entries.size();
  return report;
}

}  // namespace mz
