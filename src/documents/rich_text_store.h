// Saving a rich-text document into its entry.
//
// The document goes to the content store as one item: a zero word and the document as
// a chunked-or-plain block; RTF normally, its GBK plain text when plain-text storage is
// on (link pos -1 then marks the entry as a plain-text document). A large RTF document
// (more than kPlainTextCopyThreshold bytes stored) also gets a plain-text copy for
// search inside the same item: a zero word and one compressed block of its GBK text.
#pragma once

#include <cstdint>
#include <filesystem>

#include "base/clock.h"
#include "base/random.h"
#include "base/status.h"
#include "documents/rich_text.h"
#include "storage/entry_record.h"

namespace mz {

// A stored document longer than this gets a plain-text copy.
inline constexpr uint32_t kPlainTextCopyThreshold = 32768;

// Stores `text` as the document of the entry `*record`. Link entries (content form 1 or
// 2) are left alone. A document whose text is blank and that holds no picture is
// stored as an empty item. The record is changed only after the item is complete in
// the store: content pos, length and location 1, document kind 0, rich-text stamp 71,
// link pos 0 (-1 with plain-text storage) and link length 0, plain-text length,
// modified = `now`, compression state moved as for a stored document. On failure the
// store is cut back and *record is unchanged.
Status SaveRichText(const rich::RichText& text, bool plain_text_storage,
                    const std::filesystem::path& content_store, const LocalTime& now,
                    RandomSource& random, EntryRecord* record);

}  // namespace mz
