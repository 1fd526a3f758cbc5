// Reading a book without changing it (info, tree, verify, extract, text): the checks
// before anything is read, the open password, and the reading and entry passwords
// before an entry is read. Nothing is unpacked unless a working folder is given. The
// book file is opened once: checks, loading and every entry read use that one file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/book_reader.h"
#include "storage/entry_data.h"

namespace mz::cli {

struct OpenedBook {
  uint64_t start = 0;
  LoadedBook loaded;
  std::shared_ptr<const FileRegion> file;  // the book file, open
  // The upgrade files whose entries were appended (a published book in read-only or
  // browse mode): their entries read from added[location - kInAddedSource].
  std::vector<EntryDataSources::AddedSource> added;

  // Where the entries' data lies: this open book file at `book`.
  EntryDataSources Sources(const std::filesystem::path& book) const;
};

// Locates, checks and loads `book`, asking the open password on the terminal (or
// reading it from standard input) when the book has one. A published book (a book file,
// or an executable carrying one) in read-only or browse mode gets the entries of the
// upgrade files beside it whose upgrade password is its own, as the desktop program
// shows them; one that does not match is left out with a message. None after telling
// why: "not a book" for a file that is none, the book's own refusal for a damaged book.
std::optional<OpenedBook> OpenForReading(const std::filesystem::path& book,
                                         const std::filesystem::path& working_folder = {});

// The reading and entry password checks before entry `index` of a loaded book is read,
// asked like the open password. False after telling why.
bool MayRead(const std::filesystem::path& book, const LoadedBook& loaded, size_t index);

// Whether `index` names one of a book's `count` entries; false after telling that there
// is no such entry.
bool EntryExists(size_t index, size_t count);

// Entry `index` of the loaded book, or false after telling that there is none.
bool HasEntry(const LoadedBook& loaded, size_t index);

// Book texts are GBK; the terminal gets UTF-8, with a replacement mark for damage.
std::string TerminalText(std::string_view gbk);

// "目录 N（name）", how the tool names entry `index` of a loaded book in its messages.
std::string EntryLabel(const LoadedBook& loaded, size_t index);

// What went wrong with a piece of an entry (`what`: "文档", "数据", ...): "已损坏：why" for
// data that does not decode (Status::IsDamaged), ": why" otherwise.
std::string EntryProblemText(std::string_view what, const Status& status);

// Tells that reading entry `index` failed: "mzs: 目录 N（name）: 数据已损坏：why" for data
// that does not decode, "mzs: 目录 N（name）: why" otherwise (nothing when already shown).
void FailEntry(const LoadedBook& loaded, size_t index, const Status& status);

}  // namespace mz::cli
