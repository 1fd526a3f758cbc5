// The pages the web site and the help file write for entries: rich text as a page with
// its pictures, a guarded entry's notice, a web page unpacked under the entry's number.
// Every name is made here from the entry's number (`stem`); nothing from the book
// names a file, except a web page's files folder, which keeps the stored name its
// links use and is unpacked through the safe-join rules of the folder pack.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/status.h"
#include "publish/published_entries.h"
#include "storage/entry_data.h"

namespace mz {

// Whether the entry holds a document in the book (not a link, not empty).
bool HasStoredDocument(const EntryRecord& record);

// Whether a file name ends in ".htm" or ".html" (any letter case).
bool IsPagePath(const std::filesystem::path& file);

// `folder`/`stem`.htm from the entry's rich text (GBK page titled with its caption),
// its pictures in `folder`/`pictures`/ (empty: `stem`_files), which the page names
// percent-encoded.
Result<std::filesystem::path> WriteRichTextPage(const PublishedEntry& entry,
                                                const EntryDataSources& sources,
                                                const std::filesystem::path& folder,
                                                const std::string& stem,
                                                const std::string& pictures = {});

// `file`: a page titled with the caption that says the entry is protected.
Status WriteGuardedPage(const PublishedEntry& entry, const std::filesystem::path& file);

// The entry's web page unpacked into `folder` (which exists), the page renamed `stem`
// plus its extension; its path, or none when the entry has no page.
Result<std::optional<std::filesystem::path>> UnpackWebPage(const PublishedEntry& entry,
                                                           const EntryDataSources& sources,
                                                           const std::filesystem::path& folder,
                                                           const std::string& stem);

// Writes `bytes` to `file` (in a staging folder), creating its folder.
Status WritePublishedFile(const std::filesystem::path& file, std::string_view bytes);

}  // namespace mz
