#include "storage/book_reader.h"

#include <algorithm>
#include <system_error>

#include "base/clock.h"
#include "base/coding.h"
#include "base/gbk.h"
#include "base/memory_advice.h"
#include "base/random.h"
#include "base/short_string.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"
#include "storage/carried_book.h"
#include "storage/catalogue_text.h"
#include "storage/folder_pack.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

// Loader step numbers, reported with a failure.
enum LoaderStep {
  kStepHeader = 2,
  kStepRecordsSize = 7,
  kStepCatalogue = 12,
  kStepRecords = 13,
  kStepAnnotations = 16,
  kStepTextFormat = 17,
  kStepExternalLinks = 18,
  kStepWebTemplate = 19,
  kStepConfiguration = 20,
  kStepResources = 10,
};

Status StepError(const Status& status, int step) {
  return status.WithStep(step);
}

bool AllBytesAre(std::span<const uint8_t> bytes, uint8_t value) {
  return std::all_of(bytes.begin(), bytes.end(), [value](uint8_t byte) { return byte == value; });
}

// Books of these writer versions were written without valid checksums.
bool SkipsChecksums(std::string_view version) {
  return version == "5.2.4" || version == "5.2.4.8";
}

Result<BookHeader> ReadHeader(const ByteSource& book) {
  std::string bytes;
  if (book.size() < kBookHeaderSize || !book.ReadAt(0, kBookHeaderSize, &bytes).ok()) {
    return Status::Damaged(std::string(kBookDamagedMessage));
  }
  return BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// The header fields a reader of today expects from books of older writers.
void ConvertOlderHeader(BookHeader& header) {
  const std::string version = header.writer_version();
  if (VersionBelow(version, "7.7.6")) {
    header.set_data_generation(2);
  }
  if (VersionBelow(version, "5.0.2")) {
    header.set_skin(0);
  }
  if (VersionBelow(version, "6.5.1")) {
    header.set_big_file_mode(false);
  }
  if (VersionBelow(version, "8.1.8")) {
    header.set_browse_option(0);
  }
}

// The newest writer version whose records still need completing.
constexpr std::string_view kNewestOlderRecords = "8.9.52";

// Brings a record of an older writer up to date.
void CompleteOlderRecord(EntryRecord& record, std::string_view version, RandomSource& random,
                         const LocalTime& now) {
  auto bytes = record.mutable_bytes();
  if (VersionBelow(version, "1.5")) {
    record.set_link_length(0);
  }
  if (VersionBelow(version, "4.8")) {
    record.set_document_kind(DocumentKind::kRichText);
  }
  if (VersionBelow(version, "5.0")) {
    std::fill(bytes.begin() + 20, bytes.begin() + 37, 0);
  }
  if (VersionBelow(version, "5.0.6")) {
    bytes[40] = 0;
  }
  if (VersionBelow(version, "5.1.5")) {
    bytes[41] = 0;
  }
  if (VersionBelow(version, "5.9.0")) {
    record.set_summary_pos(0);
    record.set_summary_length(0);
  }
  if (VersionBelow(version, "5.9.6")) {
    bytes[65] = 0;
    bytes[66] = 0;
  }
  if (VersionBelow(version, "6.4.3")) {
    record.set_hidden_mark(HiddenMark::kShown);
  }
  if (VersionBelow(version, "6.8.3")) {
    record.set_expand_on_open(false);
  }
  if (VersionBelow(version, "7.0.2")) {
    record.set_content_form(ContentForm::kStored);
  }
  if (VersionBelow(version, "7.2.1")) {
    record.set_catalogue_font_size(0);
    record.set_catalogue_font_colour(0);
  }
  if (VersionBelow(version, "7.3.1")) {
    // The fields a 96-byte record lacks get the values of a new record.
    const EntryRecord fresh = EntryRecord::CreateNew(false, now, random);
    record.set_entry_id(fresh.entry_id());
    record.set_created(fresh.created());
    record.set_modified(fresh.modified());
    std::copy(fresh.reading_password_block().begin(), fresh.reading_password_block().end(),
              record.mutable_reading_password_block().begin());
    std::copy(fresh.pdf_display().begin(), fresh.pdf_display().end(),
              record.mutable_pdf_display().begin());
  }
  if (VersionBelow(version, "8.9.52")) {
    static constexpr uint8_t kPdfDefaults[] = {1, 1, 0, 2, 0, 0};  // bytes 247..252
    std::copy(std::begin(kPdfDefaults), std::end(kPdfDefaults), bytes.begin() + 247);
  }
}

// What every record gets, whatever wrote it.
void CompleteRecord(EntryRecord& record, RandomSource& random) {
  auto bytes = record.mutable_bytes();
  bytes[246] = 0;
  if (bytes[214] > 20) {
    bytes[214] = static_cast<uint8_t>(random.Between(31, 230));
  }
}

// What the loader does to every record it reads, and what it needs for that.
struct RecordFixes {
  std::string_view version;  // the writer version of the book
  bool older_records;        // records of a writer older than today's need completing
  bool reading_only;         // the book opens read-only or in browse mode
  bool big_file_mode;        // location flags name the stores instead of the book
  RandomSource& random;
  LocalTime now;
};

void FixRecord(EntryRecord& record, const RecordFixes& fixes) {
  if (fixes.older_records) {
    CompleteOlderRecord(record, fixes.version, fixes.random, fixes.now);
  }
  CompleteRecord(record, fixes.random);
  if (fixes.big_file_mode) {
    record.SetLocationFlagsToStores();
  } else {
    record.ClearLocationFlags();
  }
  const DocumentKind kind = record.document_kind();
  if (fixes.reading_only &&
      (kind == DocumentKind::kWordDocument || kind == DocumentKind::kExcelWorkbook ||
       kind == DocumentKind::kPresentation)) {
    record.set_internal_files_link_mark(true);
  }
}

Result<std::string> ReadBlockAt(const ByteSource& file, uint64_t position, uint64_t length) {
  StringSink sink;
  if (Status status = DecodeChunked(SubSource(file, position, length), sink); !status.ok()) {
    return status;
  }
  return std::move(sink.data());
}

// A text file unpacked from a pack, read and deleted with its folder.
Result<std::string> TakeUnpackedText(const fs::path& main_file) {
  std::string text;
  {
    Result<FileRegion> file = FileRegion::Open(main_file);
    if (!file.ok()) {
      return file.status();
    }
    if (Status read = file->ReadAt(0, file->size(), &text); !read.ok()) {
      return read;
    }
  }
  std::error_code ignored;
  fs::remove(main_file, ignored);
  fs::path folder = main_file;
  folder += ".files";
  fs::remove_all(folder, ignored);
  return text;
}

// Unpacks the pack of a book-level pack section.
Result<fs::path> UnpackAt(const ByteSource& file, const Extent& section,
                          const fs::path& destination) {
  const Extent pack = PackInSection(section);
  return DecodePack(SubSource(file, pack.offset, pack.length), destination);
}

// The text format block is usable when its values are in their ranges.
bool TextFormatUsable(const TextFormatBlock& block) {
  const auto bytes = block.bytes();
  const int32_t font_size = GetI32(bytes, 52);
  const std::string probe = ReadShortString(bytes, 88, kTextFormatBlockSize - 88);
  return font_size > 0 && font_size <= 50 && probe.find('.') != std::string::npos &&
         GetI32(bytes, 84) <= 10;
}

}  // namespace

Result<uint64_t> LocateBook(const fs::path& file) {
  Result<FileRegion> opened = FileRegion::Open(file);
  if (!opened.ok()) {
    return opened.status();
  }
  return LocateBook(*opened);
}

Result<uint64_t> LocateBook(const ByteSource& file) {
  Result<BookHeader> header = ReadHeader(file);
  if (header.ok() && IsKnownBookMarker(header->book_marker())) {
    return uint64_t{0};
  }
  // The reader program of this system: the locator lives in its own section.
  Result<std::optional<uint64_t>> carried = LocateCarriedBook(file);
  if (!carried.ok()) {
    return carried.status();
  }
  if (carried->has_value()) {
    return **carried;
  }
  constexpr uint64_t kLocatorOffset = 940;
  std::string head;
  std::string locator;
  if (!file.ReadAt(0, 2, &head).ok() || head != "MZ" ||
      !file.ReadAt(kLocatorOffset, 16, &locator).ok()) {
    return uint64_t{0};
  }
  const auto* values = reinterpret_cast<const uint8_t*>(locator.data());
  if (DecodeFixed32(values) > 256 && DecodeFixed32(values + 12) != 0) {
    return uint64_t{DecodeFixed32(values + 4)};
  }
  return uint64_t{0};
}

Result<std::string> ReadOpeningNotice(const ByteSource& source, uint64_t start,
                                      const BookHeader& header) {
  std::string notice;
  if (header.notice_length() == 0) {
    return notice;
  }
  if (Status read = source.ReadAt(start + kBookHeaderSize, header.notice_length(), &notice);
      !read.ok()) {
    return read;
  }
  for (char& byte : notice) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) - header.notice_key());
  }
  return notice;
}

Result<std::string> ReadOpeningNotice(const fs::path& file, uint64_t start,
                                      const BookHeader& header) {
  Result<FileRegion> book = FileRegion::Open(file);
  if (!book.ok()) {
    return book.status();
  }
  return ReadOpeningNotice(*book, start, header);
}

Result<BookHeader> CheckBook(const fs::path& file, uint64_t start) {
  Result<FileRegion> opened = FileRegion::Open(file);
  if (!opened.ok()) {
    return opened.status();
  }
  return CheckBook(*opened, start);
}

Result<BookHeader> CheckBook(const ByteSource& file, uint64_t start) {
  const SubSource book(file, start, UINT64_MAX);
  if (start == 0 && book.size() < kBookHeaderSize) {
    return Status::NotABook(std::string(kNotABookMessage) + "：" + std::string(kTooShortReason) +
                            "（" + std::to_string(book.size()) + "字节）");
  }
  Result<BookHeader> header = ReadHeader(book);
  if (!header.ok()) {
    return header.status();
  }
  const auto bytes = header->bytes();
  if (AllBytesAre(bytes.subspan(112, 5), 255) && AllBytesAre(bytes.subspan(130, 20), 255)) {
    return Status::Damaged(std::string(kBookIncompleteMessage));
  }
  // The marker first: a file that is no book at all must not be taken for one of a
  // newer version.
  if (!IsKnownBookMarker(header->book_marker())) {
    return Status::NotABook(std::string(kNotABookMessage) + "：" + std::string(kNoMarkerReason));
  }
  const std::string version = header->writer_version();
  if (header->data_generation() >= 3 && VersionAbove(version, "7.7.5")) {
    return Status::Refused(std::string(kNewerDataMessage));
  }
  if (!SkipsChecksums(version)) {
    Result<bool> file_ok = FileChecksumMatches(book);
    if (!file_ok.ok()) {
      return file_ok.status();
    }
    if (!*file_ok || !HeaderChecksumMatches(*header)) {
      return Status::Damaged(std::string(kChecksumMessage));
    }
  }
  if (!VersionBelow(version, "7.3.1") && header->entry_record_size() > kCurrentEntryRecordSize) {
    return Status::Refused(std::string(kNewerRecordsMessage));
  }
  return header;
}

Result<LoadedBook> LoadBook(const fs::path& file, const LoadOptions& options) {
  Result<FileRegion> opened = FileRegion::Open(file, 0, UINT64_MAX);
  if (!opened.ok()) {
    return StepError(opened.status(), kStepHeader);
  }
  return LoadBook(*opened, file, options);
}

Result<LoadedBook> LoadBook(const ByteSource& source, const fs::path& file,
                            const LoadOptions& options) {
  SubSource book(source, options.start, UINT64_MAX);
  Result<BookHeader> read_header = ReadHeader(book);
  if (!read_header.ok()) {
    return StepError(read_header.status(), kStepHeader);
  }
  LoadedBook loaded;
  if (Result<FileIdentity> identity = IdentifyFile(file); identity.ok()) {
    loaded.identity = *identity;
  }
  BookHeader& header = loaded.blocks.header;
  header = *read_header;
  ConvertOlderHeader(header);
  const std::string version = header.writer_version();

  // Opening mode; a mode byte that names none opens read-only, the safe side.
  loaded.mode = DecodeOpeningMode(header).value_or(OpeningMode::kReadOnly);
  if (options.browse_locked) {
    loaded.mode = OpeningMode::kBrowse;
  }
  const bool reading_only = loaded.mode != OpeningMode::kNormal;

  // The opening notice, keyed by the notice key.
  if (Result<std::string> notice = ReadOpeningNotice(source, options.start, header); notice.ok()) {
    loaded.blocks.notice = std::move(*notice);
  } else {
    return StepError(notice.status(), kStepHeader);
  }

  // The settings record, then the whole layout.
  const uint32_t record_size = EntryRecordSizeOf(header);
  if (record_size > kCurrentEntryRecordSize) {
    return StepError(Status::Refused(std::string(kNewerRecordsMessage)), kStepRecordsSize);
  }
  if (record_size < kEntryRecordSizeOldest) {
    // No writer ever made records this small: the size field is damaged, and the entry
    // count could claim any number of empty records.
    return StepError(Status::Damaged(std::string(kBookDamagedMessage)), kStepRecordsSize);
  }
  std::string bytes;
  if (Status read = source.ReadAt(SettingsRecordPosition(header, options.start),
                                  kBookSettingsRecordSize, &bytes);
      !read.ok()) {
    return StepError(read, kStepRecordsSize);
  }
  loaded.blocks.settings = BookSettingsRecord::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  const BookSettingsRecord& settings = loaded.blocks.settings;
  loaded.settings_reset = settings.notes_file_name().find(".bj") == std::string::npos;
  loaded.layout = ComputeBookLayout(header, settings, options.start);
  const BookLayout& layout = loaded.layout;

  // Browse mode brings its own resource folder.
  if (loaded.mode == OpeningMode::kBrowse && layout.resource_pack &&
      !options.resource_root.empty()) {
    Result<fs::path> stem = UnpackAt(source, *layout.resource_pack, options.resource_root);
    if (!stem.ok()) {
      return StepError(stem.status(), kStepResources);
    }
    loaded.resource_stem = *stem;
  }

  // The catalogue text.
  std::string catalogue;
  if (header.catalogue_text_length() > 0) {
    if (VersionAbove(version, "5.0.5")) {
      Result<std::string> text =
          ReadBlockAt(source, layout.catalogue, header.catalogue_text_length());
      if (!text.ok()) {
        return StepError(text.status(), kStepCatalogue);
      }
      catalogue = std::move(*text);
    } else {
      if (Status read = source.ReadAt(layout.catalogue, header.catalogue_text_length(), &catalogue);
          !read.ok()) {
        return StepError(read, kStepCatalogue);
      }
      for (char& byte : catalogue) {
        byte = static_cast<char>(static_cast<uint8_t>(byte) - header.notice_key());
      }
    }
  }
  // The entry records, read slice by slice into one reused buffer and each built in
  // its place in the list, named by the catalogue text line of the same index. A
  // damaged text may hold more lines than the book has entries (they name nothing) or
  // fewer (the entries past its end are nameless at the depth before them).
  const uint64_t count = header.entry_count();
  if (count * record_size > source.size()) {
    return StepError(Status::Damaged(std::string(kBookDamagedMessage)), kStepRecords);
  }
  const RecordFixes fixes{version, VersionBelow(version, kNewestOlderRecords), reading_only,
                          options.big_file_mode, SystemRandom(), LocalTime::Now()};
  CatalogueTextReader names(catalogue);
  constexpr uint64_t kRecordsPerSlice = 1024;
  loaded.lines.reserve(count);
  // Every byte of the list is written below.
  PrepareForFilling(loaded.lines.data(), count * sizeof(CatalogueLine));
  for (uint64_t first = 0; first < count; first += kRecordsPerSlice) {
    const uint64_t slice = std::min(kRecordsPerSlice, count - first);
    if (Status read =
            source.ReadAt(layout.records + first * record_size, slice * record_size, &bytes);
        !read.ok()) {
      return StepError(read, kStepRecords);
    }
    const auto* stored = reinterpret_cast<const uint8_t*>(bytes.data());
    for (uint64_t k = 0; k < slice; ++k, stored += record_size) {
      uint32_t depth = loaded.lines.empty() ? 0 : loaded.lines.back().depth;
      std::string_view name;
      names.Next(&depth, &name);
      CatalogueLine& line = loaded.lines.emplace_back();
      line.depth = depth;
      line.name.assign(name);
      // A record shorter than today's (an older writer) keeps its zero tail.
      std::copy_n(stored, record_size, line.record.mutable_bytes().begin());
      FixRecord(line.record, fixes);
    }
  }

  // The annotation list.
  if (VersionAbove(version, "4.9.6") && settings.annotation_length() > 0) {
    Result<std::string> text = ReadBlockAt(source, layout.annotation, settings.annotation_length());
    if (!text.ok()) {
      return StepError(text.status(), kStepAnnotations);
    }
    loaded.blocks.annotations = std::move(*text);
  }

  // The text format block; an unusable one is replaced by the program's default.
  if (layout.text_format) {
    if (Status read = source.ReadAt(*layout.text_format, kTextFormatBlockSize, &bytes);
        !read.ok()) {
      return StepError(read, kStepTextFormat);
    }
    loaded.blocks.text_format = TextFormatBlock::FromBytes(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    loaded.blocks.has_text_format = TextFormatUsable(loaded.blocks.text_format) || reading_only;
  }

  // The packs, unpacked into the working folder.
  if (!layout.external_link_pack.empty() && !options.working_folder.empty()) {
    Result<fs::path> list = UnpackAt(source, layout.external_link_pack, options.working_folder);
    if (!list.ok()) {
      return StepError(list.status(), kStepExternalLinks);
    }
    if (!list->empty()) {
      Result<std::string> text = TakeUnpackedText(*list);
      if (!text.ok()) {
        return StepError(text.status(), kStepExternalLinks);
      }
      loaded.external_links = std::move(*text);
    }
  }
  if (!layout.web_template_pack.empty() && !options.working_folder.empty()) {
    Result<fs::path> page = UnpackAt(source, layout.web_template_pack, options.working_folder);
    if (!page.ok()) {
      return StepError(page.status(), kStepWebTemplate);
    }
    loaded.web_template_page = *page;
  }
  if (!layout.configuration_pack.empty() && !options.working_folder.empty()) {
    Result<fs::path> configuration =
        UnpackAt(source, layout.configuration_pack, options.working_folder);
    if (!configuration.ok()) {
      return StepError(configuration.status(), kStepConfiguration);
    }
    loaded.configuration_file = *configuration;
  }
  return loaded;
}

}  // namespace mz
