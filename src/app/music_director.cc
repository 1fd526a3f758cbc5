/*
 * Drives the media player from the pure music rules. Each event reads the book's music settings
 * and the entries' marks through the workbench and asks a rule function for a decision; Carry then
 * starts or silences the player. Starting prepares a numbered working copy of the entry's media.
 * Each start or silence first deletes the previous copy. state_ holds the switch, media_ holds
 * what the player got last, and the listener hears only actual switch changes.
 */
#include "app/music_director.h"

#include <system_error>

#include "app/entry_music.h"
#include "app/messages.h"

namespace mz {
namespace {

namespace fs = std::filesystem;

OutsideLinkBases BasesOf(const Workbench& workbench) {
  OutsideLinkBases bases;
  // With no book path, the book folder stays empty and links are not resolved against it.
  if (!workbench.book_path().empty()) {
    bases.book_folder = fs::absolute(workbench.book_path()).parent_path();
  }
  bases.working_folder = workbench.working_folder().path();
  return bases;
}

}  // namespace

MusicDirector::MusicDirector(Workbench& workbench, MediaPlayer& player)
    : workbench_(workbench), player_(player) {
}

void MusicDirector::Reset() {
  const bool was_on = state_.on;
  Silence();
  // A default MusicState sets start_pending again, so the next EntryShown applies music-at-start.
  state_ = MusicState{};
  if (was_on && listener_) {
    listener_(false);
  }
}

MusicOptions MusicDirector::Options() const {
  const BookSettingsRecord& settings = workbench_.blocks().settings;
  MusicOptions options;
  options.follows_entries = settings.music_follows_entries();
  options.on_at_start = settings.music_at_start();
  options.no_loop = settings.music_no_loop();
  options.next_entry_at_end = settings.next_entry_after_music();
  return options;
}

EntryMusicMarks MusicDirector::MarksAt(size_t index) const {
  const EntryRecord* record = workbench_.catalogue().RecordAtIndex(index);
  // An index without a record reads as no music and no inherit mark.
  return record != nullptr ? MusicMarksOf(*record) : EntryMusicMarks{};
}

void MusicDirector::EntryShown(size_t index) {
  const bool was_on = state_.on;
  Carry(MusicOnShow(
            state_, Options(), [this](size_t i) { return MarksAt(i); }, index),
        was_on);
}

void MusicDirector::Toggle(std::optional<size_t> shown) {
  const bool was_on = state_.on;
  const MusicDecision decision = ToggleMusic(
      state_, [this](size_t i) { return MarksAt(i); }, shown);
  Carry(decision, was_on);
  // Off both before and after covers a kKeep from ToggleMusic and also a start whose media failed
  // to prepare.
  if (!was_on && !state_.on) {
    workbench_.prompts().Tell(kNothingToPlayMessage);
  }
}

std::optional<size_t> MusicDirector::PieceEnded(std::optional<size_t> shown) {
  // With no shown entry, index 0 is used. For example, with next-entry-at-end, shown 4 of 5
  // visible entries returns 0.
  const PieceEnd end =
      MusicPieceEnded(Options(), shown.value_or(0), workbench_.catalogue().visible_count());
  switch (end.action) {
    case PieceEndAction::kShowEntry:
      return end.entry;
    case PieceEndAction::kReplay:
      // The replay restarts without looping, and only while the switch is on and media was
      // prepared.
      if (state_.on && !media_.file.empty()) {
        player_.Play(media_, false);
      }
      return std::nullopt;
    case PieceEndAction::kStop:
      return std::nullopt;
  }
  return std::nullopt;
}

void MusicDirector::Carry(const MusicDecision& decision, bool was_on) {
  if (decision.action == MusicAction::kStop) {
    Silence();
  } else if (decision.action == MusicAction::kStart) {
    Start(decision.entry);
  }
  if (state_.on != was_on && listener_) {
    listener_(state_.on);
  }
}

void MusicDirector::Start(size_t entry) {
  const EntryRecord* record = workbench_.catalogue().RecordAtIndex(entry);
  if (record == nullptr) {
    return;
  }
  // The old working copy is removed before a new one is made; the pre-incremented counter numbers
  // each preparation afresh.
  RemoveWorkingCopy();
  Result<MediaSource> media =
      PrepareEntryMedia(*record, workbench_.data_sources(), BasesOf(workbench_),
                        workbench_.working_folder().path(), ++counter_);
  if (!media.ok()) {
    // Nothing to play after all: the switch goes off rather than claim music.
    player_.Stop();
    media_ = MediaSource{};
    state_.on = false;
    state_.playing.reset();
    return;
  }
  media_ = *media;
  const MusicOptions options = Options();
  // The player loops only when neither no-loop nor next-entry-at-end is set; otherwise the piece
  // ends and PieceEnded decides.
  player_.Play(media_, !options.no_loop && !options.next_entry_at_end);
}

void MusicDirector::Silence() {
  player_.Stop();
  RemoveWorkingCopy();
  media_ = MediaSource{};
}

void MusicDirector::RemoveWorkingCopy() {
  // Only the working copies made here are removed, never a file a kind-15 entry names.
  const fs::path& file = media_.file;
  // Removal needs a file directly in the working folder whose name starts with bgmtmp; removal
  // errors are ignored.
  if (!file.empty() && file.parent_path() == workbench_.working_folder().path() &&
      file.filename().string().starts_with("bgmtmp")) {
    std::error_code ignored;
    fs::remove(file, ignored);
  }
}

}  // namespace mz
