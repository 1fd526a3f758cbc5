// The book writer: writes a whole open book as a new book file.
//
// Entry data that was never edited lives in the old book file (location flag 0),
// edited data in the data stores (flag 1). The writer copies every piece into the new
// file section by section from wherever it lies, giving each record the running
// positions of the new file, and ends with the checksums. Pieces are copied as stored
// bytes, never decoded and encoded again, by the kernel (copy_file_range) where it can
// and in bounded slices otherwise, so a large item is never held in memory whole; runs
// of pieces that lie back to back in their file go over in one copy.
//
// The old book is never written in place: the new book goes to a ReplacingFile (a
// temporary file in the target's folder, flushed to disk and then renamed over the
// target), so a crash, a full disk or any error leaves the old book as it was. The old
// book is read through one descriptor opened before the new file replaces it. The
// stores are only appended to, never changed: a save that replaces the book's own file
// first moves into the stores what the new file will not hold (entries in the recycle
// bin, pieces a mode leaves out), since the old file goes away.
//
// Positions in the records held in memory: unchanged until the new file is in place.
// Then, when it becomes the book's file (WriteRequest::becomes_book_file, or a target
// that is the old book file), every piece that was read from the stores keeps pointing
// there, and every other piece written points into the new file (flag 0). Otherwise the
// records keep pointing where they did. The records written to the file carry the new
// file's positions.
//
// Left to the caller (the workbench): refusing a save after a failed one, noticing that
// the current file changed on disk, the recent-files list, the removable-drive notice
// and the error report. The writer tells its caller what it does only through the
// callbacks of WriteRequest::reports.
//
// The pieces: store_organiser.h (moving pieces into the stores), attachment_copies.h
// (which attachments are copied from where), entry_data.h (where a piece lies),
// byte_io.h and base/atomic_file.h (the output file), bookmark_marks.h (writing only
// the bookmarks back).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/atomic_file.h"
#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "storage/book_data.h"
#include "storage/entry_data.h"
#include "storage/save_reports.h"
#include "storage/working_folder.h"

namespace mz {

enum class WriterMode {
  kSave = 0,        // save over the current file or to a first file name: normal mode
  kSaveAs = 1,      // save as: keeps the book's opening mode
  kExecutable = 2,  // append to a reader program (WriteRequest::program)
  kUpgrade = 5,     // an upgrade file: browse mode, upgrade marker
};

// The messages with which the target is refused.
inline constexpr std::string_view kReadOnlyTargetMessage =
    "该文件的属性是只读或不可写！请另存一文件!";
inline constexpr std::string_view kTargetOpenErrorMessage = "该文件打开出错！请另存一文件!";

// One entry as the writer sees it; the record is updated in place by the organise step.
struct WriterEntry {
  uint32_t depth = 0;
  const std::string* name = nullptr;  // GBK; normalised when written
  EntryRecord* record = nullptr;
};

// The program part of an e-book executable (WriterMode::kExecutable): the first
// `length` bytes of `file` come first in the new file and the book starts after them,
// so that its positions are absolute in the executable. Once the book is complete,
// `seal` patches the program part of the new file (its locator) with the book's
// length, before the file takes the target's place.
struct ProgramPart {
  std::filesystem::path file;
  uint64_t length = 0;
  std::function<Status(ReplacingFile& out, uint64_t book_length)> seal;
};

struct WriteRequest {
  std::filesystem::path target;
  WriterMode mode = WriterMode::kSave;
  OpeningMode opening_mode = OpeningMode::kNormal;  // the book's mode now

  // The book-level blocks as held in memory. The writer takes the colours, password
  // blocks, free-reading count and flags from the header and the book settings from
  // the settings record; it fills in every storage field itself. The text format block
  // is always written (a current book has one), has_text_format or not.
  BookBlocks blocks;
  std::string external_links;  // external-link list text (GBK); empty when none

  std::vector<WriterEntry> entries;        // the visible catalogue, in pre-order
  std::vector<EntryRecord*> recycled;      // entries in the recycle bin (organised too)
  EntryDataSources sources;                // the old book file (if any) and the stores
  const WorkingFolder* working = nullptr;  // working backup, save log, temporaries
  // False for a file that is not the book's own save (a branch, a copy of entries):
  // the working backup and the save log keep describing the book's last save.
  bool records_save = true;
  // The new file becomes the open book's file (a save, or a save as over the book's own
  // file): the records are pointed at it once it is in place (see above). A target
  // that is sources.book_file counts as such whatever this says.
  bool becomes_book_file = false;
  // Writes the index of a big-file book (big_file_book.h): header byte 233 set, the
  // records as held (every piece in the data files, sources.stores), no content, link,
  // music, attachment or summary sections and no resource, external-link or web
  // template pack. Pieces not yet in the data files are moved there first.
  bool big_file_index = false;

  // Optional files packed or stored into the book (empty paths: none).
  std::filesystem::path header_picture;  // written in modes 1 and 2 only
  std::filesystem::path book_picture;    // not written in upgrade files
  // The resource folder ("mzsinid.files"); its main file, the resource stem, is the same
  // path without ".files". Packed in browse-mode books when either exists.
  std::filesystem::path resource_folder;
  std::filesystem::path web_template_page;   // "htmlmodel.htm" with its folder
  std::filesystem::path configuration_file;  // "inipzs" with its folder

  const ProgramPart* program = nullptr;  // WriterMode::kExecutable only

  SaveReports reports;             // progress and damaged data met on the way
  RandomSource* random = nullptr;  // null: SystemRandom()
  LocalTime now;
};

struct WrittenBook {
  BookBlocks blocks;  // header and settings as written
  BookLayout layout;  // of the new file
  FileIdentity identity;
};

// Writes the book. A failure carries the number of the writer step that failed in
// Status::step (1 free space, 7 planning and moving pieces into the stores, 8 read-only target, 9 creating the file,
// 10..30 the sections in file order, 31 checksum and replacing the target); the target
// is then unchanged and no temporary file is left behind. Codes: Refused for a
// read-only target, TooLarge past a 32-bit position or the store limit, IoError for the
// system's failures, Damaged for stored data that cannot be read.
Result<WrittenBook> WriteBook(WriteRequest& request);

// The free-space rule of saving: with less than 600 MiB free in `folder`, a save that
// needs `needed_bytes` is refused unless needed_bytes + 20 MiB are free.
Status CheckFreeSpace(uint64_t free_bytes, uint64_t needed_bytes,
                      const std::filesystem::path& folder);

}  // namespace mz
