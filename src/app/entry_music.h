// An entry's background music or video in the open book: storing a media file as the
// entry's music, removing it, writing it out, and making the working copy the player
// reads.
//
// Stored music lies in the music store (or the book file's music section) as its own
// bytes, compressed; writing it out gives back the original file byte for byte. Music
// of kind 15 is a line of text naming a file or an address; it is resolved like an
// outside link of the book (below the book's folder, its "music" folder or the working
// folder; addresses only http and https).
#pragma once

#include <filesystem>
#include <string>

#include "app/outside_link.h"
#include "app/workbench.h"
#include "base/status.h"
#include "platform/media_player.h"
#include "storage/entry_data.h"

namespace mz {

// Stores the file at `file` as the music of `node` (its kind from the file name) and
// marks the book changed. Refused (kReadOnlyCommandMessage) in a read-only book;
// InvalidArgument for a file whose name gives no music kind; NotFound for a missing
// file. On failure the entry and the store are unchanged.
Status SetEntryMusic(Workbench& workbench, NodeHandle node, const std::filesystem::path& file);

// Removes the music of `node` (the entry keeps its inherit mark) and marks the book
// changed when it had some. Refused in a read-only book.
Status ClearEntryMusic(Workbench& workbench, NodeHandle node);

// Writes the music of `record` to `target` (a new file, replacing one that exists):
// the stored file itself, or for kind 15 a copy of the file it names. NotFound
// (kEntryHasNoMusicMessage) for an entry without music; Refused for kind 15 naming an
// address or a place outside the book's folders. A failure removes what was begun.
Status ExportEntryMusic(const EntryRecord& record, const EntryDataSources& sources,
                        const OutsideLinkBases& bases, const std::filesystem::path& target);

// The media to play for `record`: stored music is written to "bgmtmp" + `counter` +
// the kind's extension in `folder`; kind 15 gives the file or address it names.
// NotFound for an entry without playable music.
Result<MediaSource> PrepareEntryMedia(const EntryRecord& record, const EntryDataSources& sources,
                                      const OutsideLinkBases& bases,
                                      const std::filesystem::path& folder, int counter);

}  // namespace mz
