// The music rules: which entry's music applies, starting and stopping while moving
// through the catalogue, the switch, and the end of a piece.
#include "app/music_rules.h"

#include <gtest/gtest.h>

#include <vector>

namespace mz {
namespace {

// Entry marks written as one letter each: M music, I inherit, A archive music (never
// plays), '-' nothing.
std::vector<EntryMusicMarks> Entries(std::string_view letters) {
  std::vector<EntryMusicMarks> entries;
  for (char letter : letters) {
    EntryMusicMarks marks;
    // has_music is set for both M and A but playable only for M, which is how archive music is
    // present yet never plays.
    marks.has_music = letter == 'M' || letter == 'A';
    marks.playable = letter == 'M';
    marks.inherit = letter == 'I';
    entries.push_back(marks);
  }
  return entries;
}

// The returned lookup captures entries by reference, so the vector must outlive every call; at()
// throws on an index past the end instead of reading outside it.
MusicMarksAt Over(const std::vector<EntryMusicMarks>& entries) {
  return [&entries](size_t index) { return entries.at(index); };
}

// kKeep is a value-initialised decision, meaning nothing changes; Start names the entry whose
// music begins, and kStop carries entry 0 because no entry applies.
constexpr MusicDecision kKeep{};
MusicDecision Start(size_t entry) {
  return {MusicAction::kStart, entry};
}
constexpr MusicDecision kStop{MusicAction::kStop, 0};

TEST(MusicRulesTest, TheApplyingMusicIsTheEntrysOwnOrTheNearestBeforeItWhenInherited) {
  // Traced on "-MIIM-IA-I": entries 2 and 3 inherit from 1; entry 6 passes the unmarked entry 5 to
  // reach 4; entry 9 passes entry 8 to reach the archive music at 7.
  const std::vector<EntryMusicMarks> entries = Entries("-MIIM-IA-I");
  const struct {
    size_t index;
    std::optional<size_t> source;
  } cases[] = {{0, std::nullopt},
               {1, 1},
               {2, 1},
               {3, 1},
               {4, 4},
               {5, std::nullopt} /* no inherit mark */,
               {6, 4},
               {7, 7} /* archive music is the entry's own, though it never plays */,
               {9, 7}};
  for (const auto& c : cases) {
    EXPECT_EQ(MusicSourceOf(Over(entries), c.index), c.source) << "entry " << c.index;
  }
  // With only inherit marks there is no music before entry 1 to inherit, so the search yields
  // nullopt.
  const std::vector<EntryMusicMarks> none = Entries("II");
  EXPECT_EQ(MusicSourceOf(Over(none), 1), std::nullopt) << "nothing before to inherit";
}

// Walks of shown entries with the switch and decisions after each step.
TEST(MusicRulesTest, MovingThroughTheCatalogueStartsKeepsAndStopsTheMusic) {
  // "MII-MMA": entry 0 has music, 1 and 2 inherit it, 3 has nothing, 4 and 5 have their own, 6
  // holds archive music.
  const std::vector<EntryMusicMarks> entries = Entries("MII-MMA");
  struct Step {
    size_t shown;
    MusicDecision decision;
    bool on;
  };
  const struct {
    const char* name;
    MusicOptions options;
    bool on_before;
    std::vector<Step> steps;
  } walks[] = {
      {"switch off, not following: nothing plays",
       {},
       false,
       {{0, kKeep, false}, {1, kKeep, false}, {4, kKeep, false}}},
      {"switch on, not following: inherited music keeps playing, other music restarts, "
       "an entry without music leaves the piece running",
       {},
       true,
       {{0, Start(0), true},
        {1, kKeep, true},
        {2, kKeep, true},
        {3, kKeep, true},
        {4, Start(4), true},
        {5, Start(5), true},
        {6, kKeep, true},
        {0, Start(0), true}}},
      {"following: off at an entry without music, on again at music",
       {.follows_entries = true},
       false,
       {{0, Start(0), true},
        {2, kKeep, true},
        {3, kStop, false},
        {3, kKeep, false},
        {1, Start(0), true} /* inherits entry 0's music, which had stopped */,
        {6, kKeep, true} /* archive music: the switch is on, nothing new plays */,
        {4, Start(4), true}}},
      {"music at start turns the switch on for the first entry shown",
       {.on_at_start = true},
       false,
       {{1, Start(0), true}, {2, kKeep, true}}},
  };
  // Each walk starts from a fresh state with only on set, and that state carries from step to
  // step, so each decision depends on what earlier steps switched.
  for (const auto& walk : walks) {
    MusicState state;
    state.on = walk.on_before;
    for (size_t i = 0; i < walk.steps.size(); ++i) {
      const Step& step = walk.steps[i];
      // MusicOnShow both returns the decision and updates state.on, which is checked right after
      // it.
      EXPECT_EQ(MusicOnShow(state, walk.options, Over(entries), step.shown), step.decision)
          << walk.name << ", step " << i;
      EXPECT_EQ(state.on, step.on) << walk.name << ", step " << i;
    }
  }
}

TEST(MusicRulesTest, TheSwitchStartsOnlyPlayableMusicAndStopsWhatPlays) {
  const std::vector<EntryMusicMarks> entries = Entries("-MIA");
  const struct {
    std::optional<size_t> shown;
    MusicDecision decision;
    bool on;
  } cases[] = {
      {std::nullopt, kKeep, false}, {0, kKeep, false}, {3, kKeep, false} /* archive */,
      {2, Start(1), true},          {2, kStop, false}, {1, Start(1), true},
  };
  // One state runs through all cases in order: with nothing shown, entry 0 or the archive entry 3
  // the switch stays off; entry 2 starts the music it inherits from 1; toggling again stops it;
  // entry 1 then starts its own.
  MusicState state;
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(ToggleMusic(state, Over(entries), cases[i].shown), cases[i].decision) << i;
    EXPECT_EQ(state.on, cases[i].on) << i;
  }
  // Showing an entry that inherits the playing music does not restart it.
  EXPECT_EQ(MusicOnShow(state, {}, Over(entries), 2), kKeep);
}

TEST(MusicRulesTest, TheEndOfAPieceReplaysStopsOrMovesOn) {
  const struct {
    MusicOptions options;
    size_t index;
    PieceEnd end;
  } cases[] = {
      {{}, 2, {PieceEndAction::kReplay, 0}},
      {{.no_loop = true}, 2, {PieceEndAction::kStop, 0}},
      {{.next_entry_at_end = true}, 2, {PieceEndAction::kShowEntry, 3}},
      {{.next_entry_at_end = true}, 4, {PieceEndAction::kShowEntry, 0}} /* the last */,
  };
  // With five entries, index 4 is the last, so moving on at its end wraps to entry 0; with no
  // options the piece replays, and no_loop stops it.
  for (const auto& c : cases) {
    EXPECT_EQ(MusicPieceEnded(c.options, c.index, 5), c.end) << "entry " << c.index;
  }
}

TEST(MusicRulesTest, KindsHaveTheirExtensionsAndVideosAreKnownByTheirPath) {
  // The link and archive kinds have no file extension and give an empty string.
  EXPECT_EQ(MusicKindExtension(MusicKind::kWav), ".wav");
  EXPECT_EQ(MusicKindExtension(MusicKind::kRealMediaVbr), ".rmvb");
  EXPECT_EQ(MusicKindExtension(MusicKind::kExternalLink), "");
  EXPECT_EQ(MusicKindExtension(MusicKind::kZipArchive), "");
  const struct {
    const char* path;
    bool video;
  } paths[] = {{"a/bgmtmp3.wav", false}, {"a/bgmtmp3.MP4", true},        {"x.mpeg", true},
               {"song.mp3", false},      {"http://host/clip.avi", true}, {"film.rmvb", true}};
  // Video is told by extension regardless of case or of a scheme before the path: MP4, mpeg, avi
  // and rmvb count; wav and mp3 do not.
  for (const auto& p : paths) {
    EXPECT_EQ(IsVideoPath(p.path), p.video) << p.path;
  }
}

}  // namespace
}  // namespace mz
