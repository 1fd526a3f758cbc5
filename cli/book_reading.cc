/*
 * Opens a book for the reading subcommands and provides the checks they share. OpenForReading
 * locates and checks the file, lets a big-file book finish an interrupted compaction, asks for the
 * open password, loads the book and appends the entries of upgrade files; Sources then says where
 * each entry's data is read from. MayRead, EntryExists and HasEntry check access and range, and
 * print the reason when they refuse. The label helpers turn GBK names and statuses into terminal
 * text for messages.
 */
#include "book_reading.h"

#include <algorithm>
#include <iostream>

#include "app/book_access.h"
#include "app/settings_folder.h"
#include "base/gbk.h"
#include "catalogue/catalogue_lines.h"
#include "session.h"
#include "storage/big_file_folder.h"
#include "storage/upgrade_file.h"

namespace mz::cli {

namespace {

// The book file opened, located and its header checked.
struct CheckedFile {
  // Shared so that entry sources made from the opened book can keep reading the same open file
  // after OpenForReading returns.
  std::shared_ptr<const FileRegion> file;
  uint64_t start = 0;
  BookHeader header;
};

// Three steps, each of which on failure prints against the book path and gives nothing: opening
// the file, locating the book's start within it, and checking the header at that start.
std::optional<CheckedFile> OpenChecked(const std::filesystem::path& book) {
  Result<FileRegion> opened = FileRegion::Open(book);
  if (!opened.ok()) {
    Fail(book.string(), opened.status());
    return std::nullopt;
  }
  auto file = std::make_shared<const FileRegion>(std::move(*opened));
  Result<uint64_t> start = LocateBook(*file);
  if (!start.ok()) {
    Fail(book.string(), start.status());
    return std::nullopt;
  }
  Result<BookHeader> header = CheckBook(*file, *start);
  if (!header.ok()) {
    Fail(book.string(), header.status());
    return std::nullopt;
  }
  return CheckedFile{std::move(file), *start, std::move(*header)};
}

// Appends the entries of the upgrade files found beside a published book: a book file,
// or the executable that carries it.
void AddUpgradeFiles(const std::filesystem::path& book, OpenedBook& opened) {
  LoadedBook& loaded = opened.loaded;
  // Only read-only and browse books take upgrade files; a normal book is left as loaded.
  if (loaded.mode == OpeningMode::kNormal) {
    return;
  }
  // Upgrade lines are appended after the existing ones at the upgrade's level, and each file's
  // source is recorded in added so its entries' data can be found later; a file that is left out
  // is only reported.
  const Status read = ReadUpgradeFiles(
      FindUpgradeFiles(UpgradeStem(book, loaded.blocks.settings.notes_file_name())),
      loaded.blocks.settings, loaded.lines.size(), {},
      [&](LoadedUpgrade& upgrade) {
        AppendUpgradeLines(loaded.lines, std::move(upgrade.lines), upgrade.level);
        opened.added.push_back(upgrade.source);
        return Status::Ok();
      },
      [](const Status& left_out) { std::cerr << "mzs: " << left_out.message() << '\n'; });
  (void)read;  // appending lines does not fail
}

}  // namespace

std::optional<OpenedBook> OpenForReading(const std::filesystem::path& book,
                                         const std::filesystem::path& working_folder) {
  std::optional<CheckedFile> checked = OpenChecked(book);
  if (checked && checked->header.big_file_mode()) {
    // A big-file book: an interrupted compaction is finished before the index is read,
    // and the book is opened again, since finishing it may have replaced the index.
    if (Status data = OpenBigFileFolder(book); !data.ok()) {
      Fail(book.string(), data);
      return std::nullopt;
    }
    checked = OpenChecked(book);
  }
  if (!checked) {
    return std::nullopt;
  }
  const std::shared_ptr<const FileRegion>& file = checked->file;
  const uint64_t start = checked->start;
  const BookHeader& header = checked->header;
  TerminalPrompts prompts;
  // A notice that cannot be read is passed on as empty instead of stopping the open; the password
  // prompt is named after the book's stem.
  Result<std::string> notice = ReadOpeningNotice(*file, start, header);
  const Status allowed = CheckOpenPassword(prompts, header, notice.ok() ? *notice : std::string(),
                                           book.stem().string() + "-打开图书密码");
  if (!allowed.ok()) {
    Fail(book.string(), allowed);
    return std::nullopt;
  }
  LoadOptions options;
  options.start = start;
  options.working_folder = working_folder;
  options.big_file_mode = header.big_file_mode();
  Result<LoadedBook> loaded = LoadBook(*file, book, options);
  if (!loaded.ok()) {
    Fail(book.string(), loaded.status());
    return std::nullopt;
  }
  // added starts empty and is filled by AddUpgradeFiles.
  OpenedBook opened{start, std::move(*loaded), file, {}};
  AddUpgradeFiles(book, opened);
  return opened;
}

EntryDataSources OpenedBook::Sources(const std::filesystem::path& book) const {
  EntryDataSources sources;
  sources.book_file = book;
  sources.layout = loaded.layout;
  sources.open_book_file = file;
  sources.added = added;
  // For a big-file book, the data file paths of its folder fill the front of stores, in the order
  // BigFileDataFiles gives them.
  if (loaded.blocks.header.big_file_mode()) {
    const DataFilePaths files = BigFileDataFiles(BigFileFolder(book));
    std::copy(files.begin(), files.end(), sources.stores.begin());
  }
  return sources;
}

bool MayRead(const std::filesystem::path& book, const LoadedBook& loaded, size_t index) {
  TerminalPrompts prompts;
  BookAccess access(prompts);
  access.set_remembered_file(SettingsFolder(DefaultSettingsFolder()).RememberedReadingPasswords());
  // The catalogue is built from a copy of the lines, so the loaded book is unchanged; access is
  // checked with the reading passwords remembered in the default settings folder.
  const Catalogue catalogue = CatalogueFromLines(std::vector<CatalogueLine>(loaded.lines));
  const Status allowed = access.MayShow(catalogue, loaded.blocks.header, loaded.mode,
                                        catalogue.NodeAtIndex(index), book.stem().string());
  if (!allowed.ok()) {
    Fail(book.string() + ": 目录 " + std::to_string(index), allowed);
  }
  return allowed.ok();
}

// Indices are zero-based: with a count of 5, indices 0 to 4 pass, and 5 prints that the book has 5
// entries.
bool EntryExists(size_t index, size_t count) {
  if (index >= count) {
    std::cerr << "mzs: 没有目录 " << index << "（这本书有 " << count << " 个目录）\n";
    return false;
  }
  return true;
}

bool HasEntry(const LoadedBook& loaded, size_t index) {
  return EntryExists(index, loaded.lines.size());
}

std::string TerminalText(std::string_view gbk) {
  return gbk::ToUtf8Lossy(gbk);
}

// An index past the end still gives a label, only without the entry's name in brackets.
std::string EntryLabel(const LoadedBook& loaded, size_t index) {
  std::string label = "目录 " + std::to_string(index);
  if (index < loaded.lines.size()) {
    label += "（" + TerminalText(loaded.lines[index].name) + "）";
  }
  return label;
}

// A damaged status gets the damaged wording right after what; any other status gets a colon before
// its message.
std::string EntryProblemText(std::string_view what, const Status& status) {
  return std::string(what) + (status.IsDamaged() ? "已损坏：" : ": ") + status.message();
}

// Prints nothing for a status that was already shown; a damaged status is worded as damaged data,
// and any other prints its message as it is.
void FailEntry(const LoadedBook& loaded, size_t index, const Status& status) {
  if (!status.shown()) {
    std::cerr << "mzs: " << EntryLabel(loaded, index) << ": "
              << (status.IsDamaged() ? EntryProblemText("数据", status) : status.message())
              << '\n';
  }
}

}  // namespace mz::cli
