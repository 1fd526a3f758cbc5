#include "import/store_document.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include "base/ascii.h"
#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/document_kind.h"
#include "documents/page_charset.h"
#include "storage/block_codec.h"
#include "storage/byte_io.h"
#include "storage/data_store.h"
#include "storage/entry_data.h"
#include "storage/folder_pack.h"
#include "storage/node_text.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kZeroWord("\0\0\0\0", 4);
constexpr size_t kTitleMaxBytes = 250;
// UTF-16 and UTF-8 text files are converted in slices of this many bytes (even, so that
// a slice never splits a UTF-16 code unit).
constexpr uint64_t kConversionSlice = 1 << 20;
constexpr std::string_view kUtf16Mark = "\xFF\xFE";
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
constexpr uint64_t kMinUtf16TextSize = 5;
constexpr std::string_view kTemporaryCopyMarker = "_mtmpf";

bool IsBlank(char byte) {
  return static_cast<uint8_t>(byte) <= 0x20;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && IsBlank(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// --- GBK from Unicode, '?' for what GBK lacks ---

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// Encodes UTF-16 as GBK, writing '?' for every character GBK cannot hold and for
// unpaired surrogates. Keeps the state of a surrogate pair split across calls.
class LossyGbkEncoder {
 public:
  LossyGbkEncoder() {
    UErrorCode error = U_ZERO_ERROR;
    converter_.reset(ucnv_open("windows-936", &error));
    if (U_FAILURE(error)) {
      converter_.reset();
      return;
    }
    ucnv_setFromUCallBack(converter_.get(), UCNV_FROM_U_CALLBACK_SUBSTITUTE, nullptr, nullptr,
                          nullptr, &error);
    ucnv_setSubstChars(converter_.get(), "?", 1, &error);
    if (U_FAILURE(error)) {
      converter_.reset();
    }
  }

  bool ok() const { return converter_ != nullptr; }

  // Appends the GBK bytes of `units` to *out; `last` ends the text.
  Status Encode(const UChar* units, size_t count, bool last, std::string* out) {
    if (!ok()) {
      return Status::Error("无法建立GBK编码转换");
    }
    const UChar* source = units;
    const UChar* const limit = units + count;
    char buffer[16384];
    for (;;) {
      char* target = buffer;
      UErrorCode error = U_ZERO_ERROR;
      ucnv_fromUnicode(converter_.get(), &target, buffer + sizeof buffer, &source, limit, nullptr,
                       last, &error);
      out->append(buffer, static_cast<size_t>(target - buffer));
      if (error == U_BUFFER_OVERFLOW_ERROR) {
        continue;
      }
      if (U_FAILURE(error)) {
        return Status::Error(std::string("GBK编码转换出错: ") + u_errorName(error));
      }
      return Status::Ok();
    }
  }

 private:
  ConverterPtr converter_;
};

std::string GbkFromUnicodeLossy(const icu::UnicodeString& text) {
  std::string out;
  LossyGbkEncoder encoder;
  if (!encoder.Encode(text.getBuffer(), static_cast<size_t>(text.length()), true, &out).ok()) {
    return std::string(static_cast<size_t>(text.length()), '?');
  }
  return out;
}

// --- Appending one item to a store, streamed ---

// Removes a file when it goes out of scope (a converted copy once it is stored).
// A source that tells how far its reader has come: the end of each read.
class ReportingSource final : public ByteSource {
 public:
  ReportingSource(const ByteSource& source, const ReadProgress& progress)
      : source_(source), progress_(progress) {}
  uint64_t size() const override { return source_.size(); }
  Status ReadAt(uint64_t offset, uint64_t length, std::string* out) const override {
    Status read = source_.ReadAt(offset, length, out);
    if (read.ok() && progress_) {
      progress_(offset + length, source_.size());
    }
    return read;
  }

 private:
  const ByteSource& source_;
  const ReadProgress& progress_;
};

class RemoveOnExit {
 public:
  RemoveOnExit() = default;
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;
  ~RemoveOnExit() {
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  void set(fs::path path) { path_ = std::move(path); }

 private:
  fs::path path_;
};

// The content item a document is written into: the content store itself, or the
// prepared item of DocumentStores when there is one (offset 0, kept by the caller).
class ContentItem {
 public:
  static Result<ContentItem> Open(const DocumentStores& stores) {
    if (stores.prepared_content != nullptr) {
      return ContentItem(stores.prepared_content);
    }
    Result<StoreItemWriter> store = StoreItemWriter::Open(stores.content_store);
    if (!store.ok()) {
      return store.status();
    }
    return ContentItem(std::move(*store));
  }

  ByteSink& sink() { return store_ ? static_cast<ByteSink&>(*store_) : *prepared_; }
  Status Write(std::string_view bytes) { return sink().Write(bytes); }
  uint64_t position() { return sink().position(); }
  uint64_t offset() const { return store_ ? store_->offset() : 0; }
  Status Commit() { return store_ ? store_->Commit() : Status::Ok(); }

 private:
  explicit ContentItem(PreparedItem* prepared) : prepared_(prepared) {}
  explicit ContentItem(StoreItemWriter store) : store_(std::move(store)) {}

  PreparedItem* prepared_ = nullptr;
  std::optional<StoreItemWriter> store_;
};

// --- Pieces of the stored item and the record ---

// The 30-byte name head: the time as 15 digits (hour, minute, second, three-digit
// millisecond, two-digit year, month, day), then 15 zero bytes.
std::string NameHead(const LocalTime& now) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%02d%02d%02d%03d%02d%02d%02d", now.hour % 100,
                now.minute % 100, now.second % 100, now.millisecond % 1000, now.year % 100,
                now.month % 100, now.day % 100);
  std::string head(digits, 15);
  head.resize(kNameHeadSize, '\0');
  return head;
}

Status CheckRegularFile(const fs::path& file) {
  std::error_code error;
  if (!fs::is_regular_file(file, error)) {
    return Status::NotFound("文件不存在: " + file.string());
  }
  return Status::Ok();
}

// --- Text files in UTF-16 or UTF-8 ---

// How a text file's bytes are encoded. GBK files are stored as they are; the others are
// converted to GBK first, as every text of a book is GBK.
enum class TextEncoding { kGbk, kUtf16, kUtf8 };

// Whether bytes hold non-ASCII text that is entirely well-formed UTF-8. GBK text of any
// length practically never is, so text that declares no charset but passes this test
// was written in UTF-8.
bool LooksLikeUtf8(std::string_view bytes);

// The length of the UTF-8 sequence that begins with `lead`, 0 for a byte that cannot
// begin one.
size_t Utf8SequenceLength(uint8_t lead) {
  return lead < 0x80           ? 1
         : (lead >> 5) == 0x6  ? (lead < 0xC2 ? 0 : 2)
         : (lead >> 4) == 0xE  ? 3
         : (lead >> 3) == 0x1E ? 4
                               : 0;
}

// `bytes` without a UTF-8 sequence cut off at its end (a slice of a longer file).
std::string_view WithoutCutSequence(std::string_view bytes) {
  for (size_t back = 1; back <= std::min<size_t>(3, bytes.size()); ++back) {
    const auto byte = static_cast<uint8_t>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) != 0x80) {  // the last sequence's lead byte
      return Utf8SequenceLength(byte) > back ? bytes.substr(0, bytes.size() - back) : bytes;
    }
  }
  return bytes;
}

// UTF-16LE when the file starts with its mark and holds at least a character; UTF-8
// when it starts with the UTF-8 mark, or when its first slice is well-formed UTF-8 with
// non-ASCII text (the text files of this system's own desktop); else GBK.
TextEncoding TextFileEncoding(const fs::path& file) {
  Result<FileRegion> data = FileRegion::Open(file);
  std::string head;
  if (!data.ok() || !data->ReadAt(0, std::min(kConversionSlice, data->size()), &head).ok()) {
    return TextEncoding::kGbk;  // the store reports the unreadable file
  }
  if (head.starts_with(kUtf16Mark) && data->size() >= kMinUtf16TextSize) {
    return TextEncoding::kUtf16;
  }
  if (head.starts_with(kUtf8Mark)) {
    return TextEncoding::kUtf8;
  }
  const std::string_view whole =
      head.size() < data->size() ? WithoutCutSequence(head) : std::string_view(head);
  return LooksLikeUtf8(whole) ? TextEncoding::kUtf8 : TextEncoding::kGbk;
}

// A new file in `folder` named from the time: two-digit year, month, minute, second and
// three-digit millisecond, then ".txt"; "_1", "_2", ... are added while that exists.
fs::path ConvertedTextPath(const fs::path& folder, const LocalTime& now) {
  char stamp[64];
  std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%02d%03d", now.year % 100, now.month % 100,
                now.minute % 100, now.second % 100, now.millisecond % 1000);
  fs::path path = folder / (std::string(stamp) + ".txt");
  std::error_code error;
  for (int n = 1; fs::exists(fs::symlink_status(path, error)); ++n) {
    path = folder / (std::string(stamp) + "_" + std::to_string(n) + ".txt");
  }
  return path;
}

// Decodes UTF-8 given in slices into UTF-16, a sequence split between two slices
// included; malformed bytes become U+FFFD (and so '?' in GBK).
class Utf8Decoder {
 public:
  Utf8Decoder() {
    UErrorCode error = U_ZERO_ERROR;
    converter_.reset(ucnv_open("UTF-8", &error));
    if (U_FAILURE(error)) {
      converter_.reset();
    }
  }

  // Appends the UTF-16 units of `bytes` to *out; `last` ends the text.
  Status Decode(std::string_view bytes, bool last, std::vector<UChar>* out) {
    if (converter_ == nullptr) {
      return Status::Error("无法建立UTF-8编码转换");
    }
    const char* source = bytes.data();
    const char* const limit = bytes.data() + bytes.size();
    UChar buffer[8192];
    for (;;) {
      UChar* target = buffer;
      UErrorCode error = U_ZERO_ERROR;
      ucnv_toUnicode(converter_.get(), &target, buffer + std::size(buffer), &source, limit, nullptr,
                     last, &error);
      out->insert(out->end(), buffer, target);
      if (error == U_BUFFER_OVERFLOW_ERROR) {
        continue;
      }
      if (U_FAILURE(error)) {
        return Status::Error(std::string("UTF-8编码转换出错: ") + u_errorName(error));
      }
      return Status::Ok();
    }
  }

 private:
  ConverterPtr converter_;
};

// Writes the text of `source` (after its mark) as GBK into `sink`, slice by slice.
Status WriteTextAsGbk(const FileRegion& source, TextEncoding encoding, FileSink& sink) {
  LossyGbkEncoder encoder;
  Utf8Decoder utf8;
  std::string bytes;
  std::vector<UChar> units;
  std::string gbk_text;
  const uint64_t size = source.size();
  std::string mark;
  if (Status read = source.ReadAt(0, std::min<uint64_t>(kUtf8Mark.size(), size), &mark);
      !read.ok()) {
    return read;
  }
  const uint64_t start = encoding == TextEncoding::kUtf16 ? kUtf16Mark.size()
                         : mark == kUtf8Mark              ? kUtf8Mark.size()
                                                          : 0;
  for (uint64_t offset = start; offset < size; offset += bytes.size()) {
    if (Status read = source.ReadAt(offset, std::min(kConversionSlice, size - offset), &bytes);
        !read.ok()) {
      return read;
    }
    const bool last = offset + bytes.size() >= size;
    units.clear();
    if (encoding == TextEncoding::kUtf16) {
      units.resize(bytes.size() / 2);  // an odd last byte is no character
      for (size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<UChar>(static_cast<uint8_t>(bytes[2 * i]) |
                                      static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
      }
    } else if (Status status = utf8.Decode(bytes, last, &units); !status.ok()) {
      return status;
    }
    gbk_text.clear();
    if (Status status = encoder.Encode(units.data(), units.size(), last, &gbk_text); !status.ok()) {
      return status;
    }
    if (Status status = sink.Write(gbk_text); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

// Writes the text of a UTF-16 or UTF-8 file as GBK into a new file of `folder` and
// returns its path.
Result<fs::path> ConvertTextToGbk(const fs::path& file, TextEncoding encoding,
                                  const fs::path& folder, const LocalTime& now) {
  Result<FileRegion> source = FileRegion::Open(file);
  if (!source.ok()) {
    return source.status();
  }
  const fs::path target = ConvertedTextPath(folder, now);
  std::error_code missing;
  fs::create_directories(folder, missing);  // an import's scratch folder is made when needed
  Result<FileSink> sink = FileSink::Create(target);
  if (!sink.ok()) {
    return sink.status();
  }
  Status status = WriteTextAsGbk(*source, encoding, *sink);
  if (status.ok()) {
    status = sink->Close();
  }
  if (!status.ok()) {
    std::error_code ignored;
    fs::remove(target, ignored);
    return status;
  }
  return target;
}

// --- Pages ---

Result<std::string> ReadWholeFile(const fs::path& file) {
  Result<FileRegion> data = FileRegion::Open(file);
  if (!data.ok()) {
    return data.status();
  }
  std::string bytes;
  if (Status read = data->ReadAt(0, data->size(), &bytes); !read.ok()) {
    return read;
  }
  return bytes;
}

// The charset a page declares, in lower case. A UTF-16 byte-order mark counts as no
// declaration: the edited-page writer and the link processing know GBK and UTF-8 only,
// and keep such a page's bytes as GBK.
std::string DeclaredByPage(std::string_view page) {
  std::string charset = AsciiLower(DeclaredCharset(page));
  return charset.starts_with("utf-16") ? std::string() : charset;
}

bool LooksLikeUtf8(std::string_view bytes) {
  bool non_ascii = false;
  for (size_t i = 0; i < bytes.size();) {
    const size_t length = Utf8SequenceLength(static_cast<uint8_t>(bytes[i]));
    if (length == 0 || i + length > bytes.size()) {
      return false;
    }
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<uint8_t>(bytes[i + k]) & 0xC0) != 0x80) {
        return false;
      }
    }
    non_ascii = non_ascii || length > 1;
    i += length;
  }
  return non_ascii;
}

bool IsGbkCharset(std::string_view name) {
  return name.empty() || name == "gbk" || name == "gb2312" || name == "gb18030" ||
         name == "cp936" || name == "x-gbk" || name == "windows-936";
}

// Title bytes in the page's charset -> GBK.
std::string TitleAsGbk(std::string_view bytes, const std::string& charset) {
  if (IsGbkCharset(charset)) {
    return std::string(bytes);
  }
  if (charset == "utf-8" || charset == "utf8") {
    return GbkFromUtf8Lossy(bytes);
  }
  const icu::UnicodeString text(bytes.data(), static_cast<int32_t>(bytes.size()), charset.c_str());
  if (text.isBogus()) {
    return std::string(bytes);  // a charset ICU does not know: keep the bytes
  }
  return GbkFromUnicodeLossy(text);
}

}  // namespace

std::string PageCharset(std::string_view page) {
  std::string charset = DeclaredByPage(page);
  if (charset.empty() && LooksLikeUtf8(page)) {
    return "utf-8";
  }
  if (IsGbkCharset(charset)) {
    return "gbk";
  }
  return charset == "utf8" ? "utf-8" : charset;
}

DocumentStores DocumentStores::Of(const WorkingFolder& folder) {
  return DocumentStores{folder.StorePath(Store::kContent), folder.StorePath(Store::kLink),
                        folder.path()};
}

std::string GbkFromUtf8Lossy(std::string_view utf8) {
  if (Result<std::string> exact = gbk::FromUtf8(utf8); exact.ok()) {
    return std::move(*exact);
  }
  return GbkFromUnicodeLossy(icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size()))));
}

std::string NormaliseEntryTitle(std::string_view gbk_title) {
  std::string_view text = gbk_title;
  if (const size_t run = text.find("    "); run != std::string_view::npos) {
    text = text.substr(0, run + 1);
  }
  text = Trim(text);
  text = text.substr(0, std::min(text.size(), kTitleMaxBytes));
  // Whole characters only: a byte above 0x80 leads a two-byte character, whose trail
  // byte may look like one of the single-byte stops.
  size_t end = 0;
  while (end < text.size()) {
    const auto byte = static_cast<uint8_t>(text[end]);
    if (byte > 0x80) {
      const std::string_view pair = text.substr(end, 2);
      if (pair == "\xA1\xA3" || pair == "\xA3\xBB" || pair == "\xA3\xA1" || pair == "\xA3\xBF") {
        break;  // "。", "；", "！", "？"
      }
      end += 2;
      continue;
    }
    if (byte == '\r' || byte == '\n' || byte == ';' || byte == '?' || byte == '!') {
      break;
    }
    ++end;
  }
  text = gbk::DropDanglingLeadByte(text.substr(0, std::min(end, text.size())));
  if (text.empty()) {
    return std::string(kUntitledEntryName);
  }
  return NormaliseNodeText(text);
}

std::string FileNameTitle(const fs::path& file) {
  std::string name = file.filename().string();
  const std::string extension = AsciiLower(FileExtension(name));
  if (!extension.empty()) {
    name.resize(AsciiLower(name).find(extension));
  }
  return NormaliseNodeText(GbkFromUtf8Lossy(name));
}

std::string EntryTitleFromFileName(const fs::path& file) {
  return NormaliseEntryTitle(FileNameTitle(file));
}

std::string FirstTextLine(const fs::path& file) {
  std::string bytes(64 * 1024, '\0');
  {
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<size_t>(in.gcount()));
  }
  const bool bom = bytes.starts_with(kUtf8Mark);
  if (bom) {
    bytes.erase(0, 3);
  }
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    if (end == std::string::npos) {
      end = bytes.size();
    }
    const std::string_view line = TrimBlanks(std::string_view(bytes).substr(start, end - start));
    start = end + 1;
    if (line.empty() || line == "\r") {
      continue;
    }
    const std::string gbk_line =
        bom || LooksLikeUtf8(line) ? GbkFromUtf8Lossy(line) : std::string(line);
    std::string title = NormaliseNodeText(gbk_line);
    if (!title.empty()) {
      return title;
    }
  }
  return {};
}

std::string PageTitle(std::string_view page) {
  const std::string lower = AsciiLower(page);
  constexpr std::string_view kOpen = "<title>";
  constexpr std::string_view kClose = "</title>";
  const size_t open = lower.find(kOpen);
  if (open == std::string::npos) {
    return {};
  }
  const size_t begin = open + kOpen.size();
  const size_t close = lower.find(kClose, begin);
  if (close == std::string::npos) {
    return {};
  }
  std::string charset = DeclaredByPage(page);
  if (charset.empty() && LooksLikeUtf8(page)) {
    charset = "utf-8";
  }
  return NormaliseNodeText(TitleAsGbk(page.substr(begin, close - begin), charset));
}

bool IsRefreshPage(std::string_view page) {
  return page.size() < kRefreshPageLimit &&
         AsciiLower(page).find("<meta http-equiv=\"refresh") != std::string::npos;
}

Status StoreFile(const fs::path& file, const DocumentStores& stores, const LocalTime& now,
                 RandomSource& random, EntryRecord* record, const ReadProgress& progress) {
  if (Status status = CheckRegularFile(file); !status.ok()) {
    return status;
  }
  const std::string file_name = file.filename().string();
  const std::optional<KindMatch> match = DocumentKindFromFileName(file_name);
  fs::path source = file;
  RemoveOnExit converted_copy;
  const TextEncoding encoding =
      match && match->plain_text ? TextFileEncoding(file) : TextEncoding::kGbk;
  if (encoding != TextEncoding::kGbk) {
    Result<fs::path> converted = ConvertTextToGbk(file, encoding, stores.working_folder, now);
    if (!converted.ok()) {
      return converted.status();
    }
    source = *converted;
    converted_copy.set(source);
  }
  Result<FileRegion> data = FileRegion::Open(source);
  if (!data.ok()) {
    return data.status();
  }

  EntryRecord updated = *record;
  if (match) {
    updated.set_document_kind(match->kind);
  }
  Result<ContentItem> opened = ContentItem::Open(stores);
  if (!opened.ok()) {
    return opened.status();
  }
  ContentItem& store = *opened;
  if (Status status = store.Write(kZeroWord); !status.ok()) {
    return status;
  }
  // The reader decides by the kind whether a head is there, so the kind decides here.
  if (KindHasNameHead(updated.document_kind())) {
    if (Status status = store.Write(NameHead(now)); !status.ok()) {
      return status;
    }
  }
  const uint64_t data_start = store.position();
  const ReportingSource reported(*data, progress);
  if (Status status =
          EncodeChunked(reported, CompressionForFileName(file_name), random, store.sink());
      !status.ok()) {
    return status;
  }
  if (Status status = store.Commit(); !status.ok()) {
    return status;
  }

  updated.set_rich_text_stamp(EntryRecord::kRichTextStamp);
  updated.set_content_pos(static_cast<uint32_t>(store.offset() + 1));
  updated.set_content_length(static_cast<uint32_t>(store.position() - data_start));
  updated.set_content_location(1);
  updated.set_link_location(1);
  updated.set_link_pos(match && match->plain_text ? EntryRecord::kLinkPosMark : 0);
  updated.set_link_length(0);
  updated.set_plain_text_length(0);
  updated.set_modified(FormatDateTime(now));
  updated.MarkDocumentStoredCompressed();
  *record = updated;
  return Status::Ok();
}

Result<std::string> StoreWebPage(const fs::path& page, bool title_from_file_name,
                                 const DocumentStores& stores, const LocalTime& now,
                                 RandomSource& random, EntryRecord* record) {
  if (Status status = CheckRegularFile(page); !status.ok()) {
    return status;
  }
  Result<std::string> text = ReadWholeFile(page);
  if (!text.ok()) {
    return text.status();
  }
  const bool refresh_page = IsRefreshPage(*text);

  Result<ContentItem> opened = ContentItem::Open(stores);
  if (!opened.ok()) {
    return opened.status();
  }
  ContentItem& store = *opened;
  if (Status status = store.Write(kZeroWord); !status.ok()) {
    return status;
  }
  const uint64_t pack_start = store.position();
  if (Status status = EncodePagePack(page, random, store.sink()); !status.ok()) {
    return status;
  }
  if (Status status = store.Commit(); !status.ok()) {
    return status;
  }

  EntryRecord updated = *record;
  updated.set_document_kind(DocumentKind::kWebPageFolder);
  updated.set_rich_text_stamp(EntryRecord::kRichTextStamp);
  updated.set_content_pos(static_cast<uint32_t>(store.offset() + 1));
  updated.set_content_length(static_cast<uint32_t>(store.position() - pack_start));
  updated.set_content_location(1);
  updated.set_plain_text_length(0);
  updated.set_modified(FormatDateTime(now));
  updated.MarkDocumentStoredCompressed();
  if (refresh_page) {
    updated.set_internal_files_link_mark(true);
  }
  *record = updated;

  std::string caption;
  if (!title_from_file_name && !refresh_page) {
    caption = PageTitle(*text);
  }
  if (caption.empty()) {
    caption = FileNameTitle(page);
  }
  if (caption.empty()) {
    caption = kUntitledEntryName;
  }
  if (page.filename().string().find(kTemporaryCopyMarker) != std::string::npos) {
    std::error_code ignored;
    fs::remove(page, ignored);
  }
  return caption;
}

Status StoreOutsideLink(const fs::path& file, const fs::path& book_folder,
                        const DocumentStores& stores, RandomSource& random, EntryRecord* record) {
  std::error_code error;
  fs::path target = fs::absolute(file, error).lexically_normal();
  if (error) {
    return Status::IoError("无法确定文件路径 " + file.string() + ": " + error.message());
  }
  if (!book_folder.empty()) {
    const fs::path relative =
        target.lexically_relative(fs::absolute(book_folder, error).lexically_normal());
    if (!error && !relative.empty() && *relative.begin() != "..") {
      target = relative;
    }
  }
  Result<std::string> target_text = gbk::FromUtf8(target.string());
  if (!target_text.ok()) {
    return Status::InvalidArgument("链接路径含有无法保存的字符: " + target.string());
  }
  Result<StoreItemRef> item =
      DataStore(stores.link_store)
          .AppendItem(EncodeBlock(*target_text, Compression::kDefault, random));
  if (!item.ok()) {
    return item.status();
  }
  EntryRecord updated = *record;
  updated.set_content_form(ContentForm::kOutsideFile);
  if (const std::optional<KindMatch> match = DocumentKindFromFileName(file.filename().string())) {
    updated.set_document_kind(match->kind);
  }
  updated.set_link_pos(static_cast<int32_t>(item->pos));
  updated.set_link_length(item->length);
  updated.set_link_location(1);
  updated.set_content_length(0);
  *record = updated;
  return Status::Ok();
}

namespace {

// The title of a file that is not a stored web page.
std::string TitleOfFile(const fs::path& file, const ImportOptions& options) {
  if (options.text_title_from_first_line &&
      AsciiLower(FileExtension(file.filename().string())) == ".txt") {
    return NormaliseEntryTitle(FirstTextLine(file));
  }
  return EntryTitleFromFileName(file);
}

bool IsSmallRefreshPage(const fs::path& page) {
  std::error_code error;
  const uintmax_t size = fs::file_size(page, error);
  if (error || size >= kRefreshPageLimit) {
    return false;
  }
  Result<std::string> bytes = ReadFile(page);
  return bytes.ok() && IsRefreshPage(*bytes);
}

// Stores the page after link processing it into the working folder's "tmp" folder.
Result<std::string> StoreProcessedPage(const fs::path& page, const DocumentStores& stores,
                                       const ImportOptions& options, const LocalTime& now,
                                       RandomSource& random, NewEntry* entry) {
  const fs::path scratch = stores.working_folder / "tmp";
  std::error_code error;
  fs::create_directories(scratch, error);
  const fs::path target = scratch / page.filename();
  Result<ProcessedPage> processed =
      ProcessPageLinks(page, target, options.imported_root, PageTarget::kScratch);
  if (!processed.ok()) {
    return processed.status();
  }
  entry->refused_references = std::move(processed->refused);
  Result<std::string> caption =
      StoreWebPage(target, options.page_title_from_file_name, stores, now, random, &entry->record);
  const fs::path files = PageFilesFolder(target);
  fs::remove(target, error);
  if (!files.empty()) {
    fs::remove_all(files, error);
  }
  return caption;
}

}  // namespace

Result<NewEntry> ImportFile(const fs::path& file, const DocumentStores& stores,
                            const ImportOptions& options, const LocalTime& now,
                            RandomSource& random) {
  NewEntry entry{{}, EntryRecord::CreateNew(options.pictures_as_web_page, now, random), {}};
  entry.record.set_display_icon(options.display_icon);
  entry.record.set_selected_icon(options.selected_icon);
  if (options.as_outside_link) {
    entry.name = TitleOfFile(file, options);
    if (Status status =
            StoreOutsideLink(file, options.relative_to_folder, stores, random, &entry.record);
        !status.ok()) {
      return status;
    }
    return entry;
  }
  const std::optional<KindMatch> match = DocumentKindFromFileName(file.filename().string());
  if (match && match->kind == DocumentKind::kWebPageFolder) {
    Result<std::string> caption =
        options.page_links == PageLinks::kProcess && !IsSmallRefreshPage(file)
            ? StoreProcessedPage(file, stores, options, now, random, &entry)
            : StoreWebPage(
                  file, options.page_title_from_file_name || options.page_links == PageLinks::kSkip,
                  stores, now, random, &entry.record);
    if (!caption.ok()) {
      return caption.status();
    }
    entry.name = std::move(*caption);
    return entry;
  }
  entry.name = TitleOfFile(file, options);
  if (Status status = StoreFile(file, stores, now, random, &entry.record, options.read_progress);
      !status.ok()) {
    return status;
  }
  return entry;
}

}  // namespace mz
