/*
 * Rewrites a saved book's bookmark marks by copying the whole file rather than editing it.
 * CheckedHeader reads the header at `start` and checks the book marker, the header checksum and
 * the file checksum. WriteBookmarkMarks then checks that the entry table fits the file and streams
 * the file in 64 KiB slices into a ReplacingFile, dropping each mark into byte 12 of its record as
 * its slice passes. Last, it recomputes the file checksum from `start` and commits the copy over
 * the book.
 */
#include "storage/bookmark_marks.h"

#include <algorithm>
#include <string>

#include "base/atomic_file.h"
#include "storage/book_format.h"
#include "storage/book_header.h"
#include "storage/book_writer.h"
#include "storage/byte_io.h"

namespace mz {
namespace {

// Entry record byte 12 holds the bookmark mark.
constexpr uint64_t kBookmarkMarkOffset = 12;
// The book is copied in slices of this size.
constexpr uint64_t kCopySlice = 64 * 1024;

// The header of the book at `start`, when the book checks out.
Result<BookHeader> CheckedHeader(const FileRegion& file, uint64_t start,
                                 const std::filesystem::path& book_file) {
  std::string bytes;
  if (Status read = file.ReadAt(start, kBookHeaderSize, &bytes); !read.ok()) {
    return read;
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // The book runs from `start` to the end of the file; a start past the end gives an empty region
  // instead of an underflowed length.
  const SubSource book(file, start, file.size() - std::min(file.size(), start));
  Result<bool> checksum_matches = FileChecksumMatches(book);
  if (!IsKnownBookMarker(header.book_marker()) || !HeaderChecksumMatches(header) ||
      !checksum_matches.ok() || !*checksum_matches) {
    return Status::Damaged("书签无法保存：文件校验出错 " + book_file.string());
  }
  return header;
}

}  // namespace

Status WriteBookmarkMarks(const std::filesystem::path& book_file, uint64_t start,
                          std::span<const uint8_t> marks) {
  Result<FileRegion> file = FileRegion::Open(book_file);
  if (!file.ok()) {
    return file.status();
  }
  Result<BookHeader> header = CheckedHeader(*file, start, book_file);
  if (!header.ok()) {
    return header.status();
  }
  const uint64_t record_size = EntryRecordSizeOf(*header);
  // The entry records follow the header and the notice: with start 0 and a 40-byte notice they
  // begin at kBookHeaderSize + 40.
  const uint64_t records = start + kBookHeaderSize + header->notice_length();
  // A record size above 12 keeps byte 12 inside each record, and the last check keeps every mark's
  // byte inside the file, so the copy loop never indexes past a slice.
  if (header->entry_count() != marks.size() || record_size <= kBookmarkMarkOffset ||
      records + record_size * marks.size() > file->size()) {
    return Status::Damaged("书签无法保存：目录与文件不符 " + book_file.string());
  }
  if (IsReadOnlyFile(book_file)) {
    return Status::Refused(std::string(kReadOnlyTargetMessage));
  }
  Result<ReplacingFile> copy = ReplacingFile::Create(book_file);
  if (!copy.ok()) {
    return copy.status();
  }
  size_t next = 0;  // the next mark to place
  std::string slice;
  // ReadAt sizes `slice` to exactly what it read, so `done` advances by the bytes copied.
  for (uint64_t done = 0; done < file->size(); done += slice.size()) {
    if (Status read = file->ReadAt(done, std::min(kCopySlice, file->size() - done), &slice);
        !read.ok()) {
      return read;
    }
    // Places every mark whose byte falls in this slice; `next` carries over between slices, so
    // each mark lands in whichever slice holds it. With records at 500 and 100-byte records, mark
    // 0 goes to 512 and mark 1 to 612.
    for (uint64_t at = records + next * record_size + kBookmarkMarkOffset;
         next < marks.size() && at < done + slice.size(); ++next, at += record_size) {
      slice[at - done] = static_cast<char>(marks[next]);
    }
    if (Status status = copy->Write(slice); !status.ok()) {
      return status;
    }
  }
  // The file checksum covers the changed marks, so it is recomputed over the copy before Commit
  // puts the copy in the book's place.
  if (Result<uint32_t> checksum = PatchFileChecksum(*copy, start); !checksum.ok()) {
    return checksum.status();
  }
  return copy->Commit();
}

}  // namespace mz
