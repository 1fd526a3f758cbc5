#include "text_command.h"

#include <iostream>
#include <string>

#include "base/atomic_file.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "session.h"
#include "storage/book_reader.h"
#include "storage/entry_data.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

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
      Result<rich::RichText> text = LoadRichText(record, sources);
      if (!text.ok()) {
        return text.status();
      }
      return PlainTextOfRichTextUtf8(*text);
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
  Result<BookHeader> header = CheckBook(book, *start);
  if (!header.ok()) {
    std::cerr << "mzs: " << book.string() << ": " << header.status().message() << '\n';
    return kExitFailed;
  }
  if (!MayOpen(book, *start, *header)) {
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
  if (!MayRead(book, *loaded, index)) {
    return kExitFailed;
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
