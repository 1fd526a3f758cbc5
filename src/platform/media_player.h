// The player of background music and video. The core decides what plays and when
// (MusicDirector); the implementation only plays: a desktop media player in the
// program, a recorder in the tests, nothing in the command-line tool.
#pragma once

#include <filesystem>
#include <string>

namespace mz {

// One piece of media, ready to play.
struct MediaSource {
  std::filesystem::path file;  // a local file, or
  std::string address;         // an http or https address (UTF-8)
  bool video = false;          // has a picture to show
};

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;

  // Plays `media` from its beginning in place of whatever played before. With `loop`
  // the piece starts again by itself at its end; otherwise the end is reported to the
  // one who asked (MusicDirector::PieceEnded).
  virtual void Play(const MediaSource& media, bool loop) = 0;
  // Silences the player and forgets the piece.
  virtual void Stop() = 0;
};

}  // namespace mz
