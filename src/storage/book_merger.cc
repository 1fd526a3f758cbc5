/*
 * Checks another book file and loads its header, entry table and catalogue for merging, refusing
 * any book that cannot be merged with its own message. MoveIntoStores then copies each entry's
 * data into the open book's stores. It takes the BookToMerge that OpenBookToMerge returned. It
 * reads the file, layout and lines from it and rewrites those lines in place.
 */
#include "storage/book_merger.h"

#include "base/version_text.h"
#include "storage/book_reader.h"
#include "storage/store_organiser.h"

namespace mz {
namespace {

// Books written before this version hold their records and links in older forms.
constexpr std::string_view kOldestMergedVersion = "7.3.1";

}  // namespace

Result<BookToMerge> OpenBookToMerge(const std::filesystem::path& file,
                                    const std::filesystem::path& scratch_folder) {
  Result<BookHeader> header = CheckBook(file, 0);
  if (!header.ok()) {
    // A NotABook status is passed on unchanged; any other check failure becomes Refused with the
    // format message, a line break and the checker's own message.
    if (header.status().IsNotABook()) {
      return header.status();
    }
    return Status::Refused(std::string(kMergeFormatMessage) + "\n" + header.status().message());
  }
  if (VersionBelow(header->writer_version(), kOldestMergedVersion)) {
    return Status::Refused(std::string(kMergeOldVersionMessage));
  }
  if (header->big_file_mode()) {
    return Status::Refused(std::string(kMergeBigFileMessage));
  }
  if (header->book_marker() == kUpgradeMarker) {
    return Status::Refused(std::string(kMergeFormatMessage));
  }
  LoadOptions options;
  options.working_folder = scratch_folder;
  Result<LoadedBook> loaded = LoadBook(file, options);
  if (!loaded.ok()) {
    return loaded.status();
  }
  // LoadBook opens an unknown mode byte as read-only, so such a book is refused here as well.
  if (loaded->mode != OpeningMode::kNormal) {
    return Status::Refused(std::string(kMergeModeMessage));
  }
  BookToMerge book;
  book.file = file;
  book.blocks = std::move(loaded->blocks);
  book.layout = loaded->layout;
  book.lines = std::move(loaded->lines);
  book.external_links = std::move(loaded->external_links);
  return book;
}

Status MoveIntoStores(BookToMerge& book, const EntryDataSources& stores,
                      const SaveReports& reports) {
  EntryDataSources sources = stores;
  // The organiser reads entry data from the merged book's file and layout rather than the open
  // book's.
  sources.book_file = book.file;
  sources.layout = book.layout;
  sources.open_book_file = nullptr;
  StoreOrganiser organiser(sources, reports);
  size_t number = 0;
  for (CatalogueLine& line : book.lines) {
    // Numbering starts at 1 and serves as both the progress step and the organiser's entry number.
    ++number;
    reports.Advance(number, book.lines.size());
    line.record.set_hidden_mark(HiddenMark{0});
    if (Status status = organiser.Organise(line.record, number); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

}  // namespace mz
