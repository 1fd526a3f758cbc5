// mzs new, info, tree and verify: making an empty book and reading a whole book.
#include "book_commands.h"

#include <iostream>
#include <memory>
#include <system_error>

#include "app/big_file_creation.h"
#include "base/output_target.h"
#include "book_reading.h"
#include "session.h"
#include "storage/entry_data.h"
#include "storage/folder_pack.h"
#include "storage/password_block.h"
#include "verify_entries.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Normal breaks out of the switch, so every path returns, and a value that no case names also
// reads as normal.
const char* ModeName(OpeningMode mode) {
  switch (mode) {
    case OpeningMode::kReadOnly:
      return "只读 (read-only)";
    case OpeningMode::kBrowse:
      return "浏览 (browse)";
    case OpeningMode::kNormal:
      break;
  }
  return "正常 (normal)";
}

// The kind column of `mzs tree`: what the entry holds, by name.
std::string KindName(const EntryRecord& record) {
  // Each document kind maps to one lower-case label, and several kinds share one (every picture
  // format gives "picture"); a rich-text entry whose link position is a mark is listed as
  // plain-text.
  switch (record.document_kind()) {
    case DocumentKind::kRichText:
      return record.link_pos_is_mark() ? "plain-text" : "rich-text";
    case DocumentKind::kWebArchive:
      return "web-archive";
    case DocumentKind::kWordDocument:
    case DocumentKind::kWordDocument2007:
      return "word";
    case DocumentKind::kExcelWorkbook:
    case DocumentKind::kExcelWorkbook2007:
      return "excel";
    case DocumentKind::kPdfDocument:
      return "pdf";
    case DocumentKind::kHelpFile:
      return "help-file";
    case DocumentKind::kProgram:
      return "program";
    case DocumentKind::kPresentation:
    case DocumentKind::kPresentationShow:
    case DocumentKind::kPresentation2007:
      return "presentation";
    case DocumentKind::kArchive:
      return "archive";
    case DocumentKind::kWebPageFolder:
      return "web-page";
    case DocumentKind::kJpegPicture:
    case DocumentKind::kGifPicture:
    case DocumentKind::kIcon:
    case DocumentKind::kTiffPicture:
    case DocumentKind::kBmpPicture:
    case DocumentKind::kPngPicture:
      return "picture";
    case DocumentKind::kFlashMovie:
      return "flash";
    case DocumentKind::kWpsDocument:
      return "wps";
    case DocumentKind::kVisioDrawing:
      return "visio";
    case DocumentKind::kDjvuDocument:
      return "djvu";
    case DocumentKind::kCadDrawing:
    case DocumentKind::kCadTemplate:
    case DocumentKind::kCadExchange:
      return "cad";
    case DocumentKind::kScene3d:
      return "3d-scene";
    case DocumentKind::kPhotoshopImage:
      return "photoshop";
    case DocumentKind::kCebDocument:
      return "ceb";
    case DocumentKind::kGdDocument:
      return "gd";
  }
  // A kind the switch does not name is shown by number: a value of 99 gives "kind-99".
  return "kind-" + std::to_string(static_cast<int>(record.document_kind()));
}

// Checks that one piece of an entry decodes; returns the problem, empty when fine.
constexpr std::string_view kTrailerDamaged =
    "文件末尾的图书头副本缺失或与图书头不符（文件被截断？）";

// Whether a normal-mode book ends with its trailer, compared with the header as it is
// on disk (the loader converts older headers in memory).
bool TrailerIntact(const OpenedBook& opened) {
  // The region begins at the book's start offset in the file, as found when the book was opened,
  // and is given no upper bound on its length.
  const SubSource book(*opened.file, opened.start, UINT64_MAX);
  std::string bytes;
  // A header that cannot be read counts as a missing or mismatched trailer, so verify reports it.
  if (!book.ReadAt(0, kBookHeaderSize, &bytes).ok()) {
    return false;
  }
  const BookHeader header = BookHeader::FromBytes(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  // TrailerMatches compares the copy at the end of the book with these on-disk header bytes, using
  // the layout the loader worked out.
  return TrailerMatches(book, header, opened.loaded.layout);
}

int RunNew(const fs::path& book, bool force, bool big_file) {
  // A dangling link counts as existing; --force replaces the link itself (the writer
  // renames its new file over the name), never what it points at.
  if (!force && TargetPresent(book)) {
    Fail(TargetExists(book));
    return kExitFailed;
  }
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  // The same new book as the window's: its settings start from the user's software
  // settings there too.
  session.UseSoftwareSettings();
  Workbench& workbench = session.workbench();
  // NewBook only builds the empty book in the workbench; nothing is written until SaveTo or
  // CreateBigFileBook below.
  if (Status status = workbench.NewBook(); !status.ok()) {
    Fail(status);
    return kExitFailed;
  }
  // A big-file book: the index and its data folder beside it (an ordinary book is
  // never replaced by one, --force or not).
  const Status status =
      big_file ? CreateBigFileBook(workbench, book) : workbench.SaveTo(book, WriterMode::kSave);
  if (!status.ok()) {
    // A status that has already been shown is not printed a second time.
    if (!status.shown()) {
      Fail(status);
    }
    return kExitFailed;
  }
  return kExitOk;
}

// Reads the book without a Session and prints one field per line; text fields are stored as GBK
// and go through TerminalText for the terminal.
int RunInfo(const fs::path& book) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  // Counts, section lengths and password blocks come from the header block; title, foot notice and
  // the music and summary lengths come from the settings block.
  const BookHeader& header = loaded.blocks.header;
  const BookSettingsRecord& settings = loaded.blocks.settings;
  std::error_code error;
  std::cout << "file:            " << book.string() << '\n'
            << "start:           " << opened->start << '\n'
            << "size:            " << fs::file_size(book, error) << " bytes\n"
            << "writer version:  " << TerminalText(header.writer_version()) << '\n'
            << "marker:          " << TerminalText(header.book_marker()) << '\n'
            << "author:          " << TerminalText(header.author()) << '\n'
            << "saved:           " << TerminalText(header.save_date()) << '\n'
            << "title:           " << TerminalText(settings.window_title()) << '\n'
            << "foot notice:     " << TerminalText(settings.foot_notice()) << '\n'
            << "opening mode:    " << ModeName(loaded.mode) << '\n'
            << "entries:         " << header.entry_count() << '\n'
            << "record size:     " << loaded.layout.record_size << '\n'
            << "notice:          " << header.notice_length() << " bytes\n"
            << "catalogue text:  " << header.catalogue_text_length() << " bytes\n"
            << "content section: " << header.content_section_length() << " bytes\n"
            << "link section:    " << header.link_section_length() << " bytes\n"
            << "music section:   " << settings.music_section_length() << " bytes\n"
            << "summary section: " << settings.summary_section_length() << " bytes\n"
            << "open password:   " << DescribePasswordBlock(header.open_password_block()) << '\n'
            << "edit password:   " << DescribePasswordBlock(header.edit_password_block()) << '\n'
            << "read password:   " << DescribePasswordBlock(header.reading_password_block()) << '\n'
            << "free reading:    " << header.free_reading_count() << " entries\n"
            << "big-file mode:   " << (header.big_file_mode() ? "yes" : "no") << '\n';
  return kExitOk;
}

// One output line per catalogue line, in loaded order. The printed index is the line's position,
// the same N the other subcommands take, so appended upgrade entries are numbered after the book's
// own.
int RunTree(const fs::path& book) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  const auto& lines = opened->loaded.lines;
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    const CatalogueLine& line = lines[i];
    out += std::to_string(i);
    out += '\t';
    out += KindName(line.record);
    out += '\t';
    // Two spaces per level: an entry at depth 3 gets six spaces before its name.
    out.append(2 * line.depth, ' ');
    out += TerminalText(line.name);
    // Any mark other than kShown adds the hidden column.
    if (line.record.hidden_mark() != HiddenMark::kShown) {
      out += "\thidden";
    }
    out += '\n';
    // The text is written out in pieces once it passes 65536 bytes, so a large catalogue is not
    // held whole in memory.
    if (out.size() > 1 << 16) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out;
  return kExitOk;
}

// Opens the book with the session's working folder, decodes the entries through CheckEntries, then
// checks the trailer. CheckEntries returns the damage count, and a bad trailer adds one more; any
// damage fails the run.
int RunVerify(const fs::path& book, size_t threads) {
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  std::optional<OpenedBook> opened = OpenForReading(book, session.working_path());
  if (!opened) {
    return kExitFailed;
  }
  const EntryDataSources sources = opened->Sources(book);
  // Decoding scratch space lies in a verify folder under the session's working path.
  const fs::path scratch = session.working_path() / "verify";
  const auto& lines = opened->loaded.lines;
  size_t damaged = CheckEntries(
      lines, sources, scratch, threads, [&](size_t i, const std::vector<std::string>& problems) {
        session.progress().Report("检查 " + std::to_string(i + 1) + "/" +
                                  std::to_string(lines.size()));
        if (problems.empty()) {
          return;
        }
        session.progress().Finish();
        const std::string where = EntryLabel(opened->loaded, i);
        for (const std::string& problem : problems) {
          std::cerr << "mzs: " << where << ": " << problem << '\n';
        }
      });
  // Finished once more after all entries, so the result lines begin on a clean line.
  session.progress().Finish();
  // Only normal-mode books are checked for the trailer copy of the header; read-only and browse
  // books skip this check.
  if (opened->loaded.mode == OpeningMode::kNormal && !TrailerIntact(*opened)) {
    ++damaged;
    std::cerr << "mzs: " << book.string() << ": " << kTrailerDamaged << '\n';
  }
  if (damaged > 0) {
    std::cerr << "mzs: " << book.string() << ": " << damaged << " 处数据已损坏\n";
    return kExitFailed;
  }
  // Success is printed to standard output with the number of catalogue lines checked.
  std::cout << book.string() << ": OK (" << lines.size() << " entries)\n";
  return kExitOk;
}

}  // namespace

// One Options object is shared by every subcommand registered here; each subcommand's callback
// reads only the fields its own options fill.
void RegisterBookCommands(Subcommands& subcommands) {
  struct Options {
    fs::path book;
    bool force = false;
    bool big_file = false;
    size_t threads = 0;  // verify
  };
  auto options = std::make_shared<Options>();

  CLI::App* create = subcommands.Add("new", "Create an empty book", [options] {
    return RunNew(options->book, options->force, options->big_file);
  });
  create->add_option("BOOK", options->book, "The book file to create")->required();
  create->add_flag("--force", options->force, "Replace an existing file");
  create->add_flag("--big-file", options->big_file,
                   "A big-file book: its data lives in the folder beside it for good");

  AddBookArgument(subcommands.Add("info", "Show a book's header fields, mode, counts, sizes",
                                  [options] { return RunInfo(options->book); }),
                  options->book);
  AddBookArgument(
      subcommands.Add("tree",
                      "List the catalogue: index, document kind (rich-text, plain-text, web-page, "
                      "picture, pdf, word, ...), name indented by level, and \"hidden\" for an "
                      "entry hidden in browse mode",
                      [options] { return RunTree(options->book); }),
      options->book);
  CLI::App* verify = subcommands.Add("verify",
                                     "Check the checksums, that every stored item decodes and "
                                     "that a normal-mode book ends with its copy of the header",
                                     [options] { return RunVerify(options->book, options->threads); });
  AddBookArgument(verify, options->book);
  // The count is passed to CheckEntries unchanged; by the help text, 0 means one thread per core.
  verify->add_option("--threads", options->threads,
                     "Threads that decode the entries (0, the default: one per core); the "
                     "report is the same for any number");
}

}  // namespace mz::cli
