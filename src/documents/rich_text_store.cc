/*
 * Saves a rich-text model into an entry's content and link stores, and loads it back. SaveRichText
 * encodes the model as RTF or plain text and writes it to the content store as one item behind a
 * zero word. It may add a compressed plain-text copy, commits the item, then appends the link
 * list. Only after all of that does it write the new positions and lengths into the record.
 * LoadRichText picks plain-text or RTF parsing from the link-pos mark and the stored bytes, then
 * applies the link list.
 */
#include "documents/rich_text_store.h"

#include <optional>
#include <string>
#include <string_view>

#include "base/gbk.h"
#include "documents/link_list.h"
#include "documents/plain_text.h"
#include "documents/rtf_reader.h"
#include "documents/rtf_writer.h"
#include "storage/block_codec.h"
#include "storage/data_store.h"

namespace mz {
namespace {

// Four zero bytes written in front of each block of the content item.
constexpr std::string_view kZeroWord("\0\0\0\0", 4);

bool IsBlank(std::string_view gbk_text) {
  return gbk_text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

bool HasPicture(const rich::RichText& text) {
  for (const rich::Paragraph& paragraph : text.paragraphs) {
    for (const rich::Run& run : paragraph.runs) {
      if (run.picture) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace

Result<uint64_t> SaveRichText(const rich::RichText& text, bool plain_text_storage,
                    const RichTextStores& stores, const LocalTime& now, RandomSource& random,
                    EntryRecord* record) {
  if (record->content_form() != ContentForm::kStored) {
    return uint64_t{0};
  }
  const std::string plain_text = PlainTextOfRichText(text);
  // A document of only spaces, tabs and line ends, with no picture, is saved as an empty encoded
  // document and gets no link list.
  const bool empty = IsBlank(plain_text) && !HasPicture(text);
  std::string document;
  if (!empty) {
    document = plain_text_storage ? plain_text : rich::WriteRtf(text);
  }

  Result<StoreItemWriter> opened = StoreItemWriter::Open(stores.content);
  if (!opened.ok()) {
    return opened.status();
  }
  StoreItemWriter& store = *opened;
  if (Status status = store.Write(kZeroWord); !status.ok()) {
    return status;
  }
  const uint64_t data_start = store.position();
  if (Status status = EncodeChunked(StringSource(document), Compression::kDefault, random, store);
      !status.ok()) {
    return status;
  }
  // data_start lies after the first zero word, so at this point the length covers only the encoded
  // document.
  uint64_t content_length = store.position() - data_start;
  uint64_t copy_length = 0;
  // Example: an RTF document whose chunked encoding takes 40000 bytes exceeds 32768 and gets a
  // copy, and the length then grows by 4 plus the copy's size. A plain-text-stored document never
  // gets a copy.
  if (content_length > kPlainTextCopyThreshold && !plain_text_storage && !empty) {
    if (Status status = store.Write(kZeroWord); !status.ok()) {
      return status;
    }
    const uint64_t copy_start = store.position();
    if (Status status = store.Write(EncodeBlock(plain_text, Compression::kDefault, random));
        !status.ok()) {
      return status;
    }
    copy_length = store.position() - copy_start;
    content_length += copy_length + kZeroWord.size();
  }
  if (Status status = store.Commit(); !status.ok()) {
    return status;
  }

  // The link item is appended only after the content item is committed. A failure here returns
  // with *record as it was.
  std::optional<StoreItemRef> link_item;
  if (const std::string links = LinkListOf(text);
      !links.empty() && !empty && !plain_text_storage) {
    Result<StoreItemRef> item =
        DataStore(stores.link).AppendItem(EncodeBlock(links, Compression::kDefault, random));
    if (!item.ok()) {
      return item.status();
    }
    link_item = *item;
  }

  // Changes go to a copy, which is assigned to *record only after both items are written, so every
  // early return leaves the record untouched.
  EntryRecord updated = *record;
  // The item offset is stored plus one, because content pos 0 means no content (LoadRichText
  // returns an empty document for it).
  updated.set_content_pos(static_cast<uint32_t>(store.offset() + 1));
  updated.set_content_length(static_cast<uint32_t>(content_length));
  updated.set_content_location(1);
  updated.set_document_kind(DocumentKind::kRichText);
  updated.set_rich_text_stamp(EntryRecord::kRichTextStamp);
  if (link_item) {
    updated.set_link_pos(static_cast<int32_t>(link_item->pos));
    updated.set_link_length(link_item->length);
    updated.set_link_location(1);
  } else {
    updated.set_link_pos(plain_text_storage ? EntryRecord::kLinkPosMark : 0);
    updated.set_link_length(0);
  }
  updated.set_plain_text_length(static_cast<uint32_t>(copy_length));
  updated.set_modified(FormatDateTime(now));
  updated.MarkDocumentStoredCompressed();
  *record = updated;
  return uint64_t{document.size()};
}

Result<rich::RichText> LoadRichText(const EntryRecord& record, const EntryDataSources& sources) {
  if (record.content_pos() == 0) {
    return rich::RichText{};
  }
  Result<std::string> stored = ReadEntryPiece(record, EntryPiece::kContent, sources);
  if (!stored.ok()) {
    return stored.status();
  }
  // Besides the plain-text mark, stored bytes that do not begin with {\rtf are also decoded as GBK
  // plain text.
  if (record.link_pos_is_mark() || !stored->starts_with("{\\rtf")) {
    return RichTextOfPlainText(gbk::ToUtf8Lossy(*stored));
  }
  rich::RichText text = rich::ReadRtf(*stored);
  if (record.link_length() > 0) {
    Result<std::string> links = ReadEntryPiece(record, EntryPiece::kLink, sources);
    if (!links.ok()) {
      return links.status();
    }
    ApplyLinkList(*links, &text);
  }
  return text;
}

}  // namespace mz
