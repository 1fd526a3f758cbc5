// An entry's music in the open book: stored byte for byte through save and reopen,
// removed, refused where it cannot be set, and played by the music director as the
// reader moves through the catalogue.
#include "app/entry_music.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/messages.h"
#include "app/music_director.h"
#include "catalogue/entry_properties.h"
#include "support/book_file_edit.h"
#include "support/bytes.h"
#include "support/gbk_text.h"
#include "support/recording_player.h"
#include "support/scripted_platform.h"
#include "support/temp_dir.h"

namespace mz {
namespace {

namespace fs = std::filesystem;
using testing::Gbk;
using testing::Noise;
using testing::ReadFileBytes;
using testing::TempDir;
using testing::WriteFileBytes;

class EntryMusicTest : public ::testing::Test {
 protected:
  // The workbench gets a working folder inside temp_ on the real clock; temp_ and the platform
  // doubles are declared first because the workbench borrows them.
  EntryMusicTest()
      : workbench_(WorkingFolder::Create(temp_.path(), LocalTime::Now()).value(), prompts_,
                   progress_, dialogs_) {}

  NodeHandle AddEntry(const std::string& name) {
    const EntryRecord record = EntryRecord::CreateNew(false, LocalTime::Now(), SystemRandom());
    // Names are stored GBK-encoded.
    const NodeHandle node =
        *workbench_.catalogue().Insert(Place::AtRoot(CatalogueTree::kVisible), Gbk(name), record);
    // Marked changed so the workbench treats the catalogue as edited.
    workbench_.MarkChanged();
    return node;
  }

  fs::path File(const std::string& name, const std::string& bytes) {
    const fs::path path = temp_ / name;
    WriteFileBytes(path, bytes);
    return path;
  }

  NodeHandle Node(size_t index) { return workbench_.catalogue().NodeAtIndex(index); }

  std::string Exported(size_t index) {
    const fs::path out = temp_ / "exported";
    // Reads the entry's music from wherever the record says it lies, resolving path-named music
    // against temp_, and returns the bytes written. Each call overwrites the same file.
    const Status status = ExportEntryMusic(*workbench_.catalogue().RecordAtIndex(index),
                                           workbench_.data_sources(), {temp_.path(), {}}, out);
    EXPECT_TRUE(status.ok()) << status.message();
    return ReadFileBytes(out);
  }

  TempDir temp_;
  testing::ScriptedPrompts prompts_;
  testing::RecordingProgress progress_;
  testing::ScriptedFileDialogs dialogs_;
  Workbench workbench_;
};

TEST_F(EntryMusicTest, StoredMusicComesBackByteForByteAfterSaveAndReopen) {
  // The RIFF start and the .wav name give a WAV entry, and 300000 bytes of noise make a sizable
  // piece.
  const std::string wav = "RIFF" + Noise(300000, 7);
  AddEntry("第一章");
  AddEntry("第二章");
  ASSERT_TRUE(SetEntryMusic(workbench_, Node(1), File("曲.wav", wav)).ok());
  EXPECT_TRUE(workbench_.changed());
  EXPECT_EQ(workbench_.catalogue().record(Node(1)).music_kind(), MusicKind::kWav);
  EXPECT_EQ(Exported(1), wav) << "from the music store";

  const fs::path book = temp_ / "book.mzs";
  // Saving and reopening moves the music out of the working store and into the book file itself.
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(Exported(1), wav) << "from the book file";

  // Replaced by other music, saved again: the new piece only.
  const std::string ogg = "OggS" + Noise(5000, 8);
  // Ogg bytes under a .mp3 name come back as kMp3, so here the kind follows the file name, not the
  // bytes.
  ASSERT_TRUE(SetEntryMusic(workbench_, Node(1), File("b.mp3", ogg)).ok());
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(Exported(1), ogg);
  EXPECT_EQ(workbench_.catalogue().record(Node(1)).music_kind(), MusicKind::kMp3);

  ASSERT_TRUE(ClearEntryMusic(workbench_, Node(1)).ok());
  EXPECT_TRUE(workbench_.changed());
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_EQ(workbench_.catalogue().record(Node(1)).music_length(), 0u);
  // With no music, the export fails as NotFound with the fixed message and creates no file.
  const Status none = ExportEntryMusic(*workbench_.catalogue().RecordAtIndex(1),
                                       workbench_.data_sources(), {}, temp_ / "none");
  EXPECT_TRUE(none.IsNotFound());
  EXPECT_EQ(none.message(), kEntryHasNoMusicMessage);
  EXPECT_FALSE(fs::exists(temp_ / "none"));
}

TEST_F(EntryMusicTest, MusicIsRefusedWithNothingChanged) {
  AddEntry("a");
  const struct {
    const char* name;
    fs::path file;
    // A pointer to the Status predicate that must hold for this case's error.
    bool (Status::*code)() const;
  } cases[] = {
      {"a missing file", temp_ / "missing.wav", &Status::IsNotFound},
      {"a file of no music kind", File("notes.txt", "text"), &Status::IsInvalidArgument},
  };
  for (const auto& c : cases) {
    const Status status = SetEntryMusic(workbench_, Node(0), c.file);
    EXPECT_TRUE((status.*c.code)()) << c.name << ": " << status.message();
    // A refused file leaves the record without music.
    EXPECT_EQ(workbench_.catalogue().record(Node(0)).music_length(), 0u) << c.name;
  }

  const fs::path book = temp_ / "book.mzs";
  ASSERT_TRUE(SetEntryMusic(workbench_, Node(0), File("a.wav", "RIFF")).ok());
  ASSERT_TRUE(workbench_.SaveTo(book, WriterMode::kSave).ok());
  // The saved book's header is rewritten to open read-only. After reopening, both setting and
  // clearing are refused, the stored music still exports, and nothing counts as changed.
  ASSERT_TRUE(testing::RewriteBookHeader(book, [](BookHeader& header) {
                EncodeOpeningMode(header, OpeningMode::kReadOnly, SystemRandom());
              }).ok());
  ASSERT_TRUE(workbench_.OpenBook(book).ok());
  EXPECT_TRUE(SetEntryMusic(workbench_, Node(0), File("b.wav", "RIFF2")).IsRefused());
  EXPECT_TRUE(ClearEntryMusic(workbench_, Node(0)).IsRefused());
  EXPECT_EQ(Exported(0), "RIFF");
  EXPECT_FALSE(workbench_.changed());
}

TEST_F(EntryMusicTest, MusicNamedByPathIsResolvedInsideTheBooksFolders) {
  AddEntry("a");
  fs::create_directories(temp_ / "music");
  WriteFileBytes(temp_ / "music" / "song.mp3", "ID3 song");
  EntryRecord& record = workbench_.catalogue().mutable_record(Node(0));
  // Passing true stores the name as a path rather than the bytes, giving kExternalLink; "song.mp3"
  // is then found under the music subfolder of temp_.
  ASSERT_TRUE(StoreMusic(record, "song.mp3", true,
                         workbench_.working_folder().StorePath(Store::kMusic), SystemRandom())
                  .ok());
  ASSERT_EQ(record.music_kind(), MusicKind::kExternalLink);
  EXPECT_EQ(Exported(0), "ID3 song");
  Result<MediaSource> media =
      PrepareEntryMedia(record, workbench_.data_sources(), {temp_.path(), {}}, temp_.path(), 1);
  ASSERT_TRUE(media.ok()) << media.status().message();
  // The media is the file where it lies, not a copy.
  EXPECT_EQ(media->file, temp_ / "music" / "song.mp3");

  // A path that climbs out with .. is accepted when stored, but exporting it is refused.
  ASSERT_TRUE(StoreMusic(record, "../outside.mp3", true,
                         workbench_.working_folder().StorePath(Store::kMusic), SystemRandom())
                  .ok());
  EXPECT_TRUE(ExportEntryMusic(record, workbench_.data_sources(), {temp_.path(), {}}, temp_ / "x")
                  .IsRefused());
}

// Entries: 0 music A, 1 inherits, 2 nothing, 3 music B, 4 inherits.
class MusicDirectorTest : public EntryMusicTest {
 protected:
  MusicDirectorTest() : director_(workbench_, player_) {
    for (const char* name : {"0", "1", "2", "3", "4"}) {
      AddEntry(name);
    }
    EXPECT_TRUE(SetEntryMusic(workbench_, Node(0), File("a.wav", piece_a_)).ok());
    EXPECT_TRUE(SetEntryMusic(workbench_, Node(3), File("b.mp3", piece_b_)).ok());
    // Each inheriting entry takes the music of the nearest earlier entry that has some: 1 plays A
    // and 4 plays B, while 2 has none.
    for (size_t index : {1, 4}) {
      workbench_.catalogue().mutable_record(Node(index)).set_inherit_music(true);
    }
    // With music at start off, nothing plays until an entry is shown while following is on, or
    // until the switch is used.
    workbench_.blocks().settings.set_music_at_start(false);
  }

  std::string Playing() {
    const MediaSource* media = player_.playing();
    // The played file's bytes identify which piece is on.
    return media == nullptr ? "" : ReadFileBytes(media->file);
  }

  const std::string piece_a_ = "RIFF piece A";
  const std::string piece_b_ = "ID3 piece B";
  testing::RecordingPlayer player_;
  MusicDirector director_;
};

TEST_F(MusicDirectorTest, FollowingTheEntriesStartsKeepsAndStopsThePieces) {
  // Moving from 0 to 1 keeps A playing without a new Play call, and entry 2 stops it. Back on 1, A
  // starts again; moving from 3 to 4 likewise keeps B.
  workbench_.blocks().settings.set_music_follows_entries(true);
  const struct {
    size_t shown;
    std::string playing;
    size_t plays;  // Play calls so far: a kept piece is not started again
  } steps[] = {{0, piece_a_, 1}, {1, piece_a_, 1}, {2, "", 1},      {1, piece_a_, 2},
               {3, piece_b_, 3}, {4, piece_b_, 3}, {0, piece_a_, 4}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    director_.EntryShown(steps[i].shown);
    EXPECT_EQ(Playing(), steps[i].playing) << "step " << i;
    EXPECT_EQ(player_.plays(), steps[i].plays) << "step " << i;
    EXPECT_EQ(director_.on(), !steps[i].playing.empty()) << "step " << i;
  }
  EXPECT_TRUE(player_.calls().back().loop) << "pieces loop unless the book says otherwise";
}

TEST_F(MusicDirectorTest, TheSwitchPlaysTheApplyingMusicAndTellsWhenThereIsNone) {
  director_.EntryShown(1);
  EXPECT_EQ(player_.plays(), 0u) << "the switch starts off";
  director_.Toggle(1);
  EXPECT_EQ(Playing(), piece_a_) << "entry 1 inherits entry 0's music";
  // The piece plays from a copy written straight into the working folder, and that copy is deleted
  // when the switch turns it off.
  const fs::path copy = player_.playing()->file;
  EXPECT_EQ(copy.parent_path(), workbench_.working_folder().path());
  director_.Toggle(1);
  EXPECT_EQ(player_.playing(), nullptr);
  EXPECT_FALSE(fs::exists(copy)) << "the working copy goes with the piece";
  // Entry 2 has nothing to play, so the switch stays off and the user is told.
  director_.Toggle(2);
  EXPECT_FALSE(director_.on());
  EXPECT_EQ(prompts_.texts().back(), kNothingToPlayMessage);
}

TEST_F(MusicDirectorTest, TheEndOfAPieceMovesOnWhenTheBookSaysSo) {
  workbench_.blocks().settings.set_next_entry_after_music(true);
  director_.Toggle(3);
  EXPECT_FALSE(player_.calls().back().loop) << "its end must be reported";
  // PieceEnded returns the next entry to show, wrapping from the last entry to the first.
  EXPECT_EQ(director_.PieceEnded(3), std::optional<size_t>(4));
  EXPECT_EQ(director_.PieceEnded(4), std::optional<size_t>(0)) << "after the last, the first";
  workbench_.blocks().settings.set_next_entry_after_music(false);
  workbench_.blocks().settings.set_music_no_loop(true);
  // With moving on off and looping off, the piece simply ends and no entry is returned.
  EXPECT_EQ(director_.PieceEnded(3), std::nullopt);
}

}  // namespace
}  // namespace mz
