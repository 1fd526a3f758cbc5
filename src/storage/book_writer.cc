#include "storage/book_writer.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/coding.h"
#include "base/gbk.h"
#include "base/line_file.h"
#include "storage/attachment_record.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "storage/folder_pack.h"
#include "storage/node_text.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// The writer's step numbers, reported in Status::step.
enum Step : int {
  kStepFreeSpace = 1,
  kStepStart = 5,
  kStepOrganise = 7,
  kStepReadOnly = 8,
  kStepCreate = 9,
  kStepNotice = 10,
  kStepEntryTable = 11,
  kStepSaveLog = 12,
  kStepWorkingBackup = 13,
  kStepCatalogue = 14,
  kStepContent = 15,
  kStepLink = 16,
  kStepHeader = 17,
  kStepSettings = 18,
  kStepAnnotation = 20,
  kStepHeaderPicture = 21,
  kStepMusic = 23,
  kStepBookPicture = 24,
  kStepResourcePack = 25,
  kStepAttachments = 26,
  kStepSummary = 27,
  kStepExternalLinks = 28,
  kStepWebTemplate = 29,
  kStepTrailer = 30,
  kStepFinish = 31,
};

constexpr uint64_t kMiB = 1024 * 1024;
// With at least this much free space nothing is estimated.
constexpr uint64_t kAmpleFreeSpace = 600 * kMiB;
constexpr uint64_t kFreeSpaceMargin = 20 * kMiB;
// Books of more entries take the content store's size as their need.
constexpr size_t kEntriesEstimatedByStore = 1000;

// Stored bytes are copied in slices of this size: no item is held in memory whole.
constexpr uint64_t kCopySlice = 64 * 1024;
// Bytes gathered before each write to a new file.
constexpr size_t kWriteBuffer = 256 * 1024;

constexpr size_t kAttachmentHeadSize = 30;
constexpr size_t kAttachmentHeadPosField = 4;
// A stored attachment length of this or more (or a negative one) is damage.
constexpr uint32_t kDamagedAttachmentLength = 629145601;

// Header bytes 228..231 hold the file checksum.
constexpr uint64_t kFileChecksumOffset = 228;
// Entry record byte 12 holds the bookmark mark.
constexpr uint64_t kBookmarkMarkOffset = 12;

// Gives an error the writer step it happened in, unless it has one already.
Status AtStep(const Status& status, int step) {
  if (status.ok() || status.step() != 0) {
    return status;
  }
  return Status::Error(status.message(), step);
}

Status FileError(std::string_view what, const fs::path& path, int error) {
  return Status::Error(std::string(what) + " " + path.string() + ": " + std::strerror(error));
}

Status TooLarge(int step) {
  return Status::Error(std::string(kTooLargeMessage), step);
}

std::string Fixed32(uint32_t value) {
  std::string bytes(4, '\0');
  EncodeFixed32(reinterpret_cast<uint8_t*>(bytes.data()), value);
  return bytes;
}

std::string_view AsChars(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

Status WriteAll(int fd, std::string_view bytes, const fs::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return FileError("写入文件出错", path, written < 0 ? errno : EIO);
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return Status::Ok();
}

// Whether the file at `path` may not be replaced: it has no write permission (for
// anyone, so that a read-only book stays read-only for the superuser too).
bool IsReadOnlyFile(const struct stat& info, const fs::path& path) {
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

// A new file that takes its final name only when it is complete. It is written under a
// unique temporary name beside the final one, through a buffer; Commit flushes it to
// disk and renames it. Until then, and whenever anything fails, the destructor removes
// it, so no half-written file is ever left behind.
class OutputFile final : public ByteSink {
 public:
  static Result<std::unique_ptr<OutputFile>> CreateBeside(const fs::path& final_path) {
    fs::path path;
    Result<int> fd = CreateTemporaryBeside(final_path, &path);
    if (!fd.ok()) {
      return fd.status();
    }
    return std::unique_ptr<OutputFile>(new OutputFile(std::move(path), final_path, *fd));
  }

  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() override {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    if (!committed_) {
      ::unlink(path_.c_str());
    }
  }

  const fs::path& path() const { return path_; }
  uint64_t position() const override { return flushed_ + buffer_.size(); }

  Status Write(std::string_view bytes) override {
    buffer_.append(bytes);
    return buffer_.size() >= kWriteBuffer ? Flush() : Status::Ok();
  }

  Status WriteFromFile(int fd, uint64_t offset, uint64_t length) override {
    if (Status status = Flush(); !status.ok()) {
      return status;
    }
    if (Status status = CopyFileBytes(fd, offset, fd_, flushed_, length); !status.ok()) {
      return status;
    }
    flushed_ += length;
    // Buffered writes go on at the end of what was copied.
    if (::lseek(fd_, static_cast<off_t>(flushed_), SEEK_SET) < 0) {
      return FileError("写入文件出错", path_, errno);
    }
    return Status::Ok();
  }

  Status Patch(uint64_t offset, std::string_view bytes) override {
    if (offset > position() || bytes.size() > position() - offset) {
      return Status::Error("文件写入位置无效: " + path_.string());
    }
    if (Status status = Flush(); !status.ok()) {
      return status;
    }
    while (!bytes.empty()) {
      const ssize_t written = ::pwrite(fd_, bytes.data(), bytes.size(), static_cast<off_t>(offset));
      if (written < 0 && errno == EINTR) {
        continue;
      }
      if (written <= 0) {
        return FileError("写入文件出错", path_, written < 0 ? errno : EIO);
      }
      bytes.remove_prefix(static_cast<size_t>(written));
      offset += static_cast<uint64_t>(written);
    }
    return Status::Ok();
  }

  // Writes out what the buffer holds, so that the file can be read back.
  Status Flush() {
    Status status = WriteAll(fd_, buffer_, path_);
    if (status.ok()) {
      flushed_ += buffer_.size();
      buffer_.clear();
    }
    return status;
  }

  // Gives the file the permission bits of the file it is to replace, if there is one.
  Status KeepPermissionsOf(const fs::path& replaced) {
    struct stat info {};
    if (::stat(replaced.c_str(), &info) != 0) {
      return Status::Ok();
    }
    if (::fchmod(fd_, info.st_mode & 07777) != 0) {
      return FileError("无法设置文件权限", path_, errno);
    }
    return Status::Ok();
  }

  // Flushes the file to disk, renames it onto its final name and flushes the folder.
  // The file's identity, when asked for, is taken before the rename, which keeps it.
  Status Commit(FileIdentity* identity = nullptr) {
    if (Status status = Flush(); !status.ok()) {
      return status;
    }
    if (::fsync(fd_) != 0) {
      return FileError("无法将文件写入磁盘", path_, errno);
    }
    struct stat info {};
    if (identity != nullptr) {
      if (::fstat(fd_, &info) != 0) {
        return FileError("无法读取文件", path_, errno);
      }
      identity->device = static_cast<uint64_t>(info.st_dev);
      identity->inode = static_cast<uint64_t>(info.st_ino);
      identity->size = static_cast<uint64_t>(info.st_size);
      identity->modified_ns =
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
      return FileError("写入文件出错", path_, errno);
    }
    if (::rename(path_.c_str(), final_path_.c_str()) != 0) {
      return FileError("无法替换文件", final_path_, errno);
    }
    committed_ = true;
    SyncFolder(FolderOf(final_path_));
    return Status::Ok();
  }

 private:
  OutputFile(fs::path path, fs::path final_path, int fd)
      : path_(std::move(path)), final_path_(std::move(final_path)), fd_(fd) {}

  fs::path path_;
  fs::path final_path_;
  int fd_ = -1;
  std::string buffer_;
  uint64_t flushed_ = 0;
  bool committed_ = false;
};

// The file checksum of the book starting at `start` of the file at `path`.
Result<uint32_t> FileChecksumOf(const fs::path& path, uint64_t start) {
  Result<FileRegion> book = FileRegion::Open(path, start, UINT64_MAX);
  if (!book.ok()) {
    return book.status();
  }
  return ComputeFileChecksum(*book);
}

// Removes a temporary file when it goes out of scope.
class RemoveWhenDone {
 public:
  explicit RemoveWhenDone(fs::path path) : path_(std::move(path)) {}
  RemoveWhenDone(const RemoveWhenDone&) = delete;
  RemoveWhenDone& operator=(const RemoveWhenDone&) = delete;
  ~RemoveWhenDone() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }

 private:
  fs::path path_;
};

// Appends `prefix`, then `length` bytes of `source` from `offset`, to a store as one
// item; returns the item's 0-based offset in the store.
Result<uint64_t> AppendToStore(StoreItemWriter& item, std::string_view prefix,
                               const ByteSource& source, uint64_t offset, uint64_t length) {
  item.NextItem();
  if (Status status = item.Write(prefix); !status.ok()) {
    return status;
  }
  if (Status status = CopyBytes(source, offset, length, item); !status.ok()) {
    return status;
  }
  if (Status status = item.Commit(); !status.ok()) {
    return status;
  }
  return item.offset();
}

bool HasNameHead(DocumentKind kind) {
  return kind == DocumentKind::kPdfDocument || kind == DocumentKind::kHelpFile ||
         kind == DocumentKind::kProgram;
}

// Whether the entry has the piece at all: a position (not the link mark) and a length.
bool HasPiece(const EntryRecord& record, EntryPiece piece) {
  switch (piece) {
    case EntryPiece::kContent:
      return record.content_pos() >= 1 && record.content_length() >= 1;
    case EntryPiece::kLink:
      return record.link_pos() >= 1 && record.link_length() >= 1;
    case EntryPiece::kMusic:
      return record.music_pos() >= 1 && record.music_length() >= 1;
    case EntryPiece::kSummary:
      return record.summary_pos() >= 1 && record.summary_length() >= 1;
  }
  return false;
}

// Link data belongs to rich text, to entries whose document is an outside file or a
// web address (the link data names it), and to web pages with their folder (their page
// picture). Any other kind has none.
bool KeepsLinkData(const EntryRecord& record) {
  const ContentForm form = record.content_form();
  const DocumentKind kind = record.document_kind();
  return kind == DocumentKind::kRichText || form == ContentForm::kOutsideFile ||
         form == ContentForm::kWebAddress ||
         (kind == DocumentKind::kWebPageFolder && form == ContentForm::kStored);
}

// The stored bytes of a located piece: its item word, its name head and its data
// (music has neither word nor head).
struct StoredSpan {
  uint64_t offset = 0;
  uint64_t length = 0;
};

StoredSpan SpanOf(const ItemLocation& item) {
  const uint64_t begin = item.has_word ? item.word_offset : item.data_offset;
  return {begin, item.data_offset + item.length - begin};
}

// The size a piece takes in its section (and its store): word, name head, data.
uint64_t StoredSize(const EntryRecord& record, EntryPiece piece) {
  switch (piece) {
    case EntryPiece::kContent:
      return 4 + (HasNameHead(record.document_kind()) ? kNameHeadSize : 0) +
             uint64_t{record.content_length()};
    case EntryPiece::kLink:
      return 4 + uint64_t{record.link_length()};
    case EntryPiece::kMusic:
      return record.music_length();
    case EntryPiece::kSummary:
      return 4 + uint64_t{record.summary_length()};
  }
  return 0;
}

Store StoreOf(EntryPiece piece) {
  switch (piece) {
    case EntryPiece::kContent:
      return Store::kContent;
    case EntryPiece::kLink:
      return Store::kLink;
    case EntryPiece::kMusic:
      return Store::kMusic;
    case EntryPiece::kSummary:
      return Store::kSummary;
  }
  return Store::kContent;
}

// Points the piece of `record` at 1-based position `pos` of its store.
void PointIntoStore(EntryRecord& record, EntryPiece piece, uint32_t pos) {
  switch (piece) {
    case EntryPiece::kContent:
      record.set_content_pos(pos);
      record.set_content_location(1);
      break;
    case EntryPiece::kLink:
      record.set_link_pos(static_cast<int32_t>(pos));
      record.set_link_location(1);
      break;
    case EntryPiece::kMusic:
      record.set_music_pos(pos);
      record.set_music_location(1);
      break;
    case EntryPiece::kSummary:
      record.set_summary_pos(pos);
      record.set_summary_location(1);
      break;
  }
}

// Where a piece lives: 0 the book file, 1 its store, 2 and above an added source, which
// also serves the entry's link data and music.
uint8_t LocationOf(const EntryRecord& record, EntryPiece piece) {
  const uint8_t content = record.content_location();
  switch (piece) {
    case EntryPiece::kContent:
      return content;
    case EntryPiece::kLink:
      return content >= 2 ? content : record.link_location();
    case EntryPiece::kMusic:
      return content >= 2 ? content : record.music_location();
    case EntryPiece::kSummary:
      return record.summary_location();
  }
  return 0;
}

// Reports progress, when anybody watches: the texts of the steps and, in the long
// loops, the entry number every `every_` entries. Hides the panel when done.
class ProgressTexts {
 public:
  ProgressTexts(Progress* progress, size_t entry_count)
      : progress_(progress),
        entry_count_(entry_count),
        every_(static_cast<size_t>(std::lround(static_cast<double>(entry_count) / 50 + 0.51))) {}
  ProgressTexts(const ProgressTexts&) = delete;
  ProgressTexts& operator=(const ProgressTexts&) = delete;
  ~ProgressTexts() {
    if (progress_ != nullptr) {
      progress_->Finish();
    }
  }

  void Report(std::string_view text) {
    if (progress_ != nullptr) {
      progress_->Report(text);
    }
  }

  // `text` + the 1-based entry number, for every every_-th entry.
  void Entry(std::string_view text, size_t index) {
    if (progress_ == nullptr || index % every_ != 0) {
      return;
    }
    progress_->Report(std::string(text) + std::to_string(index + 1));
    progress_->Advance(index, entry_count_);
  }

 private:
  Progress* progress_;
  size_t entry_count_;
  size_t every_;
};

// The organise step: every piece that still lives outside the stores (in the old book
// file) is copied into its store as stored bytes, and the record pointed there.
class Organiser {
 public:
  Organiser(const EntryDataSources& sources, Prompts* prompts)
      : sources_(sources), prompts_(prompts) {}

  // `number` is the 1-based entry number the messages show.
  Status Organise(EntryRecord& record, size_t number) {
    if (!KeepsLinkData(record)) {
      record.set_link_length(0);
      if (!record.link_pos_is_mark()) {
        record.set_link_pos(0);
      }
    }
    if (Status status = MoveAttachments(record, number); !status.ok()) {
      return status;
    }
    // Content last: an added source named by its location serves link data and music.
    for (EntryPiece piece :
         {EntryPiece::kMusic, EntryPiece::kLink, EntryPiece::kContent, EntryPiece::kSummary}) {
      if (HasPiece(record, piece) && LocationOf(record, piece) != 1) {
        if (Status status = MovePiece(record, piece); !status.ok()) {
          return status;
        }
      }
    }
    // Every piece now lives in the stores, whatever flag an absent piece had.
    record.SetLocationFlagsToStores();
    return Status::Ok();
  }

 private:
  const fs::path& StorePath(Store store) const {
    return sources_.stores[static_cast<size_t>(store)];
  }

  void Tell(const std::string& text) {
    if (prompts_ != nullptr) {
      prompts_->Ask(Message{text, {}, MessageButtons::kOk, MessageIcon::kWarning});
    }
  }

  Status MovePiece(EntryRecord& record, EntryPiece piece) {
    Result<ItemLocation> item = LocateEntryPiece(record, piece, sources_);
    if (!item.ok()) {
      return item.status();
    }
    Result<const FileRegion*> file = Source(item->file);
    if (!file.ok()) {
      return file.status();
    }
    Result<StoreItemWriter*> store = Writer(StoreOf(piece));
    if (!store.ok()) {
      return store.status();
    }
    const StoredSpan span = SpanOf(*item);
    Result<uint64_t> at = AppendToStore(**store, {}, **file, span.offset, span.length);
    if (!at.ok()) {
      return at.status();
    }
    PointIntoStore(record, piece, static_cast<uint32_t>(*at + 1));
    return Status::Ok();
  }

  // The entry's attachment table as stored, or an error when it cannot be read.
  Result<std::string> ReadTable(const EntryRecord& record) const {
    const bool in_book = record.attachment_location() == 0;
    const fs::path& path = in_book ? sources_.book_file : StorePath(Store::kAttachment);
    if (path.empty()) {
      return Status::Error(std::string(kDataFileDeletedMessage));
    }
    Result<FileRegion> file = FileRegion::Open(path);
    if (!file.ok()) {
      return file.status();
    }
    const uint64_t base = in_book ? sources_.layout.attachment_tables : 0;
    std::string table;
    if (Status read =
            file->ReadAt(base + record.attachment_table_pos(),
                         uint64_t{record.attachment_count()} * kAttachmentRecordSize, &table);
        !read.ok()) {
      return read;
    }
    return table;
  }

  // Copies one attachment (head and stored file) from the old book file into the
  // attachment store, its head carrying its new position. Returns that position, or
  // nullopt when the head is damaged (the user has been told).
  Result<std::optional<uint64_t>> MoveAttachment(const FileRegion& book,
                                                 const AttachmentRecord& attachment, size_t number,
                                                 size_t attachment_number) {
    const uint64_t at = sources_.layout.attachment_data + attachment.head_pos();
    const uint64_t length = attachment.stored_length();
    std::string head;
    if (!book.ReadAt(at, kAttachmentHeadSize, &head).ok() ||
        length > book.size() - std::min(book.size(), at + kAttachmentHeadSize) ||
        static_cast<uint8_t>(head[0]) != 255 || head[1] != 0) {
      Tell("第" + std::to_string(number) + "个目录" + " 第" + std::to_string(attachment_number) +
           "个附件数据出错，请手动复制一份mzs文件到其它盘，再点确定按钮保存");
      return std::optional<uint64_t>();
    }
    Result<StoreItemWriter*> store = Writer(Store::kAttachment);
    if (!store.ok()) {
      return store.status();
    }
    StoreItemWriter& item = **store;
    item.NextItem();
    EncodeFixed32(reinterpret_cast<uint8_t*>(head.data()) + kAttachmentHeadPosField,
                  static_cast<uint32_t>(item.offset()));
    if (Status status = item.Write(head); !status.ok()) {
      return status;
    }
    if (Status status = CopyBytes(book, at + kAttachmentHeadSize, length, item); !status.ok()) {
      return status;
    }
    if (Status status = item.Commit(); !status.ok()) {
      return status;
    }
    return std::optional<uint64_t>(item.offset());
  }

  // Moves the attachments that still live in the old book file and appends the
  // entry's table anew when anything in it changed. A table that cannot be read, or one
  // with an impossible length, leaves the entry without attachments; an attachment with
  // a damaged head is left out.
  Status MoveAttachments(EntryRecord& record, size_t number) {
    const uint32_t count = record.attachment_count();
    if (count == 0) {
      return Status::Ok();
    }
    if (record.attachment_location() >= 2) {
      return Status::Error("暂不支持读取升级文件中的附件");
    }
    Result<std::string> table = ReadTable(record);
    if (!table.ok()) {
      Tell("第" + std::to_string(number) + "附件索引出错,附件数：" + std::to_string(count));
      record.set_attachment_count(0);
      return Status::Ok();
    }
    const bool table_in_book = record.attachment_location() == 0;
    std::string kept;
    bool changed = table_in_book;
    for (uint32_t i = 0; i < count; ++i) {
      auto attachment = AttachmentRecord::FromBytes(
          std::span(reinterpret_cast<const uint8_t*>(table->data()) + i * kAttachmentRecordSize,
                    kAttachmentRecordSize));
      if (attachment.stored_length() >= kDamagedAttachmentLength) {
        record.set_attachment_count(0);  // an impossible length ends the list
        return Status::Ok();
      }
      const uint8_t location = table_in_book ? 0 : attachment.location();
      if (location >= 2) {
        return Status::Error("暂不支持读取升级文件中的附件");
      }
      if (location == 0) {
        Result<const FileRegion*> book = Source(sources_.book_file);
        if (!book.ok()) {
          return book.status();
        }
        Result<std::optional<uint64_t>> moved = MoveAttachment(**book, attachment, number, i + 1);
        if (!moved.ok()) {
          return moved.status();
        }
        changed = true;
        if (!moved->has_value()) {
          continue;
        }
        attachment.set_head_pos(static_cast<uint32_t>(**moved));
        attachment.set_location(1);
      }
      kept += AsChars(attachment.bytes());
    }
    if (!changed) {
      return Status::Ok();
    }
    const StringSource nothing("");
    Result<StoreItemWriter*> store = Writer(Store::kAttachment);
    if (!store.ok()) {
      return store.status();
    }
    Result<uint64_t> at = AppendToStore(**store, kept, nothing, 0, 0);
    if (!at.ok()) {
      return at.status();
    }
    record.set_attachment_count(static_cast<uint32_t>(kept.size() / kAttachmentRecordSize));
    record.set_attachment_table_pos(static_cast<uint32_t>(*at));
    record.set_attachment_location(1);
    return Status::Ok();
  }

  // The old book file, opened once for the whole step.
  Result<const FileRegion*> Source(const fs::path& path) {
    if (path.empty()) {
      return Status::Error(std::string(kDataFileDeletedMessage));
    }
    if (!book_) {
      Result<FileRegion> opened = FileRegion::Open(path);
      if (!opened.ok()) {
        return opened.status();
      }
      book_.emplace(std::move(*opened));
    }
    return &*book_;
  }

  // The appender of a store, opened once for the whole step.
  Result<StoreItemWriter*> Writer(Store store) {
    std::optional<StoreItemWriter>& writer = writers_[static_cast<size_t>(store)];
    if (!writer) {
      Result<StoreItemWriter> opened = StoreItemWriter::Open(StorePath(store));
      if (!opened.ok()) {
        return opened.status();
      }
      writer.emplace(std::move(*opened));
    }
    return &*writer;
  }

  const EntryDataSources& sources_;
  Prompts* prompts_;
  std::optional<FileRegion> book_;
  std::array<std::optional<StoreItemWriter>, kAllStores.size()> writers_;
};

// What of an entry goes into the new file.
struct EntryPlan {
  bool content = false;
  bool link = false;
  bool music = false;
  bool summary = false;
  uint32_t attachments = 0;
};

// Running offsets inside the sections, as the entry table records them.
struct SectionOffsets {
  uint64_t content = 0;
  uint64_t link = 0;
  uint64_t music = 0;
  uint64_t tables = 0;
  uint64_t summary = 0;
};

OpeningMode WrittenMode(const WriteRequest& request) {
  switch (request.mode) {
    case WriterMode::kSave:
      return OpeningMode::kNormal;
    case WriterMode::kUpgrade:
      return OpeningMode::kBrowse;
    case WriterMode::kSaveAs:
    case WriterMode::kExecutable:
      break;
  }
  return request.opening_mode;
}

// Clears the fields of the settings record that describe the file's own sections.
void ClearStorageFields(BookSettingsRecord& settings) {
  settings.set_cover_length(0);
  settings.set_annotation_length(0);
  settings.set_header_picture_length(0);
  settings.set_music_section_length(0);
  settings.set_blocks_before_music_length(0);
  settings.set_book_picture_length(0);
  settings.set_summary_section_length(0);
  settings.set_reserved_length(0);
  settings.set_resource_pack_size(0);
  settings.set_attachment_data_pos(0);
  settings.set_attachment_tables_pos(0);
  settings.set_summary_section_pos(0);
  settings.set_external_link_pack_pos(0);
  settings.set_external_link_pack_size(0);
  settings.set_web_template_pack_pos(0);
  settings.set_web_template_pack_size(0);
  settings.set_configuration_pack_size(0);
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return !path.empty() && fs::exists(path, error);
}

// The stem of the resource folder ("mzsinid" of "mzsinid.files").
fs::path ResourceStemOf(const fs::path& folder) {
  return folder.parent_path() / folder.stem();
}

class BookWriter {
 public:
  explicit BookWriter(WriteRequest& request)
      : request_(request),
        random_(request.random != nullptr ? *request.random : SystemRandom()),
        progress_(request.progress, request.entries.size()),
        mode_(WrittenMode(request)),
        browse_(mode_ == OpeningMode::kBrowse) {}

  Result<WrittenBook> Run();

 private:
  Status CheckSpace();
  void PrepareHeader();
  Status Organise();
  Status CheckTarget();
  Status CreateFiles();
  Status WriteNotice();
  Status WriteEntryTable();
  Status WriteSaveLog();
  Status WriteCatalogue();
  Status WriteItems(EntryPiece piece, std::string_view text, uint64_t* total);
  void CheckItemWord(const FileRegion& store, uint64_t word_at, size_t index);
  Status WriteContentAndLinks();
  Status WriteHeader();
  Status WriteBlocksAfterSettings();
  Status WriteResourcePack();
  Status WriteAttachments();
  Status WriteExternalLinks();
  Status WriteTrailingPacks();
  Status Finish();

  EntryPlan PlanEntry(const EntryRecord& record) const;
  EntryRecord WrittenRecord(const EntryRecord& record, const EntryPlan& plan,
                            SectionOffsets& offsets) const;
  Result<std::string> SummaryIndexLine(const EntryRecord& record) const;
  Result<uint64_t> WriteFileBlock(const fs::path& file);
  Result<uint64_t> WritePack(const fs::path& main_file);
  Result<std::string> ReadStoredTable(const FileRegion& store, const EntryRecord& record) const;
  const fs::path& StorePath(Store store) const {
    return request_.sources.stores[static_cast<size_t>(store)];
  }
  // The current end of the new file as a 32-bit position, or the size refusal.
  Result<uint32_t> Position() const;

  WriteRequest& request_;
  RandomSource& random_;
  ProgressTexts progress_;
  const OpeningMode mode_;
  const bool browse_;
  bool page_flip_ = false;
  bool pack_resource_ = false;

  BookHeader header_;
  BookSettingsRecord settings_;
  std::unique_ptr<OutputFile> book_;
  std::unique_ptr<OutputFile> backup_;  // the working backup of header and entry table
  std::vector<EntryPlan> plans_;
  std::string summary_index_;  // "zydata" of a browse-mode book, GBK
  uint64_t settings_at_ = 0;
  FileIdentity identity_;  // of the new file
};

Result<WrittenBook> BookWriter::Run() {
  if (request_.mode == WriterMode::kExecutable) {
    return Status::Error("暂不支持保存为电子书可执行文件", kStepCreate);
  }
  if (request_.working == nullptr) {
    return Status::Error("保存需要工作目录", kStepStart);
  }
  if (Status status = CheckSpace(); !status.ok()) {
    return status;
  }
  progress_.Report("正在初始化数据");
  PrepareHeader();
  for (const auto& step :
       {&BookWriter::Organise, &BookWriter::CheckTarget, &BookWriter::CreateFiles,
        &BookWriter::WriteNotice, &BookWriter::WriteEntryTable, &BookWriter::WriteCatalogue,
        &BookWriter::WriteContentAndLinks}) {
    if (Status status = (this->*step)(); !status.ok()) {
      return status;
    }
  }
  for (const auto& step : {&BookWriter::WriteHeader, &BookWriter::WriteBlocksAfterSettings,
                           &BookWriter::WriteResourcePack, &BookWriter::WriteAttachments,
                           &BookWriter::WriteTrailingPacks, &BookWriter::Finish}) {
    if (Status status = (this->*step)(); !status.ok()) {
      return status;
    }
  }
  WrittenBook written;
  written.blocks = request_.blocks;
  written.blocks.header = header_;
  written.blocks.settings = settings_;
  written.layout = ComputeBookLayout(header_, settings_, 0);
  written.identity = identity_;
  progress_.Report("数据保存成功");
  return written;
}

Status BookWriter::CheckSpace() {
  const fs::path folder = FolderOf(request_.target);
  struct statvfs info {};
  if (::statvfs(folder.c_str(), &info) != 0) {
    return Status::Ok();  // a folder that is not there is refused when the file is made
  }
  const uint64_t free_bytes = uint64_t{info.f_bavail} * info.f_frsize;
  if (free_bytes >= kAmpleFreeSpace) {
    return Status::Ok();
  }
  uint64_t needed = 0;
  if (request_.entries.size() > kEntriesEstimatedByStore) {
    Result<uint64_t> size = DataStore(StorePath(Store::kContent)).Size();
    needed = size.ok() ? *size : 0;
  } else {
    for (const WriterEntry& entry : request_.entries) {
      const EntryRecord& record = *entry.record;
      if (record.content_location() == 0) {
        needed += uint64_t{record.content_length()} + record.link_length() + record.music_length() +
                  record.plain_text_length();
      }
    }
  }
  return AtStep(CheckFreeSpace(free_bytes, needed, folder), kStepFreeSpace);
}

// The header as this save writes it: the book's own fields as held, the writer's
// version and marker, new random bytes, today's date and the written opening mode.
void BookWriter::PrepareHeader() {
  header_ = request_.blocks.header;
  header_.set_writer_version(kWriterVersion);
  header_.set_book_marker(request_.mode == WriterMode::kUpgrade ? kUpgradeMarker : kBookMarker);
  header_.set_save_date(FormatDate(request_.now));
  header_.set_first_random_byte(static_cast<uint8_t>(random_.Between(23, 145)));
  for (uint8_t& byte : header_.mutable_reserved_random_bytes()) {
    byte = static_cast<uint8_t>(random_.Below(256));
  }
  EncodeOpeningMode(header_, mode_, random_);
  header_.set_second_random_byte(static_cast<uint8_t>(random_.Between(11, 150)));
  header_.set_notice_key(static_cast<uint8_t>(random_.Between(22, 167)));
  auto tail = header_.mutable_reserved_tail();
  for (size_t i = 1; i < tail.size(); ++i) {
    tail[i] = static_cast<uint8_t>(random_.Between(7, 156));
  }
  // Only a reader executable is a page-flip book.
  header_.set_page_flip_book(request_.mode == WriterMode::kExecutable && header_.page_flip_book());
  page_flip_ = header_.page_flip_book();
  header_.set_has_settings_title(!request_.blocks.settings.title_text().empty());
  header_.set_data_generation(2);
  header_.set_entry_record_size(kCurrentEntryRecordSize);
  header_.set_entry_count(static_cast<uint32_t>(request_.entries.size()));
  header_.set_file_checksum(0);
}

Status BookWriter::Organise() {
  progress_.Report("正在初始化数据-整理数据");
  Organiser organiser(request_.sources, request_.prompts);
  size_t number = 0;
  for (WriterEntry& entry : request_.entries) {
    ++number;
    if (Status status = organiser.Organise(*entry.record, number); !status.ok()) {
      return AtStep(status, kStepOrganise);
    }
  }
  for (EntryRecord* record : request_.recycled) {
    ++number;
    if (Status status = organiser.Organise(*record, number); !status.ok()) {
      return AtStep(status, kStepOrganise);
    }
  }
  return Status::Ok();
}

Status BookWriter::CheckTarget() {
  struct stat info {};
  if (::stat(request_.target.c_str(), &info) != 0) {
    return Status::Ok();
  }
  if (S_ISDIR(info.st_mode)) {
    return Status::Error(std::string(kTargetOpenErrorMessage), kStepCreate);
  }
  if (IsReadOnlyFile(info, request_.target)) {
    return Status::Error(std::string(kReadOnlyTargetMessage), kStepReadOnly);
  }
  return Status::Ok();
}

Status BookWriter::CreateFiles() {
  Result<std::unique_ptr<OutputFile>> book = OutputFile::CreateBeside(request_.target);
  if (!book.ok()) {
    return Status::Error(std::string(kTargetOpenErrorMessage), kStepCreate);
  }
  book_ = std::move(*book);
  if (Status status = book_->KeepPermissionsOf(request_.target); !status.ok()) {
    return AtStep(status, kStepCreate);
  }
  const fs::path backup_path = request_.working->FilePath("bf" + request_.working->name() + ".tmp");
  Result<std::unique_ptr<OutputFile>> backup = OutputFile::CreateBeside(backup_path);
  if (!backup.ok()) {
    return AtStep(backup.status(), kStepWorkingBackup);
  }
  backup_ = std::move(*backup);
  // Placeholders: the headers are written once every length is known.
  const std::string placeholder(kBookHeaderSize, '\0');
  if (Status status = book_->Write(placeholder); !status.ok()) {
    return AtStep(status, kStepCreate);
  }
  return AtStep(backup_->Write(placeholder), kStepWorkingBackup);
}

Status BookWriter::WriteNotice() {
  std::string notice = request_.blocks.notice;
  const uint8_t key = header_.notice_key();
  for (char& byte : notice) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) + key);
  }
  if (notice.size() > UINT32_MAX) {
    return TooLarge(kStepNotice);
  }
  header_.set_notice_length(static_cast<uint32_t>(notice.size()));
  return AtStep(book_->Write(notice), kStepNotice);
}

EntryPlan BookWriter::PlanEntry(const EntryRecord& record) const {
  EntryPlan plan;
  const DocumentKind kind = record.document_kind();
  // A page-flip book holds only what its pages show.
  plan.content = HasPiece(record, EntryPiece::kContent) &&
                 (!page_flip_ || kind == DocumentKind::kRichText ||
                  kind == DocumentKind::kJpegPicture || kind == DocumentKind::kGifPicture ||
                  kind == DocumentKind::kTiffPicture || kind == DocumentKind::kBmpPicture);
  // The page picture of a web page is of use only to the page-flip view.
  const bool page_picture =
      kind == DocumentKind::kWebPageFolder && record.content_form() == ContentForm::kStored;
  plan.link = HasPiece(record, EntryPiece::kLink) && KeepsLinkData(record) &&
              !(page_picture && browse_ && !page_flip_);
  plan.music = HasPiece(record, EntryPiece::kMusic);
  plan.summary = HasPiece(record, EntryPiece::kSummary);
  plan.attachments = page_flip_ ? 0 : record.attachment_count();
  return plan;
}

// The record as the new file stores it: positions are running offsets in the file's
// sections (+1 where 0 means none), pieces the file leaves out have none.
EntryRecord BookWriter::WrittenRecord(const EntryRecord& record, const EntryPlan& plan,
                                      SectionOffsets& offsets) const {
  EntryRecord written = record;
  if (plan.content) {
    written.set_content_pos(static_cast<uint32_t>(offsets.content + 1));
    offsets.content += StoredSize(record, EntryPiece::kContent);
  } else {
    written.set_content_pos(0);
    written.set_content_length(0);
    written.set_plain_text_length(0);
  }
  if (plan.link) {
    written.set_link_pos(static_cast<int32_t>(offsets.link + 1));
    offsets.link += StoredSize(record, EntryPiece::kLink);
  } else {
    written.set_link_pos(record.link_pos_is_mark() ? EntryRecord::kLinkPosMark : 0);
    written.set_link_length(0);
  }
  if (plan.music) {
    written.set_music_pos(static_cast<uint32_t>(offsets.music + 1));
    offsets.music += StoredSize(record, EntryPiece::kMusic);
  } else {
    written.set_music_pos(0);
    written.set_music_length(0);
  }
  written.set_attachment_count(plan.attachments);
  written.set_attachment_table_pos(plan.attachments > 0 ? static_cast<uint32_t>(offsets.tables)
                                                        : 0);
  offsets.tables += uint64_t{plan.attachments} * kAttachmentRecordSize;
  if (plan.summary) {
    written.set_summary_pos(static_cast<uint32_t>(offsets.summary + 1));
    offsets.summary += StoredSize(record, EntryPiece::kSummary);
  } else {
    written.set_summary_pos(0);
    written.set_summary_length(0);
  }
  return written;
}

// One line of the summary index: the summary upper-cased, without line breaks, and a
// blank after it (only the blank when the entry has no summary).
Result<std::string> BookWriter::SummaryIndexLine(const EntryRecord& record) const {
  std::string line;
  if (HasPiece(record, EntryPiece::kSummary)) {
    Result<std::string> summary = ReadEntryPiece(record, EntryPiece::kSummary, request_.sources);
    if (!summary.ok()) {
      return summary.status();
    }
    for (char byte : gbk::ToUpper(*summary)) {
      if (byte != '\r' && byte != '\n') {
        line += byte;
      }
    }
  }
  line += " \r\n";
  return line;
}

Status BookWriter::WriteEntryTable() {
  pack_resource_ =
      browse_ && !request_.resource_folder.empty() &&
      (Exists(request_.resource_folder) || Exists(ResourceStemOf(request_.resource_folder)));
  SectionOffsets offsets;
  bool summaries_met = false;
  for (size_t i = 0; i < request_.entries.size(); ++i) {
    const EntryRecord& record = *request_.entries[i].record;
    plans_.push_back(PlanEntry(record));
    const EntryRecord written = WrittenRecord(record, plans_.back(), offsets);
    if (Status status = book_->Write(AsChars(written.bytes())); !status.ok()) {
      return AtStep(status, kStepEntryTable);
    }
    if (pack_resource_) {
      summaries_met = summaries_met || plans_.back().summary;
      if (summaries_met) {
        progress_.Entry("需要处理摘要搜索索引,需要花些时间", i);
      }
      Result<std::string> line = SummaryIndexLine(record);
      if (!line.ok()) {
        return AtStep(line.status(), kStepEntryTable);
      }
      summary_index_ += *line;
    }
  }
  if (offsets.content > UINT32_MAX || offsets.link >= INT32_MAX || offsets.music > UINT32_MAX ||
      offsets.tables > UINT32_MAX || offsets.summary > UINT32_MAX) {
    return TooLarge(kStepEntryTable);
  }
  if (Status status = WriteSaveLog(); !status.ok()) {
    return AtStep(status, kStepSaveLog);
  }
  // The working backup keeps the records as they are in memory: pointing into the
  // stores, so that the book can be rebuilt from the stores after a failure.
  for (const WriterEntry& entry : request_.entries) {
    if (Status status = backup_->Write(AsChars(entry.record->bytes())); !status.ok()) {
      return AtStep(status, kStepWorkingBackup);
    }
  }
  return Status::Ok();
}

// The save log of the working root names the target and which working folder holds
// the stores its last save was made from.
Status BookWriter::WriteSaveLog() {
  std::error_code error;
  fs::path target = fs::absolute(request_.target, error);
  if (error) {
    target = request_.target;
  }
  const fs::path log = request_.working->root() / "filebak";
  Result<std::vector<std::string>> lines = ReadLocalLines(log);
  if (!lines.ok()) {
    return lines.status();
  }
  bool changed = false;
  for (const std::string& line :
       {target.string(), target.string() + ",,,," + request_.working->name()}) {
    if (std::find(lines->begin(), lines->end(), line) == lines->end()) {
      lines->push_back(line);
      changed = true;
    }
  }
  return changed ? WriteLocalLines(log, *lines) : Status::Ok();
}

Status BookWriter::WriteCatalogue() {
  std::string text;
  for (const WriterEntry& entry : request_.entries) {
    text.append(entry.depth, '\t');
    text += NormaliseNodeText(*entry.name);
    text += "\r\n";
  }
  const std::string block = EncodeBlock(text, Compression::kDefault, random_);
  header_.set_catalogue_text_length(static_cast<uint32_t>(block.size()));
  if (Status status = book_->Write(block); !status.ok()) {
    return AtStep(status, kStepCatalogue);
  }
  if (Status status = backup_->Write(block); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  for (const WriterEntry& entry : request_.entries) {
    if (Status status = backup_->Write(AsChars(entry.record->bytes())); !status.ok()) {
      return AtStep(status, kStepWorkingBackup);
    }
  }
  return Status::Ok();
}

// Copies every written item of one kind from its store into the new file, in catalogue
// order, and adds up their sizes.
Status BookWriter::WriteItems(EntryPiece piece, std::string_view text, uint64_t* total) {
  if (!text.empty()) {
    progress_.Report(text);
  }
  std::optional<FileRegion> store;
  *total = 0;
  for (size_t i = 0; i < plans_.size(); ++i) {
    const EntryPlan& plan = plans_[i];
    const bool written = piece == EntryPiece::kContent ? plan.content
                         : piece == EntryPiece::kLink  ? plan.link
                         : piece == EntryPiece::kMusic ? plan.music
                                                       : plan.summary;
    if (!written) {
      continue;
    }
    if (!text.empty()) {
      progress_.Entry(text, i);
    }
    const EntryRecord& record = *request_.entries[i].record;
    if (!store) {
      Result<FileRegion> opened = FileRegion::Open(StorePath(StoreOf(piece)));
      if (!opened.ok()) {
        return opened.status();
      }
      store.emplace(std::move(*opened));
    }
    Result<ItemLocation> item = LocateEntryPiece(record, piece, request_.sources);
    if (!item.ok()) {
      return item.status();
    }
    const StoredSpan span = SpanOf(*item);
    if (piece == EntryPiece::kContent) {
      CheckItemWord(*store, span.offset, i);
    }
    if (Status status = CopyBytes(*store, span.offset, span.length, *book_); !status.ok()) {
      return status;
    }
    *total += span.length;
  }
  return Status::Ok();
}

// A compressed document always has a zero item word; another word hints at damage,
// which the user is told of while the save goes on.
void BookWriter::CheckItemWord(const FileRegion& store, uint64_t word_at, size_t index) {
  const CompressionState state = request_.entries[index].record->compression_state();
  if (request_.prompts == nullptr || (state != CompressionState::kDocumentCompressed &&
                                      state != CompressionState::kBothCompressed)) {
    return;
  }
  std::string word;
  if (!store.ReadAt(word_at, 4, &word).ok() || word == std::string(4, '\0')) {
    return;
  }
  request_.prompts->Ask(Message{
      "提示2：第" + std::to_string(index + 1) +
          "个目录数据可能存在异常，请查看，如果有异常，则进行备份并打开备份文件！\n目录名：" +
          gbk::ToUtf8Lossy(*request_.entries[index].name),
      {},
      MessageButtons::kOk,
      MessageIcon::kWarning});
}

Status BookWriter::WriteContentAndLinks() {
  uint64_t content_total = 0;
  uint64_t link_total = 0;
  if (Status status =
          WriteItems(EntryPiece::kContent, "正在写正文数据(" + std::to_string(plans_.size()) + ")-",
                     &content_total);
      !status.ok()) {
    return AtStep(status, kStepContent);
  }
  if (Status status = WriteItems(EntryPiece::kLink, "", &link_total); !status.ok()) {
    return AtStep(status, kStepLink);
  }
  if (content_total > UINT32_MAX || link_total > UINT32_MAX) {
    return TooLarge(kStepLink);
  }
  header_.set_content_section_length(static_cast<uint32_t>(content_total));
  header_.set_link_section_length(static_cast<uint32_t>(link_total));
  return Status::Ok();
}

Status BookWriter::WriteHeader() {
  StampHeaderChecksum(header_);
  const std::string_view bytes = AsChars(header_.bytes());
  if (Status status = book_->Patch(0, bytes); !status.ok()) {
    return AtStep(status, kStepHeader);
  }
  if (Status status = backup_->Patch(0, bytes); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  if (Status status = backup_->Commit(); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  backup_.reset();
  return Status::Ok();
}

Result<uint32_t> BookWriter::Position() const {
  if (book_->position() > UINT32_MAX) {
    return Status::Error(std::string(kTooLargeMessage));
  }
  return static_cast<uint32_t>(book_->position());
}

// A file as one block (chunked beyond 2 MiB), streamed from disk; returns its length.
Result<uint64_t> BookWriter::WriteFileBlock(const fs::path& file) {
  Result<FileRegion> data = FileRegion::Open(file);
  if (!data.ok()) {
    return data.status();
  }
  const uint64_t begin = book_->position();
  if (Status status =
          EncodeChunked(*data, CompressionForFileName(file.filename().string()), random_, *book_);
      !status.ok()) {
    return status;
  }
  return book_->position() - begin;
}

// A page pack of `main_file` and its folder; returns the pack's size.
Result<uint64_t> BookWriter::WritePack(const fs::path& main_file) {
  const uint64_t begin = book_->position();
  if (Status status = EncodePagePack(main_file, random_, *book_); !status.ok()) {
    return status;
  }
  return book_->position() - begin;
}

// The settings record (rewritten at the end, once every field is known) and the
// sections that follow it back to back: annotation list, header picture, music, book
// picture and text format block.
Status BookWriter::WriteBlocksAfterSettings() {
  progress_.Report("正在写设置数据");
  settings_ = request_.blocks.settings;
  ClearStorageFields(settings_);
  settings_at_ = book_->position();
  if (Status status = book_->Write(AsChars(settings_.bytes())); !status.ok()) {
    return AtStep(status, kStepSettings);
  }
  uint64_t annotation_length = 0;
  if (!request_.blocks.annotations.empty()) {
    const std::string block =
        EncodeBlock(request_.blocks.annotations, Compression::kDefault, random_);
    if (Status status = book_->Write(block); !status.ok()) {
      return AtStep(status, kStepAnnotation);
    }
    annotation_length = block.size();
  }
  uint64_t header_picture_length = 0;
  if ((request_.mode == WriterMode::kSaveAs || request_.mode == WriterMode::kExecutable) &&
      Exists(request_.header_picture)) {
    progress_.Report("正在写标头图片数据");
    Result<uint64_t> length = WriteFileBlock(request_.header_picture);
    if (!length.ok()) {
      return AtStep(length.status(), kStepHeaderPicture);
    }
    header_picture_length = *length;
  }
  settings_.set_opening_mode(mode_);
  uint64_t music_length = 0;
  if (Status status =
          WriteItems(EntryPiece::kMusic, "正在写音乐数据(" + std::to_string(plans_.size()) + ")-",
                     &music_length);
      !status.ok()) {
    return AtStep(status, kStepMusic);
  }
  uint64_t book_picture_length = 0;
  if (request_.mode != WriterMode::kUpgrade && Exists(request_.book_picture)) {
    progress_.Report("正在写图片数据");
    Result<uint64_t> length = WriteFileBlock(request_.book_picture);
    if (!length.ok()) {
      return AtStep(length.status(), kStepBookPicture);
    }
    book_picture_length = *length;
  }
  if (Status status = book_->Write(AsChars(request_.blocks.text_format.bytes())); !status.ok()) {
    return AtStep(status, kStepBookPicture);
  }
  const uint64_t before_music = annotation_length + header_picture_length;
  if (before_music > UINT32_MAX || music_length > UINT32_MAX || book_picture_length > UINT32_MAX) {
    return TooLarge(kStepBookPicture);
  }
  settings_.set_annotation_length(static_cast<uint32_t>(annotation_length));
  settings_.set_header_picture_length(static_cast<uint32_t>(header_picture_length));
  settings_.set_blocks_before_music_length(static_cast<uint32_t>(before_music));
  settings_.set_music_section_length(static_cast<uint32_t>(music_length));
  settings_.set_book_picture_length(static_cast<uint32_t>(book_picture_length));
  return Status::Ok();
}

// The resource folder of a browse-mode book travels with it as a pack of its stem (an
// empty file, made when missing) and the folder, with the summary index put in first.
Status BookWriter::WriteResourcePack() {
  if (!pack_resource_) {
    return Status::Ok();
  }
  progress_.Report("正在写设置的图片数据");
  const fs::path& folder = request_.resource_folder;
  if (Status status =
          WriteFileAtomically(folder / "zydata", summary_index_, MissingFolder::kCreate);
      !status.ok()) {
    return AtStep(status, kStepResourcePack);
  }
  const fs::path stem = ResourceStemOf(folder);
  if (!Exists(stem)) {
    if (Status status = WriteFileAtomically(stem, ""); !status.ok()) {
      return AtStep(status, kStepResourcePack);
    }
  }
  Result<uint64_t> size = WritePack(stem);
  if (!size.ok()) {
    return AtStep(size.status(), kStepResourcePack);
  }
  if (*size > UINT32_MAX) {
    return TooLarge(kStepResourcePack);
  }
  settings_.set_resource_pack_size(static_cast<uint32_t>(*size));
  return Status::Ok();
}

Result<std::string> BookWriter::ReadStoredTable(const FileRegion& store,
                                                const EntryRecord& record) const {
  std::string table;
  if (Status read =
          store.ReadAt(record.attachment_table_pos(),
                       uint64_t{record.attachment_count()} * kAttachmentRecordSize, &table);
      !read.ok()) {
    return read;
  }
  return table;
}

// The attachment tables, each record pointing at its head's running offset in the
// attachment data that follows; then the data: per attachment its head and file.
Status BookWriter::WriteAttachments() {
  Result<uint32_t> tables_at = Position();
  if (!tables_at.ok()) {
    return AtStep(tables_at.status(), kStepAttachments);
  }
  settings_.set_attachment_tables_pos(*tables_at);
  std::optional<FileRegion> store;
  bool any = false;
  for (const EntryPlan& plan : plans_) {
    any = any || plan.attachments > 0;
  }
  if (any) {
    progress_.Report("正在写附件数据(" + std::to_string(plans_.size()) + ")-");
    Result<FileRegion> opened = FileRegion::Open(StorePath(Store::kAttachment));
    if (!opened.ok()) {
      return AtStep(opened.status(), kStepAttachments);
    }
    store.emplace(std::move(*opened));
  }
  uint64_t data_offset = 0;
  for (int pass = 0; pass < 2 && any; ++pass) {
    if (pass == 1) {
      Result<uint32_t> data_at = Position();
      if (!data_at.ok()) {
        return AtStep(data_at.status(), kStepAttachments);
      }
      settings_.set_attachment_data_pos(*data_at);
    }
    for (size_t i = 0; i < plans_.size(); ++i) {
      if (plans_[i].attachments == 0) {
        continue;
      }
      Result<std::string> table = ReadStoredTable(*store, *request_.entries[i].record);
      if (!table.ok()) {
        return AtStep(table.status(), kStepAttachments);
      }
      for (size_t j = 0; j < plans_[i].attachments; ++j) {
        auto record = AttachmentRecord::FromBytes(
            std::span(reinterpret_cast<const uint8_t*>(table->data()) + j * kAttachmentRecordSize,
                      kAttachmentRecordSize));
        const uint64_t length = kAttachmentHeadSize + uint64_t{record.stored_length()};
        Status status;
        if (pass == 0) {
          record.set_head_pos(static_cast<uint32_t>(data_offset));
          data_offset += length;
          status = data_offset > UINT32_MAX ? TooLarge(kStepAttachments)
                                            : book_->Write(AsChars(record.bytes()));
        } else {
          status = CopyBytes(*store, record.head_pos(), length, *book_);
        }
        if (!status.ok()) {
          return AtStep(status, kStepAttachments);
        }
      }
    }
  }
  if (!any) {
    settings_.set_attachment_data_pos(*tables_at);
  }
  return Status::Ok();
}

// The external-link list goes in as a pack of "outfile" (with its folder, when there
// is one), written into the working folder for the purpose.
Status BookWriter::WriteExternalLinks() {
  const fs::path outfile = request_.working->FilePath("outfile");
  const RemoveWhenDone remove(outfile);
  if (Status status = WriteFileAtomically(outfile, request_.external_links); !status.ok()) {
    return status;
  }
  Result<uint32_t> at = Position();
  if (!at.ok()) {
    return at.status();
  }
  Result<uint64_t> size = WritePack(outfile);
  if (!size.ok()) {
    return size.status();
  }
  settings_.set_external_link_pack_pos(*at);
  settings_.set_external_link_pack_size(static_cast<uint32_t>(*size));
  return Status::Ok();
}

// The summary section and the packs found by position: external links, web template
// and book configuration.
Status BookWriter::WriteTrailingPacks() {
  progress_.Report("正在写属性数据");
  Result<uint32_t> summary_at = Position();
  if (!summary_at.ok()) {
    return AtStep(summary_at.status(), kStepSummary);
  }
  settings_.set_summary_section_pos(*summary_at);
  uint64_t summary_length = 0;
  if (Status status = WriteItems(EntryPiece::kSummary, "", &summary_length); !status.ok()) {
    return AtStep(status, kStepSummary);
  }
  settings_.set_summary_section_length(static_cast<uint32_t>(summary_length));

  if (!request_.external_links.empty()) {
    progress_.Report("正在写外部链接数据");
    if (Status status = WriteExternalLinks(); !status.ok()) {
      return AtStep(status, kStepExternalLinks);
    }
  }

  progress_.Report("正在写网页模板数据");
  Result<uint32_t> template_at = Position();
  if (!template_at.ok()) {
    return AtStep(template_at.status(), kStepWebTemplate);
  }
  settings_.set_web_template_pack_pos(*template_at);
  const bool template_used =
      std::any_of(request_.entries.begin(), request_.entries.end(),
                  [](const WriterEntry& entry) { return entry.record->use_web_template(); });
  if (browse_ && request_.mode == WriterMode::kSaveAs && template_used &&
      Exists(request_.web_template_page)) {
    Result<uint64_t> size = WritePack(request_.web_template_page);
    if (!size.ok()) {
      return AtStep(size.status(), kStepWebTemplate);
    }
    settings_.set_web_template_pack_size(static_cast<uint32_t>(*size));
  }
  if (Exists(request_.configuration_file)) {
    progress_.Report("正在写文书配置文件");
    Result<uint64_t> size = WritePack(request_.configuration_file);
    if (!size.ok()) {
      return AtStep(size.status(), kStepWebTemplate);
    }
    settings_.set_configuration_pack_size(static_cast<uint32_t>(*size));
  }
  if (Result<uint32_t> end = Position(); !end.ok()) {
    return AtStep(end.status(), kStepWebTemplate);
  }
  return Status::Ok();
}

// The trailer, the final settings record, the file checksum, and the new file in the
// target's place.
Status BookWriter::Finish() {
  if (mode_ == OpeningMode::kNormal) {
    if (Status status = book_->Write(AsChars(header_.bytes())); !status.ok()) {
      return AtStep(status, kStepTrailer);
    }
  }
  if (Status status = book_->Patch(settings_at_, AsChars(settings_.bytes())); !status.ok()) {
    return AtStep(status, kStepTrailer);
  }
  progress_.Report("正在数据验证...");
  if (Status status = book_->Flush(); !status.ok()) {
    return AtStep(status, kStepFinish);
  }
  Result<uint32_t> checksum = FileChecksumOf(book_->path(), 0);
  if (!checksum.ok()) {
    return AtStep(checksum.status(), kStepFinish);
  }
  header_.set_file_checksum(*checksum);
  if (Status status = book_->Patch(kFileChecksumOffset, Fixed32(*checksum)); !status.ok()) {
    return AtStep(status, kStepFinish);
  }
  return AtStep(book_->Commit(&identity_), kStepFinish);
}

}  // namespace

Result<WrittenBook> WriteBook(WriteRequest& request) {
  BookWriter writer(request);
  return writer.Run();
}

Status CheckFreeSpace(uint64_t free_bytes, uint64_t needed_bytes, const fs::path& folder) {
  if (free_bytes >= kAmpleFreeSpace || free_bytes >= needed_bytes + kFreeSpaceMargin) {
    return Status::Ok();
  }
  return Status::Error("系统盘" + folder.string() + ":空间:" + std::to_string(free_bytes / kMiB) +
                       "M不足!" + std::to_string(needed_bytes / kMiB + kFreeSpaceMargin / kMiB) +
                       "，请先清理系统盘!");
}

// The marks are written into a copy of the book that then replaces it, not into the
// book in place: the marks and the file checksum lie apart, and a book whose marks
// were written but whose checksum was not (a crash, a full disk) would be refused as
// damaged when it is next opened, losing the whole book for a bookmark.
Status WriteBookmarkMarks(const fs::path& book_file, uint64_t start,
                          std::span<const uint8_t> marks) {
  Result<FileRegion> file = FileRegion::Open(book_file);
  if (!file.ok()) {
    return file.status();
  }
  std::string bytes;
  if (Status read = file->ReadAt(start, kBookHeaderSize, &bytes); !read.ok()) {
    return read;
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const SubSource book(*file, start, file->size() - std::min(file->size(), start));
  Result<bool> checksum_matches = FileChecksumMatches(book);
  if (!IsKnownBookMarker(header.book_marker()) || !HeaderChecksumMatches(header) ||
      !checksum_matches.ok() || !*checksum_matches) {
    return Status::Error("书签无法保存：文件校验出错 " + book_file.string());
  }
  const uint64_t record_size = EntryRecordSizeOf(header);
  const uint64_t records = start + kBookHeaderSize + header.notice_length();
  if (header.entry_count() != marks.size() || record_size <= kBookmarkMarkOffset ||
      records + record_size * marks.size() > file->size()) {
    return Status::Error("书签无法保存：目录与文件不符 " + book_file.string());
  }
  struct stat info {};
  if (::stat(book_file.c_str(), &info) == 0 && IsReadOnlyFile(info, book_file)) {
    return Status::Error(std::string(kReadOnlyTargetMessage));
  }
  Result<std::unique_ptr<OutputFile>> copy = OutputFile::CreateBeside(book_file);
  if (!copy.ok()) {
    return copy.status();
  }
  OutputFile& out = **copy;
  if (Status status = out.KeepPermissionsOf(book_file); !status.ok()) {
    return status;
  }
  size_t next = 0;  // the next mark to place
  std::string slice;
  for (uint64_t done = 0; done < file->size(); done += slice.size()) {
    if (Status read = file->ReadAt(done, std::min(kCopySlice, file->size() - done), &slice);
        !read.ok()) {
      return read;
    }
    for (uint64_t at = records + next * record_size + kBookmarkMarkOffset;
         next < marks.size() && at < done + slice.size(); ++next, at += record_size) {
      slice[at - done] = static_cast<char>(marks[next]);
    }
    if (Status status = out.Write(slice); !status.ok()) {
      return status;
    }
  }
  if (Status status = out.Flush(); !status.ok()) {
    return status;
  }
  Result<uint32_t> sum = FileChecksumOf(out.path(), start);
  if (!sum.ok()) {
    return sum.status();
  }
  if (Status status = out.Patch(start + kFileChecksumOffset, Fixed32(*sum)); !status.ok()) {
    return status;
  }
  return out.Commit();
}

}  // namespace mz
