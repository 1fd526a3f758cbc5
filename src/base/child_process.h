// Outside programs run as child processes, the one way the program starts them for a
// result (the help compiler, the office converter).
//
// A child starts from an argument vector, never through a shell; the program is found
// on PATH unless it holds a '/'. Its standard input is /dev/null. It runs in a process
// group of its own, so that a time limit ends the helpers it started too and none of
// them goes on writing into the folders it was given.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/status.h"

namespace mz {

struct ChildRun {
  std::vector<std::string> arguments;  // the program first
  std::filesystem::path folder;        // where it runs; empty: our own working folder
  // Each non-empty line the child writes on its standard output or error, as it comes
  // (without the line end). None: what it writes is discarded.
  std::function<void(std::string_view)> line;
  // After this long the child's process group is killed and the run fails. None: the
  // run waits as long as the child runs.
  std::optional<std::chrono::milliseconds> time_limit;
};

// Runs the child and waits for it. Its exit status (128 + the signal's number when a
// signal ended it); NotFound when it cannot be started; Error when it overran its time.
// REQUIRES: run.arguments is not empty.
Result<int> RunChild(const ChildRun& run);

}  // namespace mz
