#include "storage/book_writer.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "base/atomic_file.h"
#include "base/coding.h"
#include "base/gbk.h"
#include "base/line_file.h"
#include "base/same_file.h"
#include "storage/attachment_copies.h"
#include "storage/attachment_record.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"
#include "storage/folder_pack.h"
#include "storage/node_text.h"
#include "storage/store_organiser.h"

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

// The pieces that are items of a section of their own, in the order of the record.
constexpr std::array<EntryPiece, 4> kItemPieces = {EntryPiece::kContent, EntryPiece::kLink,
                                                   EntryPiece::kMusic, EntryPiece::kSummary};

size_t IndexOf(EntryPiece piece) {
  return static_cast<size_t>(piece);
}

// Gives an error the writer step it happened in, unless it has one already.
Status AtStep(const Status& status, int step) {
  if (status.ok() || status.step() != 0) {
    return status;
  }
  return status.WithStep(step);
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

// Reports progress: the texts of the steps and, in the long loops, the entry number
// every `every_` entries. Says the save is over when it goes.
class ProgressTexts {
 public:
  ProgressTexts(const SaveReports& reports, size_t entry_count)
      : reports_(reports),
        entry_count_(entry_count),
        every_(static_cast<size_t>(std::lround(static_cast<double>(entry_count) / 50 + 0.51))) {}
  ProgressTexts(const ProgressTexts&) = delete;
  ProgressTexts& operator=(const ProgressTexts&) = delete;
  ~ProgressTexts() { reports_.Finished(); }

  void Report(std::string_view text) { reports_.Step(text); }

  // `text` + the 1-based entry number, for every every_-th entry.
  void Entry(std::string_view text, size_t index) {
    if (!reports_.step || index % every_ != 0) {
      return;
    }
    reports_.Step(std::string(text) + std::to_string(index + 1));
    reports_.Advance(index, entry_count_);
  }

 private:
  const SaveReports& reports_;
  size_t entry_count_;
  size_t every_;
};

// What of an entry goes into the new file: which item pieces, and how many attachments
// (BookWriter::attachment_copies_ from first_attachment on).
struct EntryPlan {
  std::array<bool, kAllEntryPieces.size()> pieces{};
  uint32_t attachments = 0;
  size_t first_attachment = 0;
  bool attachments_from_file = false;  // the table or an attachment lies outside the store

  bool writes(EntryPiece piece) const { return pieces[IndexOf(piece)]; }
};

// Running offsets inside the sections, as the entry table records them, by piece (the
// attachments' offset is that of the attachment tables).
using SectionOffsets = std::array<uint64_t, kAllEntryPieces.size()>;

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
  settings.set_reserved_length(0);
  settings.set_resource_pack_size(0);
  settings.set_attachment_data_pos(0);
  settings.set_attachment_tables_pos(0);
  settings.set_summary_section({});
  settings.set_external_link_pack({});
  settings.set_web_template_pack({});
  settings.set_configuration_pack_size(0);
}

// The files pieces are copied from, each opened once for the whole save: the old book
// (through the descriptor the sources hold, when they hold one) and the stores. The old
// book stays open until the writer is done, after the new file has replaced it.
class PieceFiles {
 public:
  explicit PieceFiles(const EntryDataSources& sources) : sources_(sources) {}

  Result<const FileRegion*> Get(const fs::path& file) {
    if (sources_.open_book_file && file == sources_.book_file) {
      return sources_.open_book_file.get();
    }
    for (const auto& [path, region] : opened_) {
      if (path == file) {
        return region.get();
      }
    }
    Result<FileRegion> opened = FileRegion::Open(file);
    if (!opened.ok()) {
      return opened.status();
    }
    opened_.emplace_back(file, std::make_unique<FileRegion>(std::move(*opened)));
    return opened_.back().second.get();
  }

 private:
  const EntryDataSources& sources_;
  std::vector<std::pair<fs::path, std::unique_ptr<FileRegion>>> opened_;
};

// Copies ranges of files into the new file, joining a range that starts where the
// previous one ended in the same file into one copy: the untouched items of a section
// lie back to back in the old book and go over in one kernel copy. Flush before
// anything else is written to the sink.
class RangeCopier {
 public:
  explicit RangeCopier(ByteSink& out) : out_(out) {}

  Status Add(const FileRegion& file, uint64_t offset, uint64_t length) {
    if (file_ == &file && offset == offset_ + length_) {
      length_ += length;
      return Status::Ok();
    }
    if (Status status = Flush(); !status.ok()) {
      return status;
    }
    file_ = &file;
    offset_ = offset;
    length_ = length;
    return Status::Ok();
  }

  Status Flush() {
    const FileRegion* file = std::exchange(file_, nullptr);
    if (file == nullptr || length_ == 0) {
      return Status::Ok();
    }
    return CopyBytes(*file, offset_, std::exchange(length_, 0), out_);
  }

 private:
  ByteSink& out_;
  const FileRegion* file_ = nullptr;
  uint64_t offset_ = 0;
  uint64_t length_ = 0;
};

fs::path AbsolutePath(const fs::path& path) {
  std::error_code error;
  fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute;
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
        progress_(request.reports, request.entries.size()),
        mode_(WrittenMode(request)),
        browse_(mode_ == OpeningMode::kBrowse) {}

  Result<WrittenBook> Run();

 private:
  Status CheckRequest();
  Status CheckSpace();
  void PrepareHeader();
  Status PlanEntries();
  Status PlanAttachments(EntryRecord& record, size_t number, EntryPlan& plan);
  Status CheckTarget();
  Status CreateFiles();
  Status WriteProgramPart();
  Status WriteNotice();
  Status WriteEntryTable();
  Status WriteSaveLog();
  Status WriteBackupRecords();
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
  EntryRecord RecordAfterSave(const EntryRecord& held, const EntryRecord& written,
                              const EntryPlan& plan) const;
  // Gives `take` each entry's record as it reads once the new file is the book's file.
  Status ForEachRecordAfterSave(
      const std::function<Status(size_t index, const EntryRecord& after)>& take) const;
  Result<std::string> SummaryIndexLine(const EntryRecord& record) const;
  Result<uint64_t> WriteFileBlock(const fs::path& file);
  Result<uint64_t> WritePack(const fs::path& main_file);
  WrittenBook Written() const;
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
  bool becomes_book_file_ = false;
  const bool index_only_ = request_.big_file_index;
  PieceFiles files_{request_.sources};

  BookHeader header_;
  BookSettingsRecord settings_;
  std::optional<ReplacingSink> book_;
  std::optional<ReplacingSink> backup_;  // the working backup of header and entry table
  std::vector<EntryPlan> plans_;
  std::vector<AttachmentCopy> attachment_copies_;  // of every entry, in catalogue order
  std::string summary_index_;  // "zydata" of a browse-mode book, GBK
  uint64_t settings_at_ = 0;
  uint64_t start_ = 0;     // S: the program part's length in an executable, else 0
  FileIdentity identity_;  // of the new file
};

// The save as a sequence of steps, each of which ends the save when it fails. The
// sections are written in file order; lengths only known at the end are patched in.
Result<WrittenBook> BookWriter::Run() {
  using WriterStep = Status (BookWriter::*)();
  static constexpr WriterStep kBeforeWriting[] = {
      &BookWriter::CheckRequest,  // a mode and the working folder this writer can serve
      &BookWriter::CheckSpace,    // enough free space for the new file
  };
  static constexpr WriterStep kWriting[] = {
      &BookWriter::PlanEntries,               // what to copy from where
      &BookWriter::CheckTarget,               // the target may be replaced
      &BookWriter::CreateFiles,               // the new file and the working backup
      &BookWriter::WriteNotice,               // opening notice
      &BookWriter::WriteEntryTable,           // entry table, save log, backup records
      &BookWriter::WriteCatalogue,            // catalogue text
      &BookWriter::WriteContentAndLinks,      // content and link sections
      &BookWriter::WriteHeader,               // the header, now that its lengths are known
      &BookWriter::WriteBlocksAfterSettings,  // settings record up to the text format
      &BookWriter::WriteResourcePack,         // browse mode: the resource folder
      &BookWriter::WriteAttachments,          // attachment tables and data
      &BookWriter::WriteTrailingPacks,        // summaries, links, template, configuration
      &BookWriter::Finish,                    // trailer, checksum, the target replaced
  };
  for (WriterStep step : kBeforeWriting) {
    if (Status status = (this->*step)(); !status.ok()) {
      return status;
    }
  }
  progress_.Report("正在初始化数据");
  PrepareHeader();
  for (WriterStep step : kWriting) {
    if (Status status = (this->*step)(); !status.ok()) {
      return status;
    }
  }
  progress_.Report("数据保存成功");
  return Written();
}

Status BookWriter::CheckRequest() {
  if (request_.mode == WriterMode::kExecutable &&
      (request_.program == nullptr || request_.program->length > UINT32_MAX)) {
    return Status::InvalidArgument("可执行文件需要阅读程序", kStepCreate);
  }
  if (request_.working == nullptr) {
    return Status::InvalidArgument("保存需要工作目录", kStepStart);
  }
  return Status::Ok();
}

WrittenBook BookWriter::Written() const {
  WrittenBook written;
  written.blocks = request_.blocks;
  written.blocks.header = header_;
  written.blocks.settings = settings_;
  written.layout = ComputeBookLayout(header_, settings_, start_);
  written.identity = identity_;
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
  header_.set_big_file_mode(request_.big_file_index);
  header_.set_entry_record_size(kCurrentEntryRecordSize);
  header_.set_entry_count(static_cast<uint32_t>(request_.entries.size()));
  header_.set_file_checksum(0);
}

// Decides what each entry writes and where its attachments come from. When the new
// file replaces the book's own file, what it will not hold moves into the stores first:
// pieces this mode leaves out and every piece of the entries in the recycle bin.
Status BookWriter::PlanEntries() {
  progress_.Report("正在初始化数据-整理数据");
  becomes_book_file_ =
      request_.becomes_book_file || SameFile(request_.target, request_.sources.book_file);
  StoreOrganiser organiser(request_.sources, request_.reports);
  plans_.reserve(request_.entries.size());
  size_t number = 0;
  for (WriterEntry& entry : request_.entries) {
    ++number;
    EntryRecord& record = *entry.record;
    if (index_only_) {
      // The records are written as held: every piece must be in the data files.
      if (Status status = organiser.Organise(record, number); !status.ok()) {
        return AtStep(status, kStepOrganise);
      }
      plans_.emplace_back();
      continue;
    }
    DropUnkeptLinkData(record);
    EntryPlan plan = PlanEntry(record);
    if (becomes_book_file_) {
      for (EntryPiece piece : kItemPieces) {
        if (!plan.writes(piece) && record.has_piece(piece) &&
            record.piece_source(piece) != kInStore) {
          if (Status status = organiser.MovePiece(record, piece); !status.ok()) {
            return AtStep(status, kStepOrganise);
          }
        }
      }
    }
    if (Status status = PlanAttachments(record, number, plan); !status.ok()) {
      return AtStep(status, kStepOrganise);
    }
    plans_.push_back(plan);
  }
  if (!becomes_book_file_) {
    return Status::Ok();
  }
  for (EntryRecord* record : request_.recycled) {
    ++number;
    if (Status status = organiser.Organise(*record, number); !status.ok()) {
      return AtStep(status, kStepOrganise);
    }
  }
  return Status::Ok();
}

Status BookWriter::PlanAttachments(EntryRecord& record, size_t number, EntryPlan& plan) {
  if (plan.attachments == 0) {
    return Status::Ok();
  }
  const FileRegion* book = nullptr;
  if (!request_.sources.book_file.empty()) {
    Result<const FileRegion*> opened = files_.Get(request_.sources.book_file);
    book = opened.ok() ? *opened : nullptr;
  }
  Result<EntryAttachments> planned =
      PlanAttachmentCopies(record, number, request_.sources, book, request_.reports);
  if (!planned.ok()) {
    return planned.status();
  }
  if (planned->copies.empty()) {
    record.set_attachment_count(0);
    plan.attachments = 0;
    return Status::Ok();
  }
  plan.first_attachment = attachment_copies_.size();
  plan.attachments = static_cast<uint32_t>(planned->copies.size());
  plan.attachments_from_file = planned->from_file;
  attachment_copies_.insert(attachment_copies_.end(), planned->copies.begin(),
                            planned->copies.end());
  return Status::Ok();
}

Status BookWriter::CheckTarget() {
  struct stat info {};
  if (::stat(request_.target.c_str(), &info) != 0) {
    return Status::Ok();
  }
  if (S_ISDIR(info.st_mode)) {
    return Status::IoError(std::string(kTargetOpenErrorMessage), kStepCreate);
  }
  if (IsReadOnlyFile(request_.target)) {
    return Status::Refused(std::string(kReadOnlyTargetMessage), kStepReadOnly);
  }
  return Status::Ok();
}

Status BookWriter::CreateFiles() {
  Result<ReplacingFile> book = ReplacingFile::Create(request_.target);
  if (!book.ok()) {
    return Status::IoError(std::string(kTargetOpenErrorMessage), kStepCreate);
  }
  book_.emplace(std::move(*book));
  if (Status status = WriteProgramPart(); !status.ok()) {
    return AtStep(status, kStepCreate);
  }
  if (!request_.records_save) {
    return AtStep(book_->Write(std::string(kBookHeaderSize, '\0')), kStepCreate);
  }
  const fs::path backup_path = request_.working->FilePath("bf" + request_.working->name() + ".tmp");
  Result<ReplacingFile> backup = ReplacingFile::Create(backup_path);
  if (!backup.ok()) {
    return AtStep(backup.status(), kStepWorkingBackup);
  }
  backup_.emplace(std::move(*backup));
  // Placeholders: the headers are written once every length is known.
  const std::string placeholder(kBookHeaderSize, '\0');
  if (Status status = book_->Write(placeholder); !status.ok()) {
    return AtStep(status, kStepCreate);
  }
  return AtStep(backup_->Write(placeholder), kStepWorkingBackup);
}

// An executable starts with the reader program; the book follows it.
Status BookWriter::WriteProgramPart() {
  if (request_.mode != WriterMode::kExecutable) {
    return Status::Ok();
  }
  const ProgramPart& program = *request_.program;
  Result<FileRegion> source = FileRegion::Open(program.file, 0, program.length);
  if (!source.ok()) {
    return source.status();
  }
  if (source->size() != program.length) {
    return Status::IoError("阅读程序不完整：" + program.file.string());
  }
  if (Status status = source->CopyTo(0, program.length, *book_); !status.ok()) {
    return status;
  }
  start_ = program.length;
  return Status::Ok();
}

Status BookWriter::WriteNotice() {
  std::string notice = request_.blocks.notice;
  const uint8_t key = header_.notice_key();
  for (char& byte : notice) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) + key);
  }
  if (notice.size() > UINT32_MAX) {
    return StoreTooLarge(kStepNotice);
  }
  header_.set_notice_length(static_cast<uint32_t>(notice.size()));
  return AtStep(book_->Write(notice), kStepNotice);
}

EntryPlan BookWriter::PlanEntry(const EntryRecord& record) const {
  EntryPlan plan;
  const DocumentKind kind = record.document_kind();
  // A page-flip book holds only what its pages show.
  plan.pieces[IndexOf(EntryPiece::kContent)] =
      record.has_piece(EntryPiece::kContent) &&
      (!page_flip_ || kind == DocumentKind::kRichText || kind == DocumentKind::kJpegPicture ||
       kind == DocumentKind::kGifPicture || kind == DocumentKind::kTiffPicture ||
       kind == DocumentKind::kBmpPicture);
  // The page picture of a web page is of use only to the page-flip view.
  const bool page_picture =
      kind == DocumentKind::kWebPageFolder && record.content_form() == ContentForm::kStored;
  plan.pieces[IndexOf(EntryPiece::kLink)] = record.has_piece(EntryPiece::kLink) &&
                                            KeepsLinkData(record) &&
                                            !(page_picture && browse_ && !page_flip_);
  plan.pieces[IndexOf(EntryPiece::kMusic)] = record.has_piece(EntryPiece::kMusic);
  plan.pieces[IndexOf(EntryPiece::kSummary)] = record.has_piece(EntryPiece::kSummary);
  plan.attachments = page_flip_ ? 0 : record.attachment_count();
  return plan;
}

// The record as the new file stores it: positions are running offsets in the file's
// sections (+1 where 0 means none), pieces the file leaves out have none.
EntryRecord BookWriter::WrittenRecord(const EntryRecord& record, const EntryPlan& plan,
                                      SectionOffsets& offsets) const {
  EntryRecord written = record;
  for (EntryPiece piece : kItemPieces) {
    PiecePlace place = record.piece(piece);
    uint64_t& offset = offsets[IndexOf(piece)];
    if (plan.writes(piece)) {
      place.pos = static_cast<int64_t>(offset + 1);
      offset += StoredSize(record, piece);
    } else {
      const bool keep_mark = piece == EntryPiece::kLink && record.link_pos_is_mark();
      place.pos = keep_mark ? EntryRecord::kLinkPosMark : 0;
      place.length = 0;
    }
    written.set_piece(piece, place);
  }
  if (!plan.writes(EntryPiece::kContent)) {
    written.set_plain_text_length(0);
  }
  PiecePlace tables = record.piece(EntryPiece::kAttachments);
  uint64_t& tables_offset = offsets[IndexOf(EntryPiece::kAttachments)];
  tables.length = plan.attachments;
  tables.pos = plan.attachments > 0 ? static_cast<uint32_t>(tables_offset) : 0;
  tables_offset += uint64_t{plan.attachments} * kAttachmentRecordSize;
  written.set_piece(EntryPiece::kAttachments, tables);
  // Flags are written as every save has written them, wherever the piece came from.
  written.SetLocationFlagsToStores();
  return written;
}

// The record as it reads once the new file is the book's file: a piece read from the
// stores stays there; every other piece written is found in the new file.
EntryRecord BookWriter::RecordAfterSave(const EntryRecord& held, const EntryRecord& written,
                                        const EntryPlan& plan) const {
  EntryRecord after = held;
  std::array<uint8_t, kAllEntryPieces.size()> sources{};
  for (EntryPiece piece : kItemPieces) {
    sources[IndexOf(piece)] = held.piece_source(piece);
  }
  for (EntryPiece piece : kItemPieces) {
    if (plan.writes(piece) && sources[IndexOf(piece)] != kInStore) {
      PiecePlace place = written.piece(piece);
      place.location = kInBookFile;
      after.set_piece(piece, place);
    }
  }
  if (plan.attachments > 0 && plan.attachments_from_file) {
    PiecePlace tables = written.piece(EntryPiece::kAttachments);
    tables.location = kInBookFile;
    after.set_piece(EntryPiece::kAttachments, tables);
  }
  return after;
}

Status BookWriter::ForEachRecordAfterSave(
    const std::function<Status(size_t index, const EntryRecord& after)>& take) const {
  SectionOffsets offsets{};
  for (size_t i = 0; i < request_.entries.size(); ++i) {
    const EntryRecord& held = *request_.entries[i].record;
    const EntryRecord written = WrittenRecord(held, plans_[i], offsets);
    if (Status status = take(i, RecordAfterSave(held, written, plans_[i])); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

// One line of the summary index: the summary upper-cased, without line breaks, and a
// blank after it (only the blank when the entry has no summary).
Result<std::string> BookWriter::SummaryIndexLine(const EntryRecord& record) const {
  std::string line;
  if (record.has_piece(EntryPiece::kSummary)) {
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
  SectionOffsets offsets{};
  bool summaries_met = false;
  for (size_t i = 0; i < request_.entries.size(); ++i) {
    const EntryRecord& record = *request_.entries[i].record;
    const EntryRecord written = index_only_ ? record : WrittenRecord(record, plans_[i], offsets);
    if (Status status = book_->Write(AsChars(written.bytes())); !status.ok()) {
      return AtStep(status, kStepEntryTable);
    }
    if (pack_resource_) {
      summaries_met = summaries_met || plans_[i].writes(EntryPiece::kSummary);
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
  for (EntryPiece piece : kAllEntryPieces) {
    // Link positions are signed: -1 is a mark.
    const uint64_t limit = piece == EntryPiece::kLink ? INT32_MAX - 1 : UINT32_MAX;
    if (offsets[IndexOf(piece)] > limit) {
      return StoreTooLarge(kStepEntryTable);
    }
  }
  if (!backup_) {
    return Status::Ok();
  }
  if (Status status = WriteSaveLog(); !status.ok()) {
    return AtStep(status, kStepSaveLog);
  }
  return AtStep(WriteBackupRecords(), kStepWorkingBackup);
}

// The working backup keeps the records as they read after this save: pointing into the
// stores and, for what was not edited, into the new file, which the backup names at its
// end, so that the book can be rebuilt after a failure (book_recovery.h).
Status BookWriter::WriteBackupRecords() {
  return ForEachRecordAfterSave([this](size_t, const EntryRecord& after) {
    return backup_->Write(AsChars(after.bytes()));
  });
}

// The save log of the working root names the target and which working folder holds
// the stores its last save was made from.
Status BookWriter::WriteSaveLog() {
  const fs::path target = AbsolutePath(request_.target);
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
  if (!backup_) {
    return Status::Ok();
  }
  if (Status status = backup_->Write(block); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  if (Status status = WriteBackupRecords(); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  return AtStep(backup_->Write(AbsolutePath(request_.target).string()), kStepWorkingBackup);
}

// Copies every written item of one kind from its store into the new file, in catalogue
// order, and adds up their sizes.
Status BookWriter::WriteItems(EntryPiece piece, std::string_view text, uint64_t* total) {
  if (!text.empty()) {
    progress_.Report(text);
  }
  RangeCopier copier(*book_);
  *total = 0;
  for (size_t i = 0; i < plans_.size(); ++i) {
    if (!plans_[i].writes(piece)) {
      continue;
    }
    if (!text.empty()) {
      progress_.Entry(text, i);
    }
    const EntryRecord& record = *request_.entries[i].record;
    Result<ItemLocation> item = LocateEntryPiece(record, piece, request_.sources);
    if (!item.ok()) {
      return item.status();
    }
    Result<const FileRegion*> file = files_.Get(item->file);
    if (!file.ok()) {
      return file.status();
    }
    const Extent stored = item->stored();
    if (piece == EntryPiece::kContent) {
      CheckItemWord(**file, stored.offset, i);
    }
    if (Status status = copier.Add(**file, stored.offset, stored.length); !status.ok()) {
      return status;
    }
    *total += stored.length;
  }
  return copier.Flush();
}

// A compressed document always has a zero item word; another word hints at damage,
// which the user is told of while the save goes on.
void BookWriter::CheckItemWord(const FileRegion& store, uint64_t word_at, size_t index) {
  const CompressionState state = request_.entries[index].record->compression_state();
  if (!request_.reports.damage || (state != CompressionState::kDocumentCompressed &&
                                   state != CompressionState::kBothCompressed)) {
    return;
  }
  std::string word;
  if (!store.ReadAt(word_at, 4, &word).ok() || word == std::string(4, '\0')) {
    return;
  }
  request_.reports.Damage(
      "提示2：第" + std::to_string(index + 1) +
      "个目录数据可能存在异常，请查看，如果有异常，则进行备份并打开备份文件！\n目录名：" +
      gbk::ToUtf8Lossy(*request_.entries[index].name));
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
    return StoreTooLarge(kStepLink);
  }
  header_.set_content_section_length(static_cast<uint32_t>(content_total));
  header_.set_link_section_length(static_cast<uint32_t>(link_total));
  return Status::Ok();
}

Status BookWriter::WriteHeader() {
  StampHeaderChecksum(header_);
  const std::string_view bytes = AsChars(header_.bytes());
  if (Status status = book_->Patch(start_, bytes); !status.ok()) {
    return AtStep(status, kStepHeader);
  }
  if (!backup_) {
    return Status::Ok();
  }
  if (Status status = backup_->Patch(0, bytes); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  if (Status status = backup_->file().Commit(); !status.ok()) {
    return AtStep(status, kStepWorkingBackup);
  }
  backup_.reset();
  return Status::Ok();
}

Result<uint32_t> BookWriter::Position() const {
  if (book_->position() > UINT32_MAX) {
    return StoreTooLarge();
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

// A book-level pack section: a zero word, then the page pack of `main_file` and its
// folder (which begins with its own zero word). Returns the section's size, the word
// included, as the size fields hold it.
Result<uint64_t> BookWriter::WritePack(const fs::path& main_file) {
  const uint64_t begin = book_->position();
  if (Status status = book_->Write(std::string(4, '\0')); !status.ok()) {
    return status;
  }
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
    return StoreTooLarge(kStepBookPicture);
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
    return StoreTooLarge(kStepResourcePack);
  }
  settings_.set_resource_pack_size(static_cast<uint32_t>(*size));
  return Status::Ok();
}

// The attachment tables, each record pointing at its head's running offset in the
// attachment data that follows; then the data: per attachment its head and file.
Status BookWriter::WriteAttachments() {
  Result<uint32_t> tables_at = Position();
  if (!tables_at.ok()) {
    return AtStep(tables_at.status(), kStepAttachments);
  }
  settings_.set_attachment_tables_pos(*tables_at);
  settings_.set_attachment_data_pos(*tables_at);
  if (attachment_copies_.empty()) {
    return Status::Ok();
  }
  progress_.Report("正在写附件数据(" + std::to_string(plans_.size()) + ")-");
  uint64_t data_offset = 0;
  for (const AttachmentCopy& copy : attachment_copies_) {
    AttachmentRecord record = copy.record;
    record.set_head_pos(static_cast<uint32_t>(data_offset));
    data_offset += copy.length;
    if (data_offset > UINT32_MAX) {
      return StoreTooLarge(kStepAttachments);
    }
    if (Status status = book_->Write(AsChars(record.bytes())); !status.ok()) {
      return AtStep(status, kStepAttachments);
    }
  }
  Result<uint32_t> data_at = Position();
  if (!data_at.ok()) {
    return AtStep(data_at.status(), kStepAttachments);
  }
  settings_.set_attachment_data_pos(*data_at);
  RangeCopier copier(*book_);
  for (const AttachmentCopy& copy : attachment_copies_) {
    Result<const FileRegion*> file =
        files_.Get(copy.from_file ? copy.file : StorePath(Store::kAttachment));
    if (!file.ok()) {
      return AtStep(file.status(), kStepAttachments);
    }
    if (Status status = copier.Add(**file, copy.head_at, copy.length); !status.ok()) {
      return AtStep(status, kStepAttachments);
    }
  }
  return AtStep(copier.Flush(), kStepAttachments);
}

// The external-link list goes in as a pack of "outfile" (with its folder, when there
// is one), written into the working folder for the purpose.
Status BookWriter::WriteExternalLinks() {
  if (index_only_) {
    return Status::Ok();  // the list lives in the data folder
  }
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
  settings_.set_external_link_pack({*at, *size});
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
  Extent summaries{*summary_at, 0};
  if (Status status = WriteItems(EntryPiece::kSummary, "", &summaries.length); !status.ok()) {
    return AtStep(status, kStepSummary);
  }
  settings_.set_summary_section(summaries);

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
  Extent web_template{*template_at, 0};
  const bool template_used =
      std::any_of(request_.entries.begin(), request_.entries.end(),
                  [](const WriterEntry& entry) { return entry.record->use_web_template(); });
  if (browse_ && request_.mode == WriterMode::kSaveAs && template_used &&
      Exists(request_.web_template_page)) {
    Result<uint64_t> size = WritePack(request_.web_template_page);
    if (!size.ok()) {
      return AtStep(size.status(), kStepWebTemplate);
    }
    web_template.length = *size;
  }
  settings_.set_web_template_pack(web_template);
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
  Result<uint32_t> checksum = PatchFileChecksum(book_->file(), start_);
  if (!checksum.ok()) {
    return AtStep(checksum.status(), kStepFinish);
  }
  header_.set_file_checksum(*checksum);
  if (request_.program != nullptr && request_.program->seal) {
    const uint64_t book_length = book_->position() - start_;
    if (Status status = request_.program->seal(book_->file(), book_length); !status.ok()) {
      return AtStep(status, kStepFinish);
    }
  }
  struct stat info {};
  if (Status status = book_->file().Commit(&info); !status.ok()) {
    return AtStep(status, kStepFinish);
  }
  identity_ = IdentityOf(info);
  if (becomes_book_file_) {
    // The new file is in place: what was read from the old one is found in it now.
    (void)ForEachRecordAfterSave([this](size_t index, const EntryRecord& after) {
      *request_.entries[index].record = after;
      return Status::Ok();
    });
  }
  return Status::Ok();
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
  return Status::Refused("系统盘" + folder.string() + ":空间:" + std::to_string(free_bytes / kMiB) +
                         "M不足!" + std::to_string(needed_bytes / kMiB + kFreeSpaceMargin / kMiB) +
                         "，请先清理系统盘!");
}

}  // namespace mz
