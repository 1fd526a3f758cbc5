// Writing an entry's stored document out as a file.
//
// Publishing, page pictures and the full-text index need an entry's document as a file
// on disk. The document is streamed from wherever the entry's content lies (book file
// or content store) into the target file; it is never held whole in memory.
#pragma once

#include <filesystem>
#include <optional>

#include "base/status.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// How a rich-text document is written out.
enum class RichTextOutput {
  kAsStored,  // the RTF or plain text exactly as stored
  kAsPage,    // converted to a web page (not available yet: refused with an error)
};

// Writes the entry's document to `target` (replacing a file there) and returns the
// path of what was written. Returns an empty optional ("no file") for a link entry
// (content form 1 or 2) and for an entry without content (content length or pos 0).
//
// A web page with its folder (kind 10) is unpacked with its files folder into the
// folder of `target`, under the names stored in the pack; the main page's path is
// returned. PDF, CHM and program documents lose their 30-byte name head: the file is
// the document alone. Every other kind, rich text included, is written byte for byte
// as stored. A failure removes the partly written target file.
//
// The reading-password guard is the caller's business: this function writes whatever
// the record points at.
Result<std::optional<std::filesystem::path>> ExtractEntryDocument(
    const EntryRecord& record, const EntryDataSources& sources, const std::filesystem::path& target,
    RichTextOutput rich_text = RichTextOutput::kAsStored);

}  // namespace mz
