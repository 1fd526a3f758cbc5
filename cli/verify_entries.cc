/*
 * Checks whether the stored data of entries still decodes. CheckEntryData goes through the pieces
 * of one entry that are present, decoding each one (or unpacking a web page's pack into a scratch
 * folder) and collecting one message per failure. CheckEntries runs it for every line through
 * RunInOrder: the checks run on worker threads, each entry with its own scratch subfolder, while
 * the results are handed to `report` in index order and added up.
 */
#include "verify_entries.h"

#include <string_view>
#include <system_error>

#include "base/ordered_work.h"
#include "book_reading.h"
#include "storage/folder_pack.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Whether the piece decodes.
Status CheckPiece(const EntryRecord& record, EntryPiece piece, const EntryDataSources& sources,
                       const fs::path& scratch) {
  // Only a web page folder's packed content, or its link data when the content is stored, must be
  // unpacked to be checked; uncompressed and music-compressed pieces, like all the other pieces,
  // are simply decoded.
  const bool pack =
      record.document_kind() == DocumentKind::kWebPageFolder &&
      (piece == EntryPiece::kContent ||
       (piece == EntryPiece::kLink && record.content_form() == ContentForm::kStored)) &&
      record.compression_state() != CompressionState::kNoneCompressed &&
      record.compression_state() != CompressionState::kMusicCompressed;
  if (pack) {
    Result<fs::path> main_file = UnpackEntryPiece(record, piece, sources, scratch);
    std::error_code ignored;
    // The unpacked files serve only as proof; the scratch folder is removed whatever the outcome,
    // and a failure to remove it is ignored.
    fs::remove_all(scratch, ignored);
    return main_file.ok() ? Status::Ok() : main_file.status();
  }
  // The decoded bytes are discarded; only the returned status matters.
  DiscardSink sink;
  return DecodeEntryPiece(record, piece, sources, sink);
}

}  // namespace

std::vector<std::string> CheckEntryData(const EntryRecord& record,
                                        const EntryDataSources& sources,
                                        const fs::path& scratch) {
  struct Check {
    EntryPiece piece;
    bool present;
    std::string_view name;
  } checks[] = {
      {EntryPiece::kContent, record.content_pos() > 0 && record.content_length() > 0, "文档"},
      {EntryPiece::kLink, record.link_pos() > 0 && record.link_length() > 0, "链接数据"},
      {EntryPiece::kMusic, record.music_pos() > 0 && record.music_length() > 0, "音乐"},
      {EntryPiece::kSummary, record.summary_pos() > 0 && record.summary_length() > 0, "摘要"},
  };
  std::vector<std::string> problems;
  for (const Check& check : checks) {
    if (!check.present) {
      continue;
    }
    const Status status = CheckPiece(record, check.piece, sources, scratch);
    if (!status.ok()) {
      problems.push_back(EntryProblemText(check.name, status));
    }
  }
  // The plain-text copy is checked apart from the table of pieces, so its message always comes
  // last.
  if (record.plain_text_length() > 0 && !ReadPlainTextCopy(record, sources).ok()) {
    problems.push_back("纯文本副本已损坏");
  }
  return problems;
}

size_t CheckEntries(const std::vector<CatalogueLine>& lines, const EntryDataSources& sources,
                    const fs::path& scratch, size_t threads,
                    const std::function<void(size_t, const std::vector<std::string>&)>& report) {
  // One slot per entry, so each worker writes only its own slot and nothing shared needs locking.
  std::vector<std::vector<std::string>> problems(lines.size());
  size_t damaged = 0;
  RunInOrder(
      lines.size(), threads,
      [&](size_t i) {
        // Each entry unpacks into its own numbered subfolder (entry 3 into scratch/3), so parallel
        // unpacks never touch the same files.
        problems[i] = CheckEntryData(lines[i].record, sources, scratch / std::to_string(i));
      },
      [&](size_t i) {
        // Each message stands for one damaged piece, so the count is the sum of the message
        // counts.
        damaged += problems[i].size();
        report(i, problems[i]);
        problems[i] = {};  // what was reported is not kept
        return true;
      });
  return damaged;
}

}  // namespace mz::cli
