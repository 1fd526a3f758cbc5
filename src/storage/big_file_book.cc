/*
 * Switches a book into and out of big-file mode and compacts the data files of a big-file book.
 * Every operation checks the header, loads the book through Open into an OpenedBook and builds a
 * save request with RequestFor. Entering writes the index with its external-links file beside the
 * data files, and leaving writes an ordinary book and then deletes the data folder's files.
 * Compaction copies each entry's pieces and attachments into fresh data files with
 * DataFileCompactor and updates the loaded records in place. It then writes a new index and a
 * marker into the data folder and leaves the swap to FinishCompaction.
 */
#include "storage/big_file_book.h"

#include <fcntl.h>

#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/posix_file.h"
#include "storage/attachment_copies.h"
#include "storage/big_file_folder.h"
#include "storage/book_reader.h"
#include "storage/data_store.h"
#include "storage/store_organiser.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Compaction steps, for CompactionStep: 1..5 the data files, 6 the index, 7 the marker;
// FinishCompaction counts on from 21.
constexpr int kStepIndexPrepared = 6;
constexpr int kStepMarked = 7;

// A book loaded for one of the operations, with its records in reach of a writer.
struct OpenedBook {
  LoadedBook loaded;
  fs::path folder;  // the data folder
  EntryDataSources sources;
  std::string external_links;

  // The entries point into loaded.lines, so the OpenedBook must outlive any request built from
  // them, and its lines must not be resized meanwhile.
  std::vector<WriterEntry> Entries() {
    std::vector<WriterEntry> entries;
    entries.reserve(loaded.lines.size());
    for (CatalogueLine& line : loaded.lines) {
      entries.push_back({line.depth, &line.name, &line.record});
    }
    return entries;
  }
};

Result<OpenedBook> Open(const fs::path& book, const BigFileJob& job) {
  if (Status prepared = OpenBigFileFolder(book); !prepared.ok()) {
    return prepared;
  }
  Result<BookHeader> header = CheckBook(book, 0);
  if (!header.ok()) {
    return header.status();
  }
  LoadOptions options;
  options.working_folder = job.working->path();
  options.big_file_mode = header->big_file_mode();
  Result<LoadedBook> loaded = LoadBook(book, options);
  if (!loaded.ok()) {
    return loaded.status();
  }
  OpenedBook opened{std::move(*loaded), BigFileFolder(book), {}, {}};
  opened.sources.book_file = book;
  opened.sources.layout = opened.loaded.layout;
  const DataFilePaths files = BigFileDataFiles(opened.folder);
  for (size_t i = 0; i < files.size(); ++i) {
    opened.sources.stores[i] = files[i];
  }
  // In big-file mode the links come from their own file in the data folder, and a missing file
  // means none; otherwise the loaded book's links are kept.
  opened.external_links = opened.loaded.external_links;
  if (header->big_file_mode()) {
    Result<std::optional<std::string>> links =
        ReadFileIfExists(opened.folder / kBigFileExternalLinksName);
    if (!links.ok()) {
      return links.status();
    }
    opened.external_links = links->value_or("");
  }
  return opened;
}

WriteRequest RequestFor(OpenedBook& book, const fs::path& target, const BigFileJob& job) {
  WriteRequest request;
  request.target = target;
  request.mode = WriterMode::kSave;
  request.opening_mode = OpeningMode::kNormal;
  request.blocks = book.loaded.blocks;
  request.external_links = book.external_links;
  request.entries = book.Entries();
  request.sources = book.sources;
  request.working = job.working;
  request.records_save = false;
  request.configuration_file = book.loaded.configuration_file;
  request.web_template_page = book.loaded.web_template_page;
  request.reports = job.reports;
  request.random = job.random;
  request.now = job.now;
  return request;
}

// Flushes a file written through a store writer (which leaves flushing to its caller).
Status SyncFile(const fs::path& file) {
  Result<PosixFile> opened = PosixFile::Open(file, O_RDONLY);
  if (!opened.ok()) {
    return opened.status();
  }
  return opened->Sync();
}

uint64_t SizeOf(const fs::path& file) {
  std::error_code error;
  const uint64_t size = fs::file_size(file, error);
  // A file that cannot be sized counts as 0 bytes in the before and after totals.
  return error ? 0 : size;
}

// Copies what the index refers to into fresh data files, entry by entry in catalogue
// order, and points the records there.
class DataFileCompactor {
 public:
  DataFileCompactor(const EntryDataSources& old, const SaveReports& reports)
      : old_(old), reports_(reports) {}

  // Each compacted target is deleted first, so the writer starts from an empty file, and each old
  // store is opened alongside as the source of copies.
  Status Open() {
    for (size_t i = 0; i < kAllStores.size(); ++i) {
      const fs::path target = CompactedName(old_.stores[i]);
      std::error_code error;
      fs::remove(target, error);
      Result<StoreItemWriter> writer = StoreItemWriter::Open(target);
      if (!writer.ok()) {
        return writer.status();
      }
      writers_[i].emplace(std::move(*writer));
      Result<FileRegion> region = FileRegion::Open(old_.stores[i]);
      if (!region.ok()) {
        return region.status();
      }
      regions_[i].emplace(std::move(*region));
    }
    return Status::Ok();
  }

  Status Compact(EntryRecord& record, size_t number) {
    for (EntryPiece piece :
         {EntryPiece::kContent, EntryPiece::kLink, EntryPiece::kMusic, EntryPiece::kSummary}) {
      if (!record.has_piece(piece)) {
        continue;
      }
      // LocateEntryPiece finds the piece in the old sources; its stored extent is copied byte for
      // byte into the matching new store.
      Result<ItemLocation> item = LocateEntryPiece(record, piece, old_);
      if (!item.ok()) {
        return item.status();
      }
      const size_t store = static_cast<size_t>(StoreOf(piece));
      const Extent stored = item->stored();
      Result<uint64_t> at =
          AppendToStore(*writers_[store], {}, *regions_[store], stored.offset, stored.length);
      if (!at.ok()) {
        return at.status();
      }
      PiecePlace place = record.piece(piece);
      // A piece position is kept as the new offset plus one, unlike the attachment table below,
      // which takes the offset as it is.
      place.pos = static_cast<int64_t>(*at + 1);
      place.location = kInStore;
      record.set_piece(piece, place);
    }
    return CompactAttachments(record, number);
  }

 private:
  Status CompactAttachments(EntryRecord& record, size_t number) {
    // No book file is passed, so an attachment lying in the book file ends compaction with
    // NotFound.
    Result<EntryAttachments> planned =
        PlanAttachmentCopies(record, number, old_, nullptr, reports_);
    if (!planned.ok()) {
      return planned.status();
    }
    if (planned->copies.empty()) {
      // A damaged or empty plan leaves the entry with no attachments.
      record.set_attachment_count(0);
      return Status::Ok();
    }
    const size_t store = static_cast<size_t>(Store::kAttachment);
    StoreItemWriter& writer = *writers_[store];
    std::string table;
    for (AttachmentCopy& copy : planned->copies) {
      Result<uint64_t> at = AppendAttachment(writer, *regions_[store], copy);
      if (!at.ok()) {
        return at.status();
      }
      copy.record.set_head_pos(static_cast<uint32_t>(*at));
      copy.record.set_location(kInStore);
      table += AsChars(copy.record.bytes());
    }
    // The table follows its attachments in the same store, written from the string with an empty
    // source.
    Result<uint64_t> at = AppendToStore(writer, table, StringSource(""), 0, 0);
    if (!at.ok()) {
      return at.status();
    }
    record.set_piece(EntryPiece::kAttachments,
                     PiecePlace{static_cast<int64_t>(*at),
                                static_cast<uint32_t>(planned->copies.size()), kInStore});
    return Status::Ok();
  }

  const EntryDataSources& old_;
  const SaveReports& reports_;
  std::array<std::optional<StoreItemWriter>, kAllStores.size()> writers_;
  std::array<std::optional<FileRegion>, kAllStores.size()> regions_;
};

}  // namespace

// Without external links, any old links file is removed and a failed removal is ignored. Otherwise
// the links are written first, so a failure there leaves the index unwritten.
Result<WrittenBook> WriteBigFileIndex(WriteRequest& request, const fs::path& folder) {
  request.big_file_index = true;
  const fs::path links = folder / kBigFileExternalLinksName;
  if (request.external_links.empty()) {
    std::error_code error;
    fs::remove(links, error);
  } else if (Status written = WriteFileAtomically(links, request.external_links);
             !written.ok()) {
    return written;
  }
  return WriteBook(request);
}

Status EnterBigFileMode(const fs::path& book, const BigFileJob& job) {
  Result<BookHeader> header = CheckBook(book, 0);
  if (!header.ok()) {
    return header.status();
  }
  if (header->big_file_mode()) {
    return Status::Refused(std::string(kAlreadyBigFileMessage));
  }
  if (DecodeOpeningMode(*header) != OpeningMode::kNormal) {
    return Status::Refused(std::string(kBigFileNeedsNormalModeMessage));
  }
  Result<OpenedBook> opened = Open(book, job);
  if (!opened.ok()) {
    return opened.status();
  }
  if (Status prepared = PrepareBigFileFolder(opened->folder, true); !prepared.ok()) {
    return prepared;
  }
  WriteRequest request = RequestFor(*opened, book, job);
  // The book is rewritten in place as a big-file index.
  Result<WrittenBook> written = WriteBigFileIndex(request, opened->folder);
  return written.status();
}

Status LeaveBigFileMode(const fs::path& book, const BigFileJob& job) {
  Result<BookHeader> header = CheckBook(book, 0);
  if (!header.ok()) {
    return header.status();
  }
  if (!header->big_file_mode()) {
    return Status::Refused(std::string(kNotBigFileMessage));
  }
  Result<OpenedBook> opened = Open(book, job);
  if (!opened.ok()) {
    return opened.status();
  }
  WriteRequest request = RequestFor(*opened, book, job);
  // The ordinary book is written over the index from the same loaded records, so nothing is
  // deleted unless this succeeds.
  Result<WrittenBook> written = WriteBook(request);
  if (!written.ok()) {
    return written.status();
  }
  // The ordinary book is in place; the data files are no longer referred to.
  std::error_code error;
  for (const fs::path& file : BigFileDataFiles(opened->folder)) {
    fs::remove(file, error);
  }
  fs::remove(opened->folder / kBigFileExternalLinksName, error);
  // The file in the data folder named like the book is removed too.
  fs::remove(opened->folder / book.filename(), error);
  fs::remove(opened->folder, error);  // only when nothing else is in it
  return Status::Ok();
}

Result<uint64_t> CompactBigFileBook(const fs::path& book, const BigFileJob& job) {
  Result<BookHeader> header = CheckBook(book, 0);
  if (!header.ok()) {
    return header.status();
  }
  // Compaction also refuses a book with no entries, with the same message as a book not in
  // big-file mode.
  if (!header->big_file_mode() || DecodeOpeningMode(*header) != OpeningMode::kNormal ||
      header->entry_count() == 0) {
    return Status::Refused(std::string(kNotBigFileMessage));
  }
  Result<OpenedBook> opened = Open(book, job);
  if (!opened.ok()) {
    return opened.status();
  }
  uint64_t before = 0;
  for (const fs::path& file : opened->sources.stores) {
    before += SizeOf(file);
  }
  {
    // The compactor lives only in this block, so its writers and regions are gone before the
    // compacted files are synced and sized.
    DataFileCompactor compactor(opened->sources, job.reports);
    if (Status status = compactor.Open(); !status.ok()) {
      return status;
    }
    size_t number = 0;
    for (CatalogueLine& line : opened->loaded.lines) {
      if (Status status = compactor.Compact(line.record, ++number); !status.ok()) {
        return status;
      }
    }
  }
  int step = 0;
  uint64_t after = 0;
  // The loaded records now point into the compacted files, so the index is written with those
  // files as its sources.
  EntryDataSources compacted = opened->sources;
  for (fs::path& file : compacted.stores) {
    file = CompactedName(file);
    if (Status synced = SyncFile(file); !synced.ok()) {
      return synced;
    }
    after += SizeOf(file);
    // Each synced data file reports the next step, counting from 1.
    CompactionStep(++step);
  }
  opened->sources = compacted;
  // The new index goes into the data folder under kCompactedIndexName; the book file itself is not
  // written here.
  WriteRequest request = RequestFor(*opened, opened->folder / kCompactedIndexName, job);
  if (Result<WrittenBook> written = WriteBigFileIndex(request, opened->folder); !written.ok()) {
    return written.status();
  }
  CompactionStep(kStepIndexPrepared);
  // The empty marker is written only after every compacted file is synced and the index is
  // written, and FinishCompaction is called after it.
  if (Status marked = WriteFileAtomically(opened->folder / kCompactionMarkerName, "");
      !marked.ok()) {
    return marked;
  }
  CompactionStep(kStepMarked);
  if (Status finished = FinishCompaction(book); !finished.ok()) {
    return finished;
  }
  // The saving is never negative: data files that grew give 0.
  return before > after ? before - after : 0;
}

}  // namespace mz
