// The entry part of `mzs verify`: every stored piece of every entry is decoded (web
// pages with their folder are unpacked into a scratch folder), on every core, and the
// damage is reported per entry in catalogue order, as a one-thread run reports it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "storage/book_data.h"
#include "storage/entry_data.h"

namespace mz::cli {

// The damage in one entry's data, one message per damaged piece ("文档已损坏：why" for
// data that does not decode, "文档: why" for a piece that cannot be read at all), in
// the order the pieces are checked: document, link data, music, summary, plain-text
// copy.
// A web page's pack is unpacked into `scratch`, which is removed afterwards.
std::vector<std::string> CheckEntryData(const EntryRecord& record,
                                        const EntryDataSources& sources,
                                        const std::filesystem::path& scratch);

// Checks the entries of `lines` on `threads` threads (0: one per core), each with its
// own folder under `scratch`. For each entry, in order, `report` is called on the
// calling thread with its index and its messages (empty when sound). Returns the number
// of damaged pieces.
size_t CheckEntries(const std::vector<CatalogueLine>& lines, const EntryDataSources& sources,
                    const std::filesystem::path& scratch, size_t threads,
                    const std::function<void(size_t, const std::vector<std::string>&)>& report);

}  // namespace mz::cli
