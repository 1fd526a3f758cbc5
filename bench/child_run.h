// Running a program as a benchmark's child: its wall time, exit status and peak memory.
//
// The peak memory is read by GNU time around the program: a child started straight from
// the benchmark would inherit the high-water mark of the benchmark's own memory (the
// kernel keeps it across exec), so a benchmark that holds a large fixture would report
// its own size instead of the program's.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace mz::bench {

struct RunResult {
  double seconds = 0;
  double peak_mib = 0;
  int status = -1;
};

// Whether a run also measures the program's peak memory (through GNU time, which adds a
// process start to the run's wall time).
enum class PeakMemory { kMeasured, kNotMeasured };

inline RunResult Spawn(std::vector<std::string> arguments,
                       PeakMemory peak = PeakMemory::kMeasured) {
  char report[] = "/tmp/mz-bench-peak-XXXXXX";
  if (peak == PeakMemory::kMeasured) {
    const int report_fd = mkstemp(report);
    if (report_fd < 0) {
      return {};
    }
    close(report_fd);
    arguments.insert(arguments.begin(), {"/usr/bin/time", "-f", "%M", "-o", report});
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  RunResult result;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (peak == PeakMemory::kMeasured) {
    double peak_kib = 0;
    std::ifstream(report) >> peak_kib;
    result.peak_mib = peak_kib / 1024.0;
    std::remove(report);
  }
  return result;
}

}  // namespace mz::bench
