/*
 * Implements the subcommands new, info, tree, verify, add and extract. The reading commands go
 * through a local OpenForReading, which locates the book in the file, checks its header, asks
 * MayOpen and loads the catalogue, printing a message and giving up at the first step that fails.
 * Verify and extract then read entry pieces through an EntryDataSources built from the book path
 * and the loaded layout. New and add go through a Session's Workbench instead, which builds and
 * saves the book.
 */
#include "commands.h"

#include <iostream>
#include <system_error>

#include "base/gbk.h"
#include "documents/document_kind.h"
#include "documents/extract_document.h"
#include "import/store_document.h"
#include "session.h"
#include "storage/book_reader.h"
#include "storage/entry_data.h"
#include "storage/folder_pack.h"
#include "storage/password_block.h"

namespace mz::cli {
namespace {

namespace fs = std::filesystem;

// Book texts are GBK; the terminal gets UTF-8, with a replacement mark for damage.
std::string Shown(std::string_view gbk) {
  return gbk::ToUtf8Lossy(gbk);
}

// Any mode other than read-only and browse, including kNormal, is shown as normal.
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

// Checks and loads a book for reading only; nothing is unpacked.
struct OpenedBook {
  // The position LocateBook returned, which is handed on to CheckBook, MayOpen and LoadBook; info
  // prints it.
  uint64_t start = 0;
  LoadedBook loaded;
};

std::optional<OpenedBook> OpenForReading(const fs::path& book,
                                         const fs::path& working_folder = {}) {
  // The steps run in this order because each one needs what the one before produced: the start for
  // the header check, the header for MayOpen, and the start again for loading.
  Result<uint64_t> start = LocateBook(book);
  if (!start.ok()) {
    std::cerr << "mzs: " << start.status().message() << '\n';
    return std::nullopt;
  }
  Result<BookHeader> header = CheckBook(book, *start);
  if (!header.ok()) {
    std::cerr << "mzs: " << book.string() << ": " << header.status().message() << '\n';
    return std::nullopt;
  }
  if (!MayOpen(book, *start, *header)) {
    return std::nullopt;
  }
  LoadOptions options;
  options.start = *start;
  options.working_folder = working_folder;
  Result<LoadedBook> loaded = LoadBook(book, options);
  if (!loaded.ok()) {
    std::cerr << "mzs: " << book.string() << ": " << loaded.status().message() << '\n';
    return std::nullopt;
  }
  return OpenedBook{*start, std::move(*loaded)};
}

// Checks that one piece of an entry decodes; returns the problem, empty when fine.
std::string CheckPiece(const EntryRecord& record, EntryPiece piece, const EntryDataSources& sources,
                       const fs::path& scratch) {
  // Only web-page-folder entries whose compression state is neither none nor music compression are
  // checked by actually unpacking the piece into the scratch folder. Link data counts only when
  // the content form is stored. Every other piece is decoded into a DiscardSink, which checks that
  // it decodes without writing it anywhere.
  const bool pack =
      record.document_kind() == DocumentKind::kWebPageFolder &&
      (piece == EntryPiece::kContent ||
       (piece == EntryPiece::kLink && record.content_form() == ContentForm::kStored)) &&
      record.compression_state() != CompressionState::kNoneCompressed &&
      record.compression_state() != CompressionState::kMusicCompressed;
  if (pack) {
    Result<fs::path> main_file = UnpackEntryPiece(record, piece, sources, scratch);
    // The scratch folder is removed after each unpacked piece, whether or not unpacking worked. An
    // error from removing it is ignored, so it never counts as damage.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    return main_file.ok() ? std::string() : main_file.status().message();
  }
  DiscardSink sink;
  const Status status = DecodeEntryPiece(record, piece, sources, sink);
  return status.ok() ? std::string() : status.message();
}

// A file name for an extracted entry: its name with separators replaced, or
// "entry<N>" when that leaves nothing.
std::string DefaultFileName(const CatalogueLine& line, size_t index) {
  // The name is converted to UTF-8 before '/' and '\\' are replaced; those bytes never occur
  // inside a multibyte UTF-8 character. For example, "a/b" at index 7 becomes "a_b", and an empty
  // name, "." or ".." becomes "entry7". The kind's extension is appended only after the check.
  std::string name = Shown(line.name);
  for (char& c : name) {
    if (c == '/' || c == '\\' || c == '\0') {
      c = '_';
    }
  }
  if (name.empty() || name == "." || name == "..") {
    name = "entry" + std::to_string(index);
  }
  return name + std::string(FileExtensionOfKind(line.record.document_kind()));
}

}  // namespace

int RunNew(const fs::path& book, bool force) {
  std::error_code error;
  // The error_code overload does not throw; when the check itself fails it reports false, and the
  // book is then created.
  if (!force && fs::exists(book, error)) {
    std::cerr << "mzs: 文件已存在: " << book.string() << " (use --force to replace it)\n";
    return kExitFailed;
  }
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  // A fresh book is built in the workbench and written with the plain save mode; either failure is
  // told through the session.
  if (Status status = workbench.NewBook(); !status.ok()) {
    session.Fail(status);
    return kExitFailed;
  }
  if (Status status = workbench.SaveTo(book, WriterMode::kSave); !status.ok()) {
    session.Fail(status);
    return kExitFailed;
  }
  return kExitOk;
}

int RunInfo(const fs::path& book) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  const LoadedBook& loaded = opened->loaded;
  const BookHeader& header = loaded.blocks.header;
  const BookSettingsRecord& settings = loaded.blocks.settings;
  // file_size with an error code yields uintmax_t(-1) when the size cannot be read, so the size
  // line shows that value instead of stopping the command.
  std::error_code error;
  std::cout << "file:            " << book.string() << '\n'
            << "start:           " << opened->start << '\n'
            << "size:            " << fs::file_size(book, error) << " bytes\n"
            << "writer version:  " << Shown(header.writer_version()) << '\n'
            << "marker:          " << Shown(header.book_marker()) << '\n'
            << "author:          " << Shown(header.author()) << '\n'
            << "saved:           " << Shown(header.save_date()) << '\n'
            << "title:           " << Shown(settings.title_text()) << '\n'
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
    out += std::to_string(static_cast<int>(line.record.document_kind()));
    out += '\t';
    // Each level of depth indents the name by two spaces; the second column is the document kind
    // as its integer value.
    out.append(2 * line.depth, ' ');
    out += Shown(line.name);
    out += '\n';
    // Output is written out each time the buffer passes 65536 bytes, so a large catalogue is never
    // held as one big string.
    if (out.size() > 1 << 16) {
      std::cout << out;
      out.clear();
    }
  }
  std::cout << out;
  return kExitOk;
}

int RunVerify(const fs::path& book) {
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  // The session supplies the working folder for loading and for scratch unpacking, and the
  // progress line; the workbench itself is not used.
  std::optional<OpenedBook> opened = OpenForReading(book, session.working_path());
  if (!opened) {
    return kExitFailed;
  }
  EntryDataSources sources;
  sources.book_file = book;
  sources.layout = opened->loaded.layout;
  const fs::path scratch = session.working_path() / "verify";
  size_t damaged = 0;
  const auto& lines = opened->loaded.lines;
  for (size_t i = 0; i < lines.size(); ++i) {
    session.progress().Report("检查 " + std::to_string(i + 1) + "/" + std::to_string(lines.size()));
    const EntryRecord& record = lines[i].record;
    struct Check {
      EntryPiece piece;
      bool present;
      const char* name;
    } checks[] = {
        {EntryPiece::kContent, record.content_pos() > 0 && record.content_length() > 0, "content"},
        {EntryPiece::kLink, record.link_pos() > 0 && record.link_length() > 0, "link data"},
        {EntryPiece::kMusic, record.music_pos() > 0 && record.music_length() > 0, "music"},
        {EntryPiece::kSummary, record.summary_pos() > 0 && record.summary_length() > 0, "summary"},
    };
    for (const Check& check : checks) {
      if (!check.present) {
        continue;
      }
      const std::string problem = CheckPiece(record, check.piece, sources, scratch);
      if (!problem.empty()) {
        ++damaged;
        // Each damaged piece adds one to the count, and checking continues with the remaining
        // pieces and entries.
        std::cerr << "\nmzs: entry " << i << " (" << Shown(lines[i].name) << "): " << check.name
                  << ": " << problem << '\n';
      }
    }
    // A plain-text copy is checked only when its length is nonzero, and counts as one damaged item
    // when it cannot be read.
    if (record.plain_text_length() > 0 && !ReadPlainTextCopy(record, sources).ok()) {
      ++damaged;
      std::cerr << "\nmzs: entry " << i << " (" << Shown(lines[i].name) << "): plain-text copy\n";
    }
  }
  session.progress().Finish();
  // Any damage gives a failing exit code, but only after every entry has been checked; the OK line
  // goes to standard output.
  if (damaged > 0) {
    std::cerr << "mzs: " << book.string() << ": " << damaged << " damaged item(s)\n";
    return kExitFailed;
  }
  std::cout << book.string() << ": OK (" << lines.size() << " entries)\n";
  return kExitOk;
}

}  // namespace mz::cli

namespace mz::cli {

int RunAdd(const fs::path& book, const std::vector<fs::path>& files, AddPlace where) {
  Session session;
  if (!session.Start()) {
    return kExitFailed;
  }
  Workbench& workbench = session.workbench();
  if (Status opened = workbench.OpenBook(book); !opened.ok()) {
    return kExitFailed;
  }
  // Unlike the catalogue commands, add refuses a read-only or browse-mode book outright instead of
  // asking for its edit password.
  if (workbench.read_only()) {
    std::cerr << "mzs: " << book.string() << ": 该书为只读或浏览模式，不能添加目录\n";
    return kExitFailed;
  }
  Catalogue& catalogue = workbench.catalogue();
  NodeHandle anchor;
  if (where.kind != AddPlace::Kind::kEnd) {
    // With kEnd the index is ignored; otherwise it must name a visible entry.
    if (where.index >= catalogue.visible_count()) {
      std::cerr << "mzs: no entry " << where.index << " (the book has " << catalogue.visible_count()
                << ")\n";
      return kExitUsage;
    }
    anchor = catalogue.NodeAtIndex(where.index);
  }
  const DocumentStores stores = DocumentStores::Of(workbench.working_folder());
  std::vector<NodeHandle> added;
  for (const fs::path& file : files) {
    // The limit is checked before each file against a count that already includes the entries
    // added earlier in this run. Returning here skips SaveCommand, so none of this run's additions
    // are saved.
    if (!workbench.entry_limit().AllowsAdding(catalogue.entry_count())) {
      std::cerr << "mzs: 已达到最大目录数，" << workbench.entry_limit().limit()
                << " 另新建一文件吧!\n";
      return kExitFailed;
    }
    session.progress().Report("文件：" + file.filename().string());
    Result<NewEntry> entry =
        ImportFile(file, stores, ImportOptions{}, LocalTime::Now(), SystemRandom());
    if (!entry.ok()) {
      // The progress line is ended before the error message is printed.
      session.progress().Finish();
      std::cerr << "mzs: " << file.string() << ": " << entry.status().message() << '\n';
      return kExitFailed;
    }
    if (!DocumentKindFromFileName(file.filename().string())) {
      // A file of no known kind is kept for export rather than shown as rich text.
      entry->record.set_document_kind(DocumentKind::kArchive);
    }
    // An untitled import is named from the current count: with 12 entries already present it
    // becomes "目录13", converted to GBK.
    if (entry->name == kUntitledEntryName) {
      entry->name = *gbk::FromUtf8("目录" + std::to_string(catalogue.entry_count() + 1));
    }
    Place place = Place::AtRoot(CatalogueTree::kVisible);
    if (where.kind == AddPlace::Kind::kUnder) {
      place = Place::Under(anchor);
      EntryRecord& parent = catalogue.mutable_record(anchor);
      // Icon values below 3 become 1, the folder icon; values of 3 and above are kept.
      if (parent.display_icon() < 3) {
        parent.set_display_icon(1);  // the folder icon
      }
    } else if (where.kind == AddPlace::Kind::kBefore) {
      // The anchor's place is taken anew for each file. With files a and b placed before entry 5,
      // a lands at 5 and b at 6, and the anchor moves to 7.
      place = catalogue.PlaceOf(anchor);  // before the anchor, after earlier new entries
    }
    Result<NodeHandle> node = catalogue.Insert(place, std::move(entry->name), entry->record);
    if (!node.ok()) {
      std::cerr << "mzs: " << node.status().message() << '\n';
      return kExitFailed;
    }
    added.push_back(*node);
    workbench.MarkChanged();
  }
  if (Status saved = workbench.SaveCommand(); !saved.ok()) {
    session.Fail(saved);
    return kExitFailed;
  }
  // Indexes are looked up only after all inserts and the save, so each one printed is the entry's
  // final position.
  for (NodeHandle node : added) {
    std::cout << *catalogue.IndexOf(node) << '\t' << Shown(catalogue.name(node)) << '\n';
  }
  return kExitOk;
}

int RunExtract(const fs::path& book, size_t index, const std::optional<fs::path>& output,
               bool force) {
  std::optional<OpenedBook> opened = OpenForReading(book);
  if (!opened) {
    return kExitFailed;
  }
  const auto& lines = opened->loaded.lines;
  if (index >= lines.size()) {
    std::cerr << "mzs: no entry " << index << " (the book has " << lines.size() << ")\n";
    return kExitUsage;
  }
  // MayRead asks the reading and entry passwords, as the book requires, before any entry data is
  // read.
  if (!MayRead(book, opened->loaded, index)) {
    return kExitFailed;
  }
  EntryDataSources sources;
  sources.book_file = book;
  sources.layout = opened->loaded.layout;
  // Without --output the file is named from the entry and written into the current directory.
  const fs::path target = output ? *output : fs::path(DefaultFileName(lines[index], index));
  std::error_code error;
  if (!force && fs::exists(target, error)) {
    std::cerr << "mzs: 文件已存在: " << target.string() << " (use --force to replace it)\n";
    return kExitFailed;
  }
  // Missing parent folders of the target are created first; the error from creating them is not
  // examined here.
  if (target.has_parent_path()) {
    fs::create_directories(target.parent_path(), error);
  }
  Result<std::optional<fs::path>> written =
      ExtractEntryDocument(lines[index].record, sources, target);
  if (!written.ok()) {
    std::cerr << "mzs: entry " << index << ": " << written.status().message() << '\n';
    return kExitFailed;
  }
  // An ok result with no path means the entry has no stored document, and that is still a failure.
  if (!*written) {
    std::cerr << "mzs: entry " << index << " holds no stored document\n";
    return kExitFailed;
  }
  std::cout << (*written)->string() << '\n';
  return kExitOk;
}

}  // namespace mz::cli
