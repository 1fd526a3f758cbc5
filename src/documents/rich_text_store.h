// Saving a rich-text document into its entry.
//
// The document goes to the content store as one item: a zero word and the document as
// a chunked-or-plain block; RTF normally, its GBK plain text when plain-text storage is
// on (link pos -1 then marks the entry as a plain-text document). A large RTF document
// (more than kPlainTextCopyThreshold bytes stored) also gets a plain-text copy for
// search inside the same item: a zero word and one compressed block of its GBK text.
// The targets of its hyperlinks go to the link store as the entry's link list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "documents/rich_text.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// A stored document longer than this gets a plain-text copy.
inline constexpr uint32_t kPlainTextCopyThreshold = 32768;

// A document above this size is slow to handle; the user is told so when it is saved.
inline constexpr uint64_t kLargeDocumentBytes = 2097152;
inline constexpr std::string_view kLargeDocumentNotice =
    "该目录文档超过2M，处理过程可能会花较多时间，如果文档中有图片，请转换成网页格式，并看帮助里的"
    "\"图象和表格支持\"!";

// The stores a rich-text document is saved into.
struct RichTextStores {
  std::filesystem::path content;
  std::filesystem::path link;
};

// Stores `text` as the document of the entry `*record`. Link entries (content form 1 or
// 2) are left alone. A document whose text is blank and that holds no picture is
// stored as an empty item and has no links. The record is changed only after every
// item is complete in its store: content pos, length and location 1, document kind 0,
// rich-text stamp 71, plain-text length, modified = `now`, compression state moved as
// for a stored document; with links (and plain-text storage off) link pos, length and
// location 1 of the link list's item, otherwise link pos 0 (-1 with plain-text
// storage) and link length 0. On failure *record is unchanged. Returns the size of the
// document as written, before compression.
Result<uint64_t> SaveRichText(const rich::RichText& text, bool plain_text_storage,
                    const RichTextStores& stores, const LocalTime& now, RandomSource& random,
                    EntryRecord* record);

// The document of a rich-text entry as a model: RTF through the reader, a plain-text
// document (link pos -1, or stored bytes that are not RTF) as one paragraph per line;
// the targets of its links from its link list.
Result<rich::RichText> LoadRichText(const EntryRecord& record, const EntryDataSources& sources);

}  // namespace mz
