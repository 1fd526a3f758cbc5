// MusicDirector: the music switch of the open book and the player it drives.
//
// The window tells it when an entry was shown, when the user toggles the switch and
// when a piece came to its end; it decides by the music rules (music_rules.h), makes
// the working copy of the entry's music in the working folder and tells the player
// what to play. The book's music settings are read afresh at every call, so a change
// in the book settings counts from the next entry on.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>

#include "app/music_rules.h"
#include "app/workbench.h"
#include "platform/media_player.h"

namespace mz {

class MusicDirector {
 public:
  MusicDirector(Workbench& workbench, MediaPlayer& player);

  // Another book: the player stops, the switch is off, the next shown entry is the
  // first one (the book's music-at-start applies to it).
  void Reset();

  // Entry `index` (visible) was shown.
  void EntryShown(size_t index);
  // The user's switch at the shown entry (none: nothing shown). Turning it on where no
  // music applies tells kNothingToPlayMessage and leaves it off.
  void Toggle(std::optional<size_t> shown);
  // The piece at entry `shown` ended: replays it, stops, or returns the entry to show
  // next (by the book's setting).
  std::optional<size_t> PieceEnded(std::optional<size_t> shown);

  bool on() const { return state_.on; }
  // The entry whose music plays (or last played); none after the switch went off.
  std::optional<size_t> playing() const { return state_.playing; }
  // The media given to the player last; empty when it is silent.
  const MediaSource& media() const { return media_; }

  // Called whenever the switch changes, for the window's captions.
  void set_switch_listener(std::function<void(bool on)> listener) {
    listener_ = std::move(listener);
  }

 private:
  MusicOptions Options() const;
  EntryMusicMarks MarksAt(size_t index) const;
  void Carry(const MusicDecision& decision, bool was_on);
  void Start(size_t entry);
  void Silence();
  void RemoveWorkingCopy();

  Workbench& workbench_;
  MediaPlayer& player_;
  MusicState state_;
  MediaSource media_;
  int counter_ = 0;
  std::function<void(bool)> listener_;
};

}  // namespace mz
