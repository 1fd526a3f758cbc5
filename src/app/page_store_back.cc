/*
 * Writes a page edited as UTF-8 back to disk in the encoding its old bytes use, then stores that
 * file into a catalogue entry. EncodeEditedPage does the conversion with an ICU converter that
 * writes decimal character references for characters it cannot map. WriteEditedPage reads the old
 * file to learn the charset, encodes, keeps a UTF-8 byte-order mark and replaces the file
 * atomically. StoreEditedPage runs the write and then StoreShownFile, which fills a copy of the
 * entry's record from the working folder's stores. The catalogue record is replaced and the
 * workbench marked changed only after storing succeeds.
 */
#include "app/page_store_back.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>
#include <unicode/unistr.h>

#include <cctype>
#include <memory>
#include <system_error>

#include "app/catalogue_editor.h"
#include "base/atomic_file.h"
#include "import/store_document.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Deleter that lets unique_ptr close the ICU converter with ucnv_close, so every return path of
// OpenEscapingConverter and EncodeEditedPage releases it.
struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// A converter for `charset` that writes "&#N;" for what it cannot hold; GBK for a name
// ICU does not know.
Converter OpenEscapingConverter(std::string_view charset) {
  UErrorCode error = U_ZERO_ERROR;
  // Only "gbk" is renamed, to the ICU name windows-936; every other charset name goes to ICU
  // unchanged.
  const std::string name(charset == "gbk" ? "windows-936" : charset);
  Converter converter(ucnv_open(name.c_str(), &error));
  // An unknown name can give a failure code or a null converter. The code is reset before the
  // retry because ICU calls do nothing when handed an error code that already holds a failure.
  if (U_FAILURE(error) || converter == nullptr) {
    error = U_ZERO_ERROR;
    converter.reset(ucnv_open("windows-936", &error));
    if (U_FAILURE(error)) {
      return nullptr;
    }
  }
  error = U_ZERO_ERROR;
  // The escape callback with the XML decimal context writes each unmappable code point as "&#N;".
  // The error is reset first, since a leftover warning from ucnv_open would otherwise count.
  ucnv_setFromUCallBack(converter.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                        nullptr, &error);
  // A converter whose callback could not be set is dropped, and the caller reports that no
  // converter exists.
  return U_FAILURE(error) ? nullptr : std::move(converter);
}

// This is an exact, case-sensitive match, so any other spelling of UTF-8 takes the ICU path
// instead.
bool IsUtf8(std::string_view charset) {
  return charset == "utf-8" || charset == "utf8";
}

// The extension is lower-cased and searched for ".htm", so ".htm", ".HTML" and ".htmx" all count
// as pages, while ".txt" does not.
bool IsPage(const fs::path& file) {
  std::string extension = file.extension().string();
  for (char& c : extension) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension.find(".htm") != std::string::npos;
}

}  // namespace

Result<std::string> EncodeEditedPage(std::string_view utf8_page, std::string_view charset) {
  // The UTF-8 path returns the bytes untouched, so nothing is decoded or replaced here.
  if (IsUtf8(charset)) {
    return std::string(utf8_page);
  }
  Converter converter = OpenEscapingConverter(charset);
  if (converter == nullptr) {
    return Status::Error("ICU: no converter for " + std::string(charset));
  }
  // fromUTF8 turns a broken sequence into U+FFFD; the page length must fit int32_t for the cast.
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8_page.data(), static_cast<int32_t>(utf8_page.size())));
  // "&#1114111;" is the longest replacement: ten bytes for one or two UTF-16 units.
  std::string out(static_cast<size_t>(text.length()) * 10 + 16, '\0');
  // For example, 100 UTF-16 units reserve 1016 bytes, which covers the worst case plus room for
  // ICU's terminator.
  UErrorCode error = U_ZERO_ERROR;
  // ucnv_fromUChars converts and flushes in one call and returns the byte count. If the buffer is
  // too small it sets a failure code, which is reported below.
  const int32_t written =
      ucnv_fromUChars(converter.get(), out.data(), static_cast<int32_t>(out.size()),
                      text.getBuffer(), text.length(), &error);
  if (U_FAILURE(error)) {
    return Status::Error(std::string("ICU: ") + u_errorName(error));
  }
  // Trims the unused reserve, along with any terminating NUL, that ICU wrote.
  out.resize(static_cast<size_t>(written));
  return out;
}

Status WriteEditedPage(const fs::path& page, std::string_view utf8_page) {
  // The old file is read first because its bytes decide the charset. A missing or unreadable page
  // stops here, before anything is written.
  Result<std::string> before = ReadFile(page);
  if (!before.ok()) {
    return before.status();
  }
  const std::string charset = PageCharset(*before);
  Result<std::string> bytes = EncodeEditedPage(utf8_page, charset);
  if (!bytes.ok()) {
    return bytes.status();
  }
  // The mark is re-added only when the old file had one and the new text lacks it, so it is never
  // doubled. A non-UTF-8 page never gets one.
  if (IsUtf8(charset) && before->starts_with(kUtf8Bom) && !bytes->starts_with(kUtf8Bom)) {
    bytes->insert(0, kUtf8Bom);
  }
  return WriteFileAtomically(page, *bytes);
}

Status StoreEditedPage(Workbench& workbench, NodeHandle node, const fs::path& page,
                       std::string_view utf8_page) {
  // Checked before writing, so a read-only or browse-mode book leaves the file on disk untouched.
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    return editable;
  }
  if (Status written = WriteEditedPage(page, utf8_page); !written.ok()) {
    return written;
  }
  return StoreShownFile(workbench, node, page);
}

Status StoreShownFile(Workbench& workbench, NodeHandle node, const fs::path& file) {
  if (Status editable = CheckEditable(workbench); !editable.ok()) {
    return editable;
  }
  Catalogue& catalogue = workbench.catalogue();
  // A node no longer in the catalogue gives NotFound before any store is touched.
  if (!catalogue.Contains(node)) {
    return Status::NotFound("目录不存在");
  }
  // Storing fills a copy, so a failed store leaves the catalogue's record exactly as it was.
  EntryRecord changed = catalogue.record(node);
  const DocumentStores stores = DocumentStores::Of(workbench.working_folder());
  Status stored;
  if (IsPage(file)) {
    stored = StoreWebPage(file, /*title_from_file_name=*/true, stores, LocalTime::Now(),
                          SystemRandom(), &changed)
                 .status();
  } else {
    stored = StoreFile(file, stores, LocalTime::Now(), SystemRandom(), &changed);
  }
  if (!stored.ok()) {
    return stored;
  }
  // The filled copy replaces the record only after storing succeeded, and only then is the book
  // marked changed.
  catalogue.mutable_record(node) = changed;
  workbench.MarkChanged();
  return Status::Ok();
}

}  // namespace mz
