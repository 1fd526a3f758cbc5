// SaveReports: what a save tells its caller while it runs.
//
// The writer knows nothing of windows or terminals: it reports through these callbacks,
// each of which may be left empty. The caller decides what a report looks like (a
// progress panel, a message box, a line on the terminal, nothing).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace mz {

struct SaveReports {
  // What is being written now, a short Chinese text ("正在写正文数据(12)-3").
  std::function<void(std::string_view text)> step;
  // The share of the entries done so far (done <= total).
  std::function<void(uint64_t done, uint64_t total)> advance;
  // The save is over, whether it succeeded or not.
  std::function<void()> finished;
  // Damaged data met on the way, which the save leaves out or keeps as it is and then
  // goes on; the text names the entry for the user (UTF-8). Each notice comes once.
  std::function<void(const std::string& notice)> damage;

  void Step(std::string_view text) const {
    if (step) {
      step(text);
    }
  }
  void Advance(uint64_t done, uint64_t total) const {
    if (advance) {
      advance(done, total);
    }
  }
  void Finished() const {
    if (finished) {
      finished();
    }
  }
  void Damage(const std::string& notice) const {
    if (damage) {
      damage(notice);
    }
  }
};

}  // namespace mz
