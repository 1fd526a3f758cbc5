// The book as the reader produces it and the writer takes it: the book-level blocks
// and the catalogue as lines in pre-order.
//
// The storage layer knows nothing of the catalogue tree: a book's entries travel as
// CatalogueLines (depth, name, record) in catalogue pre-order, which is exactly the
// order of the entry table and of the catalogue text. The layers above build their
// tree from the lines and give the writer its entries back the same way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "storage/book_format.h"
#include "storage/book_header.h"
#include "storage/book_settings_record.h"
#include "storage/entry_record.h"
#include "storage/text_format_block.h"

namespace mz {

struct CatalogueLine {
  uint32_t depth = 0;  // 0 at root level
  std::string name;    // GBK
  EntryRecord record;
};

// Identity of a book file on disk, to notice when another program changed or replaced
// it after it was opened or saved.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t modified_ns = 0;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file at `path` now.
Result<FileIdentity> IdentifyFile(const std::filesystem::path& path);
// The identity a stat() result describes.
FileIdentity IdentityOf(const struct stat& info);

// The book-level blocks of a book (everything but the entries).
struct BookBlocks {
  BookHeader header;
  std::string notice;  // opening notice (RTF), unkeyed; empty when none
  BookSettingsRecord settings;
  TextFormatBlock text_format;
  bool has_text_format = false;  // false: the book had none (or an unusable one)
  std::string annotations;       // annotation list (GBK text); empty when none
};

// The catalogue text: one line per entry, tabs for the depth, CR LF after each line.
std::string FormatCatalogueText(const std::vector<CatalogueLine>& lines);
// Names and depths from a catalogue text, at most `max_lines` of them. A depth more
// than one below the previous line's is taken as one below it, so that every line has a
// parent.
std::vector<std::pair<uint32_t, std::string>> ParseCatalogueText(std::string_view text,
                                                                 size_t max_lines = SIZE_MAX);

}  // namespace mz
