/*
 * Registers `mzs text` and carries it out. RunText opens the book for reading and checks that the
 * entry exists and may be read. EntryText then picks how to get the text from the entry's document
 * kind: rich text is loaded and flattened, and a web page is unpacked into the session's working
 * folder and its page is read. The result goes to standard output, ending in a newline.
 */
#include "text_command.h"

#include <iostream>
#include <memory>
#include <string>

#include "base/atomic_file.h"
#include "book_reading.h"
#include "documents/page_text.h"
#include "documents/plain_text.h"
#include "documents/rich_text_store.h"
#include "session.h"
#include "storage/book_reader.h"
#include "storage/entry_data.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// The entry's text, or a failure saying why it has none. Only a web page needs a
// working folder (it is unpacked with its files to be read): the session is started
// for it alone.
Result<std::string> EntryText(const EntryRecord& record, const EntryDataSources& sources,
                              Session& session) {
  if (record.content_form() != ContentForm::kStored) {
    return Status::Error("这个目录链接到外部文件或网址，没有存入的文字");
  }
  // A zero content position means nothing is stored: the text is empty, which is not an error.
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
      // The working folder is made only on this branch, so the other document kinds create no
      // folders.
      if (!session.Start()) {
        return Status::Error("无法建立工作文件夹").Shown();
      }
      Result<fs::path> page =
          UnpackEntryPiece(record, EntryPiece::kContent, sources, session.working_path() / "page");
      if (!page.ok()) {
        return page.status();
      }
      Result<std::string> bytes = ReadFile(*page);
      if (!bytes.ok()) {
        return bytes.status();
      }
      return PageText(*bytes);
    }
    default:
      return Status::Error("文档类型 " + std::to_string(static_cast<int>(record.document_kind())) +
                           " 没有本工具能显示的文字");
  }
}

int RunText(const fs::path& book, size_t index) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  // An entry number out of range is a usage error (kExitUsage), set apart from a book that cannot
  // be read (kExitFailed).
  if (!HasEntry(loaded, index)) {
    return kExitUsage;
  }
  if (!MayRead(book, loaded, index)) {
    return kExitFailed;
  }
  Session session;  // started only for a web page; its working folder goes with it
  Result<std::string> text = EntryText(loaded.lines[index].record, opened->Sources(book), session);
  if (!text.ok()) {
    FailEntry(loaded, index, text.status());
    return kExitFailed;
  }
  std::cout << *text;
  // A newline is added only when the text lacks one at its end; empty text prints nothing at all.
  if (!text->empty() && text->back() != '\n') {
    std::cout << '\n';
  }
  return kExitOk;
}

}  // namespace

void RegisterTextCommand(Subcommands& subcommands) {
  struct Options {
    fs::path book;
    size_t index = 0;
  };
  // The options live in a shared object held by the run lambda, so the values the parser writes
  // into are still there when the command runs, as Subcommands::Add requires.
  auto options = std::make_shared<Options>();
  CLI::App* text = subcommands.Add("text", "Print an entry's plain text (UTF-8)",
                                   [options] { return RunText(options->book, options->index); });
  AddBookArgument(text, options->book);
  AddEntryArgument(text, "N", options->index, "The entry index (as `mzs tree` shows it)");
}

}  // namespace mz::cli
