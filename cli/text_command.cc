#include "text_command.h"

#include <iostream>
#include <string>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "session.h"
#include "storage/book_reader.h"
#include "storage/entry_data.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// The text of a rich-text entry's document: RTF through the reader, anything else
// (a plain-text document, link pos -1) as stored GBK.
std::string RichTextEntryText(const EntryRecord& record, std::string_view stored) {
  if (!record.link_pos_is_mark() && stored.starts_with("{\\rtf")) {
    return PlainTextOfRichTextUtf8(rich::ReadRtf(stored));
  }
  std::string text = gbk::ToUtf8Lossy(stored);
  std::erase(text, '\r');
  return text;
}

// The entry's text, or a failure saying why it has none.
Result<std::string> EntryText(const EntryRecord& record, const EntryDataSources& sources,
                              const fs::path& scratch) {
  if (record.content_form() != ContentForm::kStored) {
    return Status::Error("the entry links to an outside file or address; it holds no text");
  }
  if (record.content_pos() == 0) {
    return std::string();
  }
  switch (record.document_kind()) {
    case DocumentKind::kRichText: {
      Result<std::string> stored = ReadEntryPiece(record, EntryPiece::kContent, sources);
      if (!stored.ok()) {
        return stored.status();
      }
      return RichTextEntryText(record, *stored);
    }
    case DocumentKind::kWebPageFolder: {
      Result<fs::path> page = UnpackEntryPiece(record, EntryPiece::kContent, sources, scratch);
      if (!page.ok()) {
        return page.status();
      }
      Result<std::string> bytes = ReadFile(*page);
      if (!bytes.ok()) {
        return bytes.status();
      }
      return PlainTextOfPage(*bytes);
    }
    default:
      return Status::Error("document kind " +
                           std::to_string(static_cast<int>(record.document_kind())) +
                           " has no text this tool can show");
  }
}

}  // namespace

int RunText(const fs::path& book, size_t index) {
  Result<uint64_t> start = LocateBook(book);
  if (!start.ok()) {
    std::cerr << "mzs: " << start.status().message() << '\n';
    return kExitFailed;
  }
  if (Result<BookHeader> header = CheckBook(book, *start); !header.ok()) {
    std::cerr << "mzs: " << book.string() << ": " << header.status().message() << '\n';
    return kExitFailed;
  }
  // A working folder of this run receives unpacked web pages; it goes with the session.
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  LoadOptions options;
  options.start = *start;
  options.working_folder = session.working_path();
  Result<LoadedBook> loaded = LoadBook(book, options);
  if (!loaded.ok()) {
    std::cerr << "mzs: " << book.string() << ": " << loaded.status().message() << '\n';
    return kExitFailed;
  }
  if (index >= loaded->lines.size()) {
    std::cerr << "mzs: no entry " << index << " (the book has " << loaded->lines.size() << ")\n";
    return kExitUsage;
  }
  EntryDataSources sources;
  sources.book_file = book;
  sources.layout = loaded->layout;
  Result<std::string> text =
      EntryText(loaded->lines[index].record, sources, session.working_path() / "page");
  if (!text.ok()) {
    std::cerr << "mzs: entry " << index << ": " << text.status().message() << '\n';
    return kExitFailed;
  }
  std::cout << *text;
  if (!text->empty() && text->back() != '\n') {
    std::cout << '\n';
  }
  return kExitOk;
}

}  // namespace mz::cli
