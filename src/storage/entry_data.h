// Reading an entry's data: every reader of stored data (display, attachments, music,
// search, export, saving) finds an entry's pieces the same way.
//
// Each piece has a location flag in the entry record (EntryRecord::piece_source says
// which flag rules): kInBookFile = the book file, at the section base of the piece;
// kInStore = the piece's data store, base 0. Content, link data and summaries are items
// with a 4-byte word in front (base + pos - 1), their bytes start at base + pos + 3;
// music starts at base + pos - 1 with no word; an attachment table starts at base + pos
// (0-based) and holds 120 bytes per attachment. Content of
// PDF, CHM and program entries starts with a 30-byte name head that the content
// length does not count. An entry with a plain-text copy holds, inside its content
// length, the document, a 4-byte word and the copy.
//
// How the bytes decode follows the record's compression state: compressed pieces are
// chunked-or-plain blocks (folder packs for web pages with their folder); pieces of
// older books are stored plain, keyed by their item word (see UnkeyDocumentBytes).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/status.h"
#include "storage/book_format.h"
#include "storage/byte_io.h"
#include "storage/entry_record.h"
#include "storage/extent.h"
#include "storage/working_folder.h"

namespace mz {

inline constexpr size_t kNameHeadSize = 30;

// Whether the content of an entry of this kind starts with a 30-byte name head (PDF,
// CHM and program entries).
bool HasNameHead(DocumentKind kind);

// Link data belongs to rich text, to entries whose document is an outside file or a
// web address (the link data names it), and to web pages with their folder (their page
// picture). Any other kind has none.
bool KeepsLinkData(const EntryRecord& record);

// The data store that holds a piece once it is edited.
Store StoreOf(EntryPiece piece);

// The bytes a piece takes in its section and in its store: item word, name head and
// data (music: the data alone; attachments: the table).
uint64_t StoredSize(const EntryRecord& record, EntryPiece piece);

// Where an entry's data can be.
struct EntryDataSources {
  std::filesystem::path book_file;  // empty for a book that was never saved
  BookLayout layout;                // of the book in book_file
  std::array<std::filesystem::path, kAllStores.size()> stores;  // by Store
  // book_file already open, when the caller has it so: pieces are read from it instead
  // of opening the file again.
  std::shared_ptr<const FileRegion> open_book_file;
  // Added sources (upgrade files): location kInAddedSource + i reads from added[i], at
  // the section bases of its own layout.
  struct AddedSource {
    std::filesystem::path file;
    BookLayout layout;
  };
  std::vector<AddedSource> added;
};

// Where one piece of an entry lies.
struct ItemLocation {
  std::filesystem::path file;
  bool has_word = false;     // content, link data and summaries have an item word
  uint64_t word_offset = 0;  // valid when has_word
  bool has_name_head = false;
  uint64_t name_head_offset = 0;  // valid when has_name_head
  uint64_t data_offset = 0;       // the piece's own bytes
  uint64_t length = 0;            // their count (name head not counted)

  // The piece's stored bytes as a whole: item word, name head and data.
  Extent stored() const {
    const uint64_t begin = has_word ? word_offset : data_offset;
    return {begin, data_offset + length - begin};
  }
};

// Where the piece lies, or an error when the entry has none (position 0, or the link
// mark -1) or the location flag names a source this reader does not have.
Result<ItemLocation> LocateEntryPiece(const EntryRecord& record, EntryPiece piece,
                                      const EntryDataSources& sources);

// The piece's own bytes as stored, undecoded (an attachment table, for instance).
Result<std::string> ReadStoredPiece(const EntryRecord& record, EntryPiece piece,
                                    const EntryDataSources& sources);

// Decodes a piece into `out`: document, link data (not packs), music or summary. With
// a plain-text copy only the document part is decoded.
Status DecodeEntryPiece(const EntryRecord& record, EntryPiece piece,
                        const EntryDataSources& sources, ByteSink& out);
Result<std::string> ReadEntryPiece(const EntryRecord& record, EntryPiece piece,
                                   const EntryDataSources& sources);

// Unpacks a folder-pack piece (the content or link data of a web page with its folder)
// into `destination` and returns the main file's path.
Result<std::filesystem::path> UnpackEntryPiece(const EntryRecord& record, EntryPiece piece,
                                               const EntryDataSources& sources,
                                               const std::filesystem::path& destination);

// The 30-byte name head of a PDF, CHM or program entry, unkeyed; its first 15
// characters are the stem of the file written out for display.
Result<std::string> ReadNameHead(const EntryRecord& record, const EntryDataSources& sources);

// The plain-text copy kept at the end of the content, decoded (empty when none).
Result<std::string> ReadPlainTextCopy(const EntryRecord& record, const EntryDataSources& sources);

// --- Item keys of plain-stored pieces (older books) ---
//
// With k the item word as a signed value and n the item's length: document bytes are
// unchanged when k <= 0; when k >= 60 every byte was stored as (byte + k) mod 256; when
// 0 < k < 60 only the bytes at positions i + j and i - j + 10238 (i = 0, 40960, 81920,
// ... below n - 1; j = 0 .. k + 1023) below n - 1 were. Link data: every byte when
// k > 0. Name heads: every byte + (k mod 256) + 1, for any k.

// Restores `bytes`, which lie at `offset` inside a keyed document item of `item_length`
// bytes.
void UnkeyDocumentBytes(std::string& bytes, uint64_t offset, uint64_t item_length, int32_t key);
void UnkeyLinkBytes(std::string& bytes, int32_t key);
void UnkeyNameHead(std::string& bytes, int32_t key);
// The same in the writing direction, for making test fixtures of older books.
void KeyDocumentBytes(std::string& bytes, uint64_t offset, uint64_t item_length, int32_t key);

}  // namespace mz
