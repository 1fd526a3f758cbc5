// The rules of an entry's background music or video, as pure functions of the entry
// marks and the player state: which entry's music applies, when the music starts and
// stops while the reader moves through the catalogue, and what happens when a piece
// ends. No file is read here; MusicDirector (music_director.h) carries the decisions
// out.
//
// An entry "has music" when its music length is above 0. Its music is "playable" when
// its kind is 1 to 29 (files, and kind 15, a path or address kept as text); kinds 30
// and above are archives and never play. An entry with the inherit mark and no music of
// its own plays the music of the nearest entry before it (by entry index) that has
// some.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "storage/entry_record.h"

namespace mz {

// What the rules need of one entry.
struct EntryMusicMarks {
  bool has_music = false;  // music length above 0
  bool playable = false;   // has music of a kind below 30
  bool inherit = false;    // the inherit-music mark
};

EntryMusicMarks MusicMarksOf(const EntryRecord& record);

// The marks of the entry at an index; indices are below the count given alongside.
using MusicMarksAt = std::function<EntryMusicMarks(size_t index)>;

// The extension of a working copy of music of this kind (".mid", ".mp3", ...); empty
// for kind 15 (the stored file names the media) and for kinds that never play.
std::string_view MusicKindExtension(MusicKind kind);

// Whether a media path is a video (shown in a picture, not only heard): it contains
// ".mp4", ".rm", ".rmvb", ".asf", ".mpg", ".mpeg", ".wmv" or ".avi", letter case
// ignored.
bool IsVideoPath(std::string_view path);

// The entry whose music applies at `index`: the entry itself when it has music;
// otherwise, with the inherit mark, the nearest entry before it that has music; none
// when no music applies.
std::optional<size_t> MusicSourceOf(const MusicMarksAt& marks, size_t index);

// The book settings the rules follow.
struct MusicOptions {
  bool follows_entries = false;    // music turns on and off with the entries that have it
  bool on_at_start = false;        // the book starts with music
  bool no_loop = false;            // a piece plays once
  bool next_entry_at_end = false;  // the end of a piece shows the next entry
};

// The player state the rules change.
struct MusicState {
  bool on = false;                // the music switch
  std::optional<size_t> playing;  // the entry whose music was started last
  bool start_pending = true;      // no entry has been shown since the book was opened
};

enum class MusicAction {
  kKeep,   // the player goes on as it is (playing or silent)
  kStart,  // play the music of `entry` (from its beginning)
  kStop,   // silence the player
};

struct MusicDecision {
  MusicAction action = MusicAction::kKeep;
  size_t entry = 0;  // for kStart: the entry whose music plays

  bool operator==(const MusicDecision&) const = default;
};

// Entry `index` was shown. With follows_entries the switch turns on at an entry with
// (inherited) music and off at one without; the book's music-at-start turns it on for
// the first entry shown. While the switch is on, a playable source other than the
// playing entry starts; the same source keeps playing without a restart, and an entry
// without playable music leaves the piece running unless the switch went off.
MusicDecision MusicOnShow(MusicState& state, const MusicOptions& options, const MusicMarksAt& marks,
                          size_t index);

// The user toggles the switch at entry `index` (none: no entry shown). Off: stops.
// On: starts the applying music when it is playable; otherwise the switch stays off
// and kKeep tells the caller to say there is nothing to play.
MusicDecision ToggleMusic(MusicState& state, const MusicMarksAt& marks,
                          std::optional<size_t> index);

enum class PieceEndAction {
  kReplay,     // start the piece again
  kStop,       // leave the player silent
  kShowEntry,  // show `entry` (the next one, or the first after the last)
};

struct PieceEnd {
  PieceEndAction action = PieceEndAction::kStop;
  size_t entry = 0;

  bool operator==(const PieceEnd&) const = default;
};

// The piece playing at entry `index` of `count` visible entries came to its end.
PieceEnd MusicPieceEnded(const MusicOptions& options, size_t index, size_t count);

}  // namespace mz
