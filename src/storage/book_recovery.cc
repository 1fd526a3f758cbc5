/*
 * Rebuilds a book from the working backup a save leaves in a working folder. NewestBackupName
 * picks the newest "bf" + N + ".tmp" whose content store is also present. ReadWorkingBackup parses
 * that file's header, entry records, encoded catalogue text and trailing book-file path into a
 * WorkingBackup. RecoverBook turns the result into a save-as WriteRequest, with the header from
 * the backup, fresh book settings, entries pointing into the backup's lines and the folder's
 * stores as sources. It adds the old book file only when some record still reads from it.
 */
#include "storage/book_recovery.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <system_error>

#include "storage/block_codec.h"
#include "storage/book_reader.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBackupPrefix = "bf";
constexpr std::string_view kBackupSuffix = ".tmp";

// The working name of the newest working backup in `folder` whose content store is
// there too; empty when none.
std::string NewestBackupName(const fs::path& folder) {
  std::string newest;
  fs::file_time_type newest_time{};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::string file = entry.path().filename().string();
    // A name needs at least one character between prefix and suffix, so "bf.tmp" is skipped; rfind
    // at position 0 is a starts-with test.
    if (file.size() <= kBackupPrefix.size() + kBackupSuffix.size() ||
        file.rfind(kBackupPrefix, 0) != 0 || !file.ends_with(kBackupSuffix)) {
      continue;
    }
    // For "bf12.tmp" the working name is "12".
    const std::string name = file.substr(kBackupPrefix.size(),
                                         file.size() - kBackupPrefix.size() - kBackupSuffix.size());
    const fs::file_time_type time = entry.last_write_time(error);
    // A backup whose time cannot be read or whose content store is absent is skipped. The same
    // error_code is reused, and each call given it clears it on success.
    if (error || !fs::exists(folder / StoreFileName(Store::kContent, name), error)) {
      continue;
    }
    // On equal times the entry met first in directory order wins.
    if (newest.empty() || time > newest_time) {
      newest = name;
      newest_time = time;
    }
  }
  return newest;
}

// Whether a record still reads a piece from the book file of its save.
bool ReadsFromBookFile(const EntryRecord& record) {
  for (EntryPiece piece : kAllEntryPieces) {
    if (record.has_piece(piece) && record.piece_source(piece) == kInBookFile) {
      return true;
    }
  }
  return false;
}

// The book file of the save as a source, when a record needs it.
Status AddBookFile(const WorkingBackup& backup, EntryDataSources& sources) {
  // Only when some record has a piece in kInBookFile is the old book opened; otherwise the sources
  // stay without a book file.
  if (std::none_of(backup.lines.begin(), backup.lines.end(),
                   [](const CatalogueLine& line) { return ReadsFromBookFile(line.record); })) {
    return Status::Ok();
  }
  const std::string missing = std::string(kRecoveryNeedsBookMessage) + backup.book_file.string();
  // Older backups carry no path, so recovery of untouched pieces fails here with the message
  // ending in an empty path.
  if (backup.book_file.empty()) {
    return Status::NotFound(missing);
  }
  Result<LoadedBook> book = LoadBook(backup.book_file, LoadOptions{});
  if (!book.ok()) {
    return Status::NotFound(missing + "\n" + book.status().message());
  }
  sources.book_file = backup.book_file;
  sources.layout = book->layout;
  return Status::Ok();
}

}  // namespace

Result<WorkingBackup> ReadWorkingBackup(const fs::path& folder) {
  const std::string name = NewestBackupName(folder);
  if (name.empty()) {
    return Status::NotFound(std::string(kNoWorkingBackupMessage) + folder.string());
  }
  Result<FileRegion> file =
      FileRegion::Open(folder / (std::string(kBackupPrefix) + name + std::string(kBackupSuffix)));
  if (!file.ok()) {
    return file.status();
  }
  std::string bytes;
  // min() keeps the read within a file shorter than a header; the size check then rejects it.
  if (Status read = file->ReadAt(0, std::min<uint64_t>(file->size(), kBookHeaderSize), &bytes);
      !read.ok() || bytes.size() < kBookHeaderSize) {
    return Status::Damaged("备份数据不完整: 没有文件头");
  }
  WorkingBackup backup;
  backup.name = name;
  backup.header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), kBookHeaderSize));
  const uint64_t count = backup.header.entry_count();
  const uint64_t record_size = backup.header.entry_record_size();
  // The file holds the header, then count records, then the catalogue block, then the records
  // again. For example, count 3 and record_size 64 put the catalogue at kBookHeaderSize + 192.
  const uint64_t catalogue_at = kBookHeaderSize + count * record_size;
  const uint64_t catalogue_length = backup.header.catalogue_text_length();
  // A zero record size or one larger than kEntryRecordSize is rejected, as is a catalogue running
  // past the end of the file.
  if (record_size == 0 || record_size > kEntryRecordSize ||
      catalogue_at + catalogue_length > file->size()) {
    return Status::Damaged("备份数据不完整: 目录数据不全");
  }
  std::string block;
  if (Status read = file->ReadAt(catalogue_at, catalogue_length, &block); !read.ok()) {
    return read;
  }
  Result<std::string> text = DecodeBlock(block);
  if (!text.ok()) {
    return Status::Damaged("备份数据的目录文字已损坏");
  }
  // Each parsed pair fills the first two fields of a CatalogueLine, and the count must match the
  // header's entry count exactly.
  const auto names = ParseCatalogueText(*text, count);
  if (names.size() != count) {
    return Status::Damaged("备份数据的目录数与记录数不一致");
  }
  for (uint64_t i = 0; i < count; ++i) {
    std::string record;
    // Records are read from the first copy, right after the header; the copy after the catalogue
    // is not read.
    if (Status read = file->ReadAt(kBookHeaderSize + i * record_size, record_size, &record);
        !read.ok()) {
      return read;
    }
    backup.lines.push_back(
        CatalogueLine{names[i].first, names[i].second,
                      EntryRecord::FromBytes(std::span(
                          reinterpret_cast<const uint8_t*>(record.data()), record.size()))});
  }
  // The path follows the second copy of the records and runs to the end of the file; a file ending
  // there leaves book_file empty.
  const uint64_t path_at = catalogue_at + catalogue_length + count * record_size;
  if (path_at < file->size()) {
    std::string path;
    if (Status read = file->ReadAt(path_at, file->size() - path_at, &path); !read.ok()) {
      return read;
    }
    backup.book_file = path;
  }
  return backup;
}

Result<WrittenBook> RecoverBook(const fs::path& folder, const fs::path& target,
                                const WorkingFolder& working, RandomSource& random,
                                const LocalTime& now) {
  std::error_code error;
  // A dangling symlink also refuses, since exists() follows links and would report it missing.
  if (fs::exists(target, error) || fs::is_symlink(target, error)) {
    return Status::Refused(std::string(kRecoveryTargetExistsMessage) + target.string());
  }
  Result<WorkingBackup> backup = ReadWorkingBackup(folder);
  if (!backup.ok()) {
    return backup.status();
  }
  WriteRequest request;
  request.target = target;
  request.mode = WriterMode::kSaveAs;
  request.opening_mode = OpeningMode::kNormal;
  request.blocks.header = backup->header;
  request.blocks.header.set_big_file_mode(false);
  // A new book's settings, its notes file named from the time as twelve digits.
  char notes[24];
  // The twelve digits and ".bj" are 15 characters, well within the 24-byte buffer.
  std::snprintf(notes, sizeof notes, "%02d%02d%02d%02d%02d%02d.bj", now.year % 100, now.month,
                now.day, now.hour, now.minute, now.second);
  request.blocks.settings.ResetForNewBook(static_cast<uint8_t>(random.Between(10, 109)), notes);
  for (CatalogueLine& line : backup->lines) {
    // Entries hold pointers into backup->lines, so the backup must stay alive until WriteBook
    // returns.
    request.entries.push_back({line.depth, &line.name, &line.record});
  }
  for (Store store : kAllStores) {
    request.sources.stores[static_cast<size_t>(store)] =
        folder / StoreFileName(store, backup->name);
  }
  // A missing or unreadable book file stops recovery before anything is written to the target.
  if (Status book = AddBookFile(*backup, request.sources); !book.ok()) {
    return book;
  }
  request.working = &working;
  request.records_save = false;  // the recovered folder is only read
  request.random = &random;
  request.now = now;
  return WriteBook(request);
}

}  // namespace mz
