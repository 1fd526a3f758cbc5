/*
 * Implements the music rules over entry marks and a MusicState that the caller owns. MusicMarksOf
 * reduces a record to marks, and MusicSourceOf finds the entry whose music applies. MusicOnShow,
 * ToggleMusic and MusicPieceEnded update the state and return what the player should do. Extension
 * and video checks are plain lookups.
 */
#include "app/music_rules.h"

#include <array>

#include "base/gbk.h"

namespace mz {
namespace {

// Music kinds from this one on are archives, not something to play.
constexpr uint8_t kFirstUnplayableKind = 30;

}  // namespace

EntryMusicMarks MusicMarksOf(const EntryRecord& record) {
  EntryMusicMarks marks;
  marks.has_music = record.music_length() > 0;
  const uint8_t kind = static_cast<uint8_t>(record.music_kind());
  // Kind 0 never plays; for example, length 10 and kind 30 give has_music but not playable.
  marks.playable = marks.has_music && kind >= 1 && kind < kFirstUnplayableKind;
  marks.inherit = record.inherit_music();
  return marks;
}

std::string_view MusicKindExtension(MusicKind kind) {
  switch (kind) {
    case MusicKind::kMidi:
      return ".mid";
    case MusicKind::kMp3:
      return ".mp3";
    case MusicKind::kAvi:
      return ".avi";
    case MusicKind::kWmv:
      return ".wmv";
    case MusicKind::kMpeg:
      return ".mpg";
    case MusicKind::kAsf:
      return ".asf";
    case MusicKind::kWav:
      return ".wav";
    case MusicKind::kWma:
      return ".wma";
    case MusicKind::kMp4:
      return ".mp4";
    case MusicKind::kRealMedia:
      return ".rm";
    case MusicKind::kRealMediaVbr:
      return ".rmvb";
    // Any kind not listed yields an empty extension.
    default:
      return {};
  }
}

bool IsVideoPath(std::string_view path) {
  static constexpr std::array<std::string_view, 8> kVideoMarks = {".mp4", ".rm",   ".rmvb", ".asf",
                                                                  ".mpg", ".mpeg", ".wmv",  ".avi"};
  for (std::string_view mark : kVideoMarks) {
    // A match anywhere in the path counts, not only at the end, so "clip.mpg.bak" is a video.
    if (gbk::ContainsIgnoreCase(path, mark)) {
      return true;
    }
  }
  return false;
}

std::optional<size_t> MusicSourceOf(const MusicMarksAt& marks, size_t index) {
  const EntryMusicMarks own = marks(index);
  if (own.has_music) {
    return index;
  }
  if (!own.inherit) {
    return std::nullopt;
  }
  // The loop counts down from index-1 to 0 and stops before wrapping, so index 0 finds nothing.
  // Only has_music is tested, so the nearest earlier entry with music wins even when it is not
  // playable. For example, music at 0, none at 1 and inherit at 2 gives 0.
  for (size_t before = index; before-- > 0;) {
    if (marks(before).has_music) {
      return before;
    }
  }
  return std::nullopt;
}

MusicDecision MusicOnShow(MusicState& state, const MusicOptions& options, const MusicMarksAt& marks,
                          size_t index) {
  if (state.start_pending) {
    state.start_pending = false;
    // Only the first shown entry consumes this; music-at-start can turn the switch on but never
    // off.
    state.on = state.on || options.on_at_start;
  }
  const std::optional<size_t> source = MusicSourceOf(marks, index);
  if (options.follows_entries) {
    if (!source && state.on) {
      state.on = false;
      state.playing = index;
      return {MusicAction::kStop, 0};
    }
    if (source) {
      state.on = true;
    }
  }
  const size_t entry = source.value_or(index);
  // The result is kKeep when the switch is off, when the source already plays (for example,
  // inherited from the entry that started it), or when its music is not playable.
  if (!state.on || state.playing == entry || !marks(entry).playable) {
    return {};
  }
  state.playing = entry;
  return {MusicAction::kStart, entry};
}

MusicDecision ToggleMusic(MusicState& state, const MusicMarksAt& marks,
                          std::optional<size_t> index) {
  if (state.on) {
    state.on = false;
    state.playing.reset();
    return {MusicAction::kStop, 0};
  }
  const std::optional<size_t> source = index ? MusicSourceOf(marks, *index) : std::nullopt;
  if (!source || !marks(*source).playable) {
    return {};
  }
  state.on = true;
  state.playing = *source;
  return {MusicAction::kStart, *source};
}

PieceEnd MusicPieceEnded(const MusicOptions& options, size_t index, size_t count) {
  if (options.next_entry_at_end && count > 0) {
    // The index wraps after the last entry, so index 4 of 5 gives 0; with no visible entries, this
    // case is skipped.
    return {PieceEndAction::kShowEntry, index + 1 < count ? index + 1 : 0};
  }
  return {options.no_loop ? PieceEndAction::kStop : PieceEndAction::kReplay, 0};
}

}  // namespace mz
