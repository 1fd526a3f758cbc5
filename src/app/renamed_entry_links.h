// In-book links that follow entries given new ids.
//
// When entries come into a book whose entries already hold their ids (a merge, a
// paste), they get new ids; the entry links inside their documents that named the old
// ids are pointed at the new ones, so that a link leads to the entry that came in with
// it and not to the one that was there before:
//   - rich text: the targets in the entry's link list;
//   - a web page with its folder: the href= of every "http://ml-" (or "http:ml-")
//     anchor, in the main page and in every page of its files folder.
// An id is matched without its braces and in any letter case, so a target written
// with "%7b"/"%7d" or as the 36 characters alone follows too. Page bytes other than
// the rewritten ids stay exactly as they were (the page keeps its encoding).
//
// A changed document is stored again as a new item of the matching data store and the
// record pointed at it; the old item stays (stores are append-only). A stored page
// keeps the record's modification time; its plain-text copy is dropped and is made
// again by the next index build. Unreadable data stays as it is, like any damage.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/status.h"
#include "storage/entry_data.h"
#include "storage/entry_record.h"

namespace mz {

// Old id -> new id, both as entry_id() gives them; keys lower-cased.
using RenamedIds = std::map<std::string, std::string>;

// `target` (a link-list target or an href) with every old id replaced by its new id.
std::string RenamedTarget(std::string_view target, const RenamedIds& renamed);

// `page` (bytes as stored) with the ids inside its in-book entry links renamed.
std::string RenamedPageLinks(std::string_view page, const RenamedIds& renamed);

// Renames the entry links inside the document of `record`, whose pieces are read from
// `sources`; a changed document goes into the stores of `sources`. `scratch` is an
// empty folder the caller removes (pages are unpacked there).
Status RenameEntryLinks(EntryRecord& record, const RenamedIds& renamed,
                        const EntryDataSources& sources, const std::filesystem::path& scratch,
                        RandomSource& random);

}  // namespace mz
