// Plain-text copies: the text of a document kept right behind it in its content item,
// so that content search need not render pages or start an office program.
//
// With a copy, the entry's content item is: the item word, the document block as it
// was, a 4-byte zero word and the text compressed as one block; the content length
// covers all three parts after the first word and the plain-text length is the size
// of the compressed text block.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// Copies the entry's content item (the document block, as stored) to the end of
// `content_store`, followed by a zero word and `gbk_text` compressed, and points the
// record at the new item (content location 1). The link data is left as it is.
// REQUIRES: the entry has stored content and no copy yet. Refused (nothing written,
// *record unchanged) for a plain-stored document of an older book and for content
// served from a big-file data file.
Status AttachPlainTextCopy(EntryRecord* record, const EntryDataSources& sources,
                           const std::filesystem::path& content_store, std::string_view gbk_text,
                           RandomSource& random);

// Whether the command that clears the search index removes this entry's copy: web
// pages and Word documents with a copy and more content than the zero word. Rich-text
// copies stay.
bool HasClearableCopy(const EntryRecord& record);

// Takes the copy out of the entry: content length back to the document block, plain
// text length 0. The bytes stay in their store, no longer part of the entry.
// REQUIRES: HasClearableCopy(record).
void DropPlainTextCopy(EntryRecord* record);

}  // namespace mz
