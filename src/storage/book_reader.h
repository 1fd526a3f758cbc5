// The book reader: checks a book file and loads its catalogue and book-level blocks.
//
// Opening is lazy: no entry's document, music, attachments or summary is read; every
// record keeps location flag 0 and its data is read from the book file when needed
// (entry_data.h). What is read: the header, the opening notice, the entry table, the
// catalogue text, the settings record, the annotation list, the text format block, and
// the packs of the external-link list, the web template and the book configuration
// (unpacked into the working folder), and in browse mode the resource pack (unpacked
// into the working root).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/status.h"
#include "storage/book_data.h"
#include "storage/byte_io.h"

namespace mz {

// The messages with which a book is refused.
inline constexpr std::string_view kBookDamagedMessage =
    "文件已经被破坏，不能正常使用，请与制作者联系";
inline constexpr std::string_view kBookIncompleteMessage =
    "该文件没有保存好，或存储盘损坏,如用U盘复制等，数据没有复制好，请重新操作!";
inline constexpr std::string_view kNewerDataMessage = "请使用更高版本的软件打开该数据文件!";
inline constexpr std::string_view kFormatErrorMessage = "文件格式错误！！";
// A file that is no book at all (Status::NotABook): this text, then the reason.
inline constexpr std::string_view kNotABookMessage = "不是mzs文件";
inline constexpr std::string_view kTooShortReason = "文件太短，没有完整的文件头";
inline constexpr std::string_view kNoMarkerReason = "没有mzs图书标记";
inline constexpr std::string_view kNewerRecordsMessage = "请下载最新版使用！";
inline constexpr std::string_view kChecksumMessage = "文件数据校验出错，文件可能已损坏，不能打开！";
inline constexpr std::string_view kSettingsIncompleteMessage =
    "数据没有保存完整，可能导致后面目录的数据不对";

// Where the book starts in `file`: 0 for a book file; for this system's reader program,
// the start its carried-book slot names (carried_book.h: a slot without a book, or
// whose book lies outside the file or inside the program, is refused); for a reader executable of the
// Windows form (a file starting with "MZ"), the start named by the locator at offset
// 940 (four 32-bit values: the first above 256 and the fourth not 0, then the second is
// the start). Any other file gives 0, so that CheckBook judges it as a book file: bytes
// at 940 of a picture or a text are no locator.
Result<uint64_t> LocateBook(const std::filesystem::path& file);
Result<uint64_t> LocateBook(const ByteSource& file);

// The pre-checks of a book starting at `start` of `file`: size, the all-255 regions,
// data generation, marker, header and file checksums, record size. Returns the header
// as stored. A book file (start 0) shorter than a header or without a known book
// marker is Status::NotABook (kNotABookMessage and the reason); a book that has its
// marker but fails a later check, or whose start lies beyond the end of its file, is
// Status::Damaged or another refusal with its own message.
Result<BookHeader> CheckBook(const std::filesystem::path& file, uint64_t start);
Result<BookHeader> CheckBook(const ByteSource& file, uint64_t start);

// The opening notice (RTF) of a book whose header is `header`, with its key removed;
// empty when the book has none. Read before loading, for the open-password prompt.
Result<std::string> ReadOpeningNotice(const ByteSource& source, uint64_t start,
                                      const BookHeader& header);
Result<std::string> ReadOpeningNotice(const std::filesystem::path& file, uint64_t start,
                                      const BookHeader& header);

struct LoadOptions {
  uint64_t start = 0;  // S
  // The program runs in browse mode with editing locked (a reader executable): a book
  // whose mode byte says normal or read-only stays in browse mode.
  bool browse_locked = false;
  bool big_file_mode = false;            // location flags become 1 instead of 0
  std::filesystem::path working_folder;  // where packs are unpacked
  std::filesystem::path resource_root;   // browse mode: where the resource pack goes
};

struct LoadedBook {
  BookBlocks blocks;
  std::vector<CatalogueLine> lines;  // the visible catalogue, pre-order
  BookLayout layout;
  OpeningMode mode = OpeningMode::kNormal;
  FileIdentity identity;
  // The settings record lacked its notes-file name: book settings were reset to
  // defaults and the user should see kSettingsIncompleteMessage.
  bool settings_reset = false;
  std::string external_links;                // the external-link list (GBK)
  std::filesystem::path web_template_page;   // unpacked main page, empty when none
  std::filesystem::path configuration_file;  // unpacked "inipzs", empty when none
  std::filesystem::path resource_stem;       // browse mode: the resource pack's main file
};

// Loads a checked book. A failure carries the loader step number in Status::step.
Result<LoadedBook> LoadBook(const std::filesystem::path& file, const LoadOptions& options);
// The same from `source`, the open file at `file`: a command that checks and loads a
// book opens it once.
Result<LoadedBook> LoadBook(const ByteSource& source, const std::filesystem::path& file,
                            const LoadOptions& options);

}  // namespace mz
