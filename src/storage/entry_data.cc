/*
 * Finds where an entry's pieces lie, then reads or decodes them. LocateEntryPiece turns a record's
 * source byte and position into a file and offsets, placing the 4-byte key word and any name head
 * ahead of the data. OpenEntryPiece adds the file, reusing the open book file when it matches.
 * Compressed pieces go through DecodeChunked over a window of the file, while plain-stored ones
 * are copied and shifted back by the key word. Content may end with a plain-text copy behind its
 * own word, which DocumentLength trims off and ReadPlainTextCopy reads.
 */
#include "storage/entry_data.h"

#include <algorithm>

#include "base/coding.h"
#include "storage/attachment_record.h"
#include "storage/block_codec.h"
#include "storage/folder_pack.h"

namespace mz {
namespace {

// Plain-stored pieces are decoded in slices of this size.
constexpr uint64_t kPlainSlice = 1 << 20;

constexpr uint64_t kKeyPeriod = 40960;
constexpr uint64_t kKeyMirror = 10238;
constexpr int32_t kWholeKeyFrom = 60;

// Documents and links count as plain unless the record marks document compression; a music-only
// state leaves them plain.
bool DocumentIsPlain(const EntryRecord& record) {
  const CompressionState state = record.compression_state();
  return state == CompressionState::kNoneCompressed || state == CompressionState::kMusicCompressed;
}

// Music counts as plain unless the record marks music compression.
bool MusicIsPlain(const EntryRecord& record) {
  const CompressionState state = record.compression_state();
  return state == CompressionState::kNoneCompressed ||
         state == CompressionState::kDocumentCompressed;
}

bool IsKeyedPosition(uint64_t position, uint64_t item_length, int32_t key) {
  if (position + 1 >= item_length) {
    return false;  // the last byte is never keyed
  }
  // Example with key 5 (reach 1028): position 500 is keyed, and so is 41000 (remainder 40).
  // Position 2000 is not, since 3028 < 10238. Position 9500 is keyed, since 10528 >= 10238 and
  // 9500 <= 10238.
  const uint64_t remainder = position % kKeyPeriod;
  const uint64_t reach = static_cast<uint64_t>(key) + 1023;
  return remainder <= reach || (remainder + reach >= kKeyMirror && remainder <= kKeyMirror);
}

void ShiftDocumentBytes(std::string& bytes, uint64_t offset, uint64_t item_length, int32_t key,
                        int direction) {
  if (key <= 0) {
    return;
  }
  // The shift is taken mod 256: unkeying with key 300 gives 212, the same as subtracting 44, so
  // keying and unkeying undo each other for any key.
  const auto shift = static_cast<uint8_t>(direction * key);
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Each byte is judged by its position in the whole item, so slices agree with a single pass.
    // From kWholeKeyFrom on, the last byte is shifted too.
    if (key >= kWholeKeyFrom || IsKeyedPosition(offset + i, item_length, key)) {
      bytes[i] = static_cast<char>(static_cast<uint8_t>(bytes[i]) + shift);
    }
  }
}

Status Unsupported(std::string_view what) {
  return Status::Error("暂不支持读取" + std::string(what));
}

// The start of a piece's section in the book file.
uint64_t SectionBase(const BookLayout& layout, EntryPiece piece) {
  switch (piece) {
    case EntryPiece::kContent:
      return layout.content_base;
    case EntryPiece::kLink:
      return layout.link_base;
    case EntryPiece::kMusic:
      return layout.music_base;
    case EntryPiece::kAttachments:
      return layout.attachment_tables;
    case EntryPiece::kSummary:
      return layout.summary_base;
  }
  return 0;
}

Result<int32_t> ReadWord(const ByteSource& file, uint64_t offset) {
  std::string word;
  if (Status read = file.ReadAt(offset, 4, &word); !read.ok()) {
    return read;
  }
  // Read as signed, so a word with the top bit set is a negative key, which leaves document and
  // link data unshifted.
  return static_cast<int32_t>(DecodeFixed32(reinterpret_cast<const uint8_t*>(word.data())));
}

// Copies a plain-stored document of `length` bytes at `offset`, unkeying as it goes.
Status CopyKeyedDocument(const ByteSource& file, uint64_t offset, uint64_t length, int32_t key,
                         ByteSink& out) {
  std::string slice;
  // Slices of at most 1 MiB bound memory. `done` is passed as each slice's offset so keyed
  // positions line up across slices.
  for (uint64_t done = 0; done < length; done += slice.size()) {
    if (Status read = file.ReadAt(offset + done, std::min(kPlainSlice, length - done), &slice);
        !read.ok()) {
      return read;
    }
    UnkeyDocumentBytes(slice, done, length, key);
    if (Status status = out.Write(slice); !status.ok()) {
      return status;
    }
  }
  return Status::Ok();
}

// The document's share of the content when a plain-text copy follows it.
uint64_t DocumentLength(const EntryRecord& record, uint64_t content_length) {
  const uint64_t copy = record.plain_text_length();
  // Such content holds the document, a 4-byte word, then the copy: 1000 bytes with a 96-byte copy
  // leave 900 for the document. A copy that does not fit leaves the whole content.
  return copy > 0 && copy + 4 <= content_length ? content_length - copy - 4 : content_length;
}

// A piece located and its file opened.
struct OpenedPiece {
  ItemLocation item;
  std::shared_ptr<const FileRegion> file;
};

// The file an item lies in: the book file the sources hold open, or the file opened now.
Result<std::shared_ptr<const FileRegion>> OpenItemFile(const ItemLocation& item,
                                                       const EntryDataSources& sources) {
  // Shares the open book file when the item lies in it. Otherwise a new FileRegion is opened and
  // kept alive by the returned pointer.
  if (sources.open_book_file && item.file == sources.book_file) {
    return sources.open_book_file;
  }
  Result<FileRegion> file = FileRegion::Open(item.file);
  if (!file.ok()) {
    return file.status();
  }
  return std::shared_ptr<const FileRegion>(std::make_shared<FileRegion>(std::move(*file)));
}

}  // namespace

void UnkeyDocumentBytes(std::string& bytes, uint64_t offset, uint64_t item_length, int32_t key) {
  ShiftDocumentBytes(bytes, offset, item_length, key, -1);
}

void KeyDocumentBytes(std::string& bytes, uint64_t offset, uint64_t item_length, int32_t key) {
  ShiftDocumentBytes(bytes, offset, item_length, key, +1);
}

void UnkeyLinkBytes(std::string& bytes, int32_t key) {
  if (key <= 0) {
    return;
  }
  // Every byte shifts down by the key's low byte; unlike document data, no position is skipped.
  for (char& byte : bytes) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) - static_cast<uint8_t>(key));
  }
}

void UnkeyNameHead(std::string& bytes, int32_t key) {
  // The shift is the key's low byte plus one, mod 256, and it applies even when the key is zero or
  // below: key 0 shifts by 1, key 255 by 0.
  const auto shift = static_cast<uint8_t>(static_cast<uint8_t>(key) + 1);
  for (char& byte : bytes) {
    byte = static_cast<char>(static_cast<uint8_t>(byte) - shift);
  }
}

// These kinds store a kNameHeadSize head after the content's word; StoredSize counts it and
// LocateEntryPiece skips it.
bool HasNameHead(DocumentKind kind) {
  return kind == DocumentKind::kPdfDocument || kind == DocumentKind::kHelpFile ||
         kind == DocumentKind::kProgram;
}

bool KeepsLinkData(const EntryRecord& record) {
  const ContentForm form = record.content_form();
  const DocumentKind kind = record.document_kind();
  return kind == DocumentKind::kRichText || form == ContentForm::kOutsideFile ||
         form == ContentForm::kWebAddress ||
         (kind == DocumentKind::kWebPageFolder && form == ContentForm::kStored);
}

Store StoreOf(EntryPiece piece) {
  switch (piece) {
    case EntryPiece::kContent:
      return Store::kContent;
    case EntryPiece::kLink:
      return Store::kLink;
    case EntryPiece::kMusic:
      return Store::kMusic;
    case EntryPiece::kAttachments:
      return Store::kAttachment;
    case EntryPiece::kSummary:
      return Store::kSummary;
  }
  return Store::kContent;
}

// Counts the item's bytes in its file: word, any name head and data for content; word and data for
// links and summaries; data alone for music; one record per attachment.
uint64_t StoredSize(const EntryRecord& record, EntryPiece piece) {
  const uint64_t length = record.piece(piece).length;
  switch (piece) {
    case EntryPiece::kContent:
      return 4 + (HasNameHead(record.document_kind()) ? kNameHeadSize : 0) + length;
    case EntryPiece::kLink:
    case EntryPiece::kSummary:
      return 4 + length;
    case EntryPiece::kMusic:
      return length;
    case EntryPiece::kAttachments:
      return length * kAttachmentRecordSize;
  }
  return 0;
}

Result<ItemLocation> LocateEntryPiece(const EntryRecord& record, EntryPiece piece,
                                      const EntryDataSources& sources) {
  if (!record.has_piece(piece)) {
    return Status::NotFound("该目录没有这项数据");
  }
  const PiecePlace place = record.piece(piece);
  const uint8_t location = record.piece_source(piece);
  ItemLocation item;
  uint64_t base = 0;
  // Book-file positions count from the piece's section. Store items use absolute offsets (base 0).
  // Higher source values index sources.added, each with its own layout.
  if (location == kInBookFile) {
    if (sources.book_file.empty()) {
      return Status::NotFound(std::string(kDataFileDeletedMessage));
    }
    item.file = sources.book_file;
    base = SectionBase(sources.layout, piece);
  } else if (location == kInStore) {
    item.file = sources.stores[static_cast<size_t>(StoreOf(piece))];
  } else if (const size_t added = location - kInAddedSource; added < sources.added.size()) {
    item.file = sources.added[added].file;
    base = SectionBase(sources.added[added].layout, piece);
  } else {
    return Unsupported("升级文件中的数据");
  }
  // Attachment positions are 0-based offsets into the tables.
  if (piece == EntryPiece::kAttachments) {
    item.data_offset = base + static_cast<uint64_t>(place.pos);
    item.length = StoredSize(record, piece);
    return item;
  }
  item.length = place.length;
  // Other positions are 1-based: base 1000 with pos 1 puts the word at 1000 and the data at 1004,
  // or the name head at 1004 with the data after it.
  const uint64_t at = base + static_cast<uint64_t>(place.pos) - 1;
  // Music has no word, so its data starts at the position itself.
  if (piece == EntryPiece::kMusic) {
    item.data_offset = at;
    return item;
  }
  item.has_word = true;
  item.word_offset = at;
  item.data_offset = at + 4;
  if (piece == EntryPiece::kContent && HasNameHead(record.document_kind())) {
    item.has_name_head = true;
    item.name_head_offset = item.data_offset;
    item.data_offset += kNameHeadSize;
  }
  return item;
}

namespace {

Result<OpenedPiece> OpenEntryPiece(const EntryRecord& record, EntryPiece piece,
                                   const EntryDataSources& sources) {
  Result<ItemLocation> item = LocateEntryPiece(record, piece, sources);
  if (!item.ok()) {
    return item.status();
  }
  Result<std::shared_ptr<const FileRegion>> file = OpenItemFile(*item, sources);
  if (!file.ok()) {
    return file.status();
  }
  return OpenedPiece{std::move(*item), std::move(*file)};
}

}  // namespace

Result<std::string> ReadStoredPiece(const EntryRecord& record, EntryPiece piece,
                                    const EntryDataSources& sources) {
  Result<OpenedPiece> opened = OpenEntryPiece(record, piece, sources);
  if (!opened.ok()) {
    return opened.status();
  }
  const ItemLocation* item = &opened->item;
  // The shared_ptr held in `opened` keeps the file open while this raw pointer is used.
  const FileRegion* file = opened->file.get();
  std::string bytes;
  // Returns the stored bytes with no decoding or unkeying, over the piece's full stored length.
  if (Status read = file->ReadAt(item->data_offset, item->length, &bytes); !read.ok()) {
    return read;
  }
  return bytes;
}

Status DecodeEntryPiece(const EntryRecord& record, EntryPiece piece,
                        const EntryDataSources& sources, ByteSink& out) {
  if (piece == EntryPiece::kAttachments) {
    return Status::InvalidArgument("附件表不是单项数据");
  }
  Result<OpenedPiece> opened = OpenEntryPiece(record, piece, sources);
  if (!opened.ok()) {
    return opened.status();
  }
  const ItemLocation* item = &opened->item;
  const FileRegion* file = opened->file.get();
  uint64_t length = item->length;
  if (piece == EntryPiece::kContent) {
    length = DocumentLength(record, length);
  }
  // Summaries are always compressed; music and documents are plain in older books.
  bool plain = false;
  if (piece == EntryPiece::kMusic) {
    plain = MusicIsPlain(record);
  } else if (piece == EntryPiece::kContent || piece == EntryPiece::kLink) {
    plain = DocumentIsPlain(record);
  }
  if (!plain) {
    // Compressed data is decoded from a window of the file covering only the trimmed length.
    return DecodeChunked(SubSource(*file, item->data_offset, length), out);
  }
  if (piece == EntryPiece::kMusic) {
    // Plain music has no key word, and key 0 copies it unchanged.
    return CopyKeyedDocument(*file, item->data_offset, length, 0, out);
  }
  Result<int32_t> key = ReadWord(*file, item->word_offset);
  if (!key.ok()) {
    return key.status();
  }
  if (piece == EntryPiece::kLink) {
    std::string bytes;
    if (Status read = file->ReadAt(item->data_offset, length, &bytes); !read.ok()) {
      return read;
    }
    UnkeyLinkBytes(bytes, *key);
    return out.Write(bytes);
  }
  return CopyKeyedDocument(*file, item->data_offset, length, *key, out);
}

Result<std::string> ReadEntryPiece(const EntryRecord& record, EntryPiece piece,
                                   const EntryDataSources& sources) {
  StringSink sink;
  if (Status status = DecodeEntryPiece(record, piece, sources, sink); !status.ok()) {
    return status;
  }
  return std::move(sink.data());
}

Result<std::filesystem::path> UnpackEntryPiece(const EntryRecord& record, EntryPiece piece,
                                               const EntryDataSources& sources,
                                               const std::filesystem::path& destination) {
  Result<OpenedPiece> opened = OpenEntryPiece(record, piece, sources);
  if (!opened.ok()) {
    return opened.status();
  }
  const ItemLocation* item = &opened->item;
  const FileRegion* file = opened->file.get();
  uint64_t length = item->length;
  if (piece == EntryPiece::kContent) {
    length = DocumentLength(record, length);
  }
  // A pack is handed to DecodePack as stored; no plain or keyed form is handled here.
  return DecodePack(SubSource(*file, item->data_offset, length), destination);
}

Result<std::string> ReadNameHead(const EntryRecord& record, const EntryDataSources& sources) {
  Result<ItemLocation> item = LocateEntryPiece(record, EntryPiece::kContent, sources);
  if (!item.ok()) {
    return item.status();
  }
  if (!item->has_name_head) {
    return Status::Error("该目录没有文件名头");
  }
  Result<std::shared_ptr<const FileRegion>> opened = OpenItemFile(*item, sources);
  if (!opened.ok()) {
    return opened.status();
  }
  const FileRegion* file = opened->get();
  std::string head;
  if (Status read = file->ReadAt(item->name_head_offset, kNameHeadSize, &head); !read.ok()) {
    return read;
  }
  // Only a plain-stored head is keyed by the content's word; otherwise the head is returned as
  // read.
  if (DocumentIsPlain(record)) {
    Result<int32_t> key = ReadWord(*file, item->word_offset);
    if (!key.ok()) {
      return key.status();
    }
    UnkeyNameHead(head, *key);
  }
  return head;
}

Result<std::string> ReadPlainTextCopy(const EntryRecord& record, const EntryDataSources& sources) {
  const uint64_t copy_length = record.plain_text_length();
  if (copy_length == 0) {
    return std::string();
  }
  Result<ItemLocation> item = LocateEntryPiece(record, EntryPiece::kContent, sources);
  if (!item.ok()) {
    return item.status();
  }
  // Unlike DocumentLength, a copy that cannot fit together with its word is reported as Damaged.
  if (copy_length + 4 > item->length) {
    return Status::Damaged("全文索引数据长度不符，文件可能已损坏");
  }
  Result<std::shared_ptr<const FileRegion>> opened = OpenItemFile(*item, sources);
  if (!opened.ok()) {
    return opened.status();
  }
  const FileRegion* file = opened->get();
  // The copy ends the content: data_offset 1004, length 1000 and a 96-byte copy put it at 1908,
  // with its word at 1904.
  const uint64_t copy_offset = item->data_offset + item->length - copy_length;
  // Compressed content holds a compressed copy, which is decoded on its own.
  if (!DocumentIsPlain(record)) {
    StringSink sink;
    if (Status status = DecodeChunked(SubSource(*file, copy_offset, copy_length), sink);
        !status.ok()) {
      return status;
    }
    return std::move(sink.data());
  }
  // A plain-stored copy is keyed by its own word, which stands just before it.
  Result<int32_t> key = ReadWord(*file, copy_offset - 4);
  if (!key.ok()) {
    return key.status();
  }
  StringSink sink;
  if (Status status = CopyKeyedDocument(*file, copy_offset, copy_length, *key, sink);
      !status.ok()) {
    return status;
  }
  return std::move(sink.data());
}

}  // namespace mz
