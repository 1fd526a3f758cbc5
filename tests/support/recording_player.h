// A media player for headless tests: records what it was told to play and stop.
#pragma once

#include <string>
#include <vector>

#include "platform/media_player.h"

namespace mz::testing {

class RecordingPlayer final : public MediaPlayer {
 public:
  struct Call {
    bool play = false;  // false: Stop
    MediaSource media;
    bool loop = false;
  };

  void Play(const MediaSource& media, bool loop) override {
    calls_.push_back(Call{true, media, loop});
  }
  void Stop() override { calls_.push_back(Call{false, {}, false}); }

  const std::vector<Call>& calls() const { return calls_; }
  // The piece playing now: the last Play not followed by a Stop.
  const MediaSource* playing() const {
    return !calls_.empty() && calls_.back().play ? &calls_.back().media : nullptr;
  }
  size_t plays() const {
    size_t count = 0;
    for (const Call& call : calls_) {
      count += call.play ? 1 : 0;
    }
    return count;
  }

 private:
  std::vector<Call> calls_;
};

}  // namespace mz::testing
