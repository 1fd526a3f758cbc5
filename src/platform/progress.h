// The progress panel of long operations (saving, opening large books, imports,
// publishing). While it is shown the rest of the window takes no commands. The core
// reports what it is doing; the implementation decides how it looks and lets pending
// window events run after each report so the window stays alive.
#pragma once

#include <cstdint>
#include <string_view>

namespace mz {

class Progress {
 public:
  virtual ~Progress() = default;

  // Shows the panel (if hidden) with a text saying what is being done.
  virtual void Report(std::string_view text) = 0;
  // The share of the work done, 0 <= done <= total; total 0 means unknown.
  virtual void Advance(uint64_t done, uint64_t total) = 0;
  // Hides the panel and gives the window back to the user.
  virtual void Finish() = 0;
  // Whether the user asked to stop (a panel with a cancel button). Work that can stop
  // between steps asks after each step; the default panel has no such button.
  virtual bool CancelRequested() { return false; }
};

// A progress that shows nothing, for work nobody watches.
class SilentProgress final : public Progress {
 public:
  void Report(std::string_view) override {}
  void Advance(uint64_t, uint64_t) override {}
  void Finish() override {}
};

}  // namespace mz
