/*
 * Runs an outside program in a process group of its own and waits for it, handing what it writes
 * to a callback line by line. RunChild spawns the child with a pipe on its output, then loops:
 * ReadAvailable polls the pipe and feeds a LineSplitter, waitpid checks without blocking whether
 * the child ended, and the clock is compared with the deadline. The run ends once the child is
 * reaped and the pipe is drained or closed.
 */
#include "base/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

extern char** environ;

namespace mz {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSliceMs = 50;  // how often a waiting run looks at the child and the clock

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() { Close(); }
  void Close() {
    if (fd >= 0) {
      close(fd);
      fd = -1;
    }
  }
};

// Cuts what a child wrote into lines, each handed on once complete.
class LineSplitter {
 public:
  // Keeps only a reference to the callback, so the function passed in must outlive the splitter;
  // RunChild passes run.line or a static discard function.
  explicit LineSplitter(const std::function<void(std::string_view)>& line) : line_(line) {}

  // Bytes may end mid-line, so the tail after the last '\n' waits in pending_: for "ab\ncd" this
  // call hands "ab" and keeps "cd" until more bytes come or Finish runs.
  void Add(std::string_view bytes) {
    pending_.append(bytes);
    for (size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      Hand(pending_.substr(0, end));
      pending_.erase(0, end + 1);
    }
  }
  void Finish() {
    Hand(pending_);
    pending_.clear();
  }

 private:
  // Drops a trailing '\r' so that "\r\n" line ends give the same text as "\n"; empty lines are
  // never handed on.
  void Hand(std::string text) {
    if (!text.empty() && text.back() == '\r') {
      text.pop_back();
    }
    if (!text.empty()) {
      line_(text);
    }
  }

  const std::function<void(std::string_view)>& line_;
  std::string pending_;
};

enum class Output { kRead, kNothingYet, kEnded };

// Reads what the child wrote, waiting at most `wait_ms` for it.
Output ReadAvailable(int fd, int wait_ms, LineSplitter& lines) {
  pollfd ready{fd, POLLIN, 0};
  const int polled = poll(&ready, 1, wait_ms);
  // A timeout or a signal-interrupted poll means only that nothing came yet; any other poll
  // failure ends the reading.
  if (polled <= 0) {
    return polled == 0 || errno == EINTR ? Output::kNothingYet : Output::kEnded;
  }
  char buffer[4096];
  const ssize_t got = read(fd, buffer, sizeof buffer);
  if (got < 0) {
    return errno == EINTR || errno == EAGAIN ? Output::kNothingYet : Output::kEnded;
  }
  if (got == 0) {
    return Output::kEnded;
  }
  lines.Add(std::string_view(buffer, static_cast<size_t>(got)));
  return Output::kRead;
}

int ExitStatusOf(int status) {
  // A signal's end is folded into one number, as shells do: a child ended by SIGKILL (9) gives 128
  // + 9 = 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

Result<int> RunChild(const ChildRun& run) {
  const std::string& program = run.arguments.front();
  std::vector<char*> argv;
  for (const std::string& argument : run.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);

  Descriptor reading;
  Descriptor writing;
  if (run.line) {
    int ends[2];
    // O_CLOEXEC keeps both ends out of the child; the write end reaches it only as its descriptors
    // 1 and 2 through the dup2 actions below.
    if (pipe2(ends, O_CLOEXEC) != 0) {
      return Status::IoError("无法建立管道");
    }
    reading.fd = ends[0];
    writing.fd = ends[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!run.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, run.folder.c_str());
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (run.line) {
    posix_spawn_file_actions_adddup2(&actions, writing.fd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, writing.fd, STDERR_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Process group 0 makes the child the leader of a new group whose id is its pid, which is what
  // kill(-child, ...) below targets.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attributes, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end must close, or read would never see end of file after the
  // child and its helpers exit.
  writing.Close();
  if (spawned != 0) {
    return Status::NotFound("不能启动 " + program + "：" +
                            std::generic_category().message(spawned));
  }

  static const std::function<void(std::string_view)> kDiscard = [](std::string_view) {};
  LineSplitter lines(run.line ? run.line : kDiscard);
  const Clock::time_point deadline =
      run.time_limit ? Clock::now() + *run.time_limit : Clock::time_point::max();
  int status = 0;
  bool ended = false;
  while (true) {
    if (reading.fd >= 0) {
      if (ReadAvailable(reading.fd, kSliceMs, lines) == Output::kEnded) {
        reading.Close();
      }
    } else if (ended) {
      break;
    } else {
      poll(nullptr, 0, kSliceMs);
    }
    if (!ended) {
      const pid_t done = waitpid(child, &status, WNOHANG);
      if (done < 0 && errno != EINTR) {
        return Status::IoError("等待 " + program + " 失败");
      }
      ended = done == child;
    }
    // A helper of the child may keep the output open after the child ended: what it
    // has written so far is read, no more.
    if (ended && reading.fd >= 0 && ReadAvailable(reading.fd, 0, lines) != Output::kRead) {
      reading.Close();
    }
    if (ended && reading.fd < 0) {
      break;
    }
    if (Clock::now() > deadline) {
      // The negative pid kills the whole group, reaching helpers that may still write even after
      // the child was reaped; an unreaped child is then waited for.
      kill(-child, SIGKILL);
      if (!ended) {
        waitpid(child, &status, 0);
      }
      return Status::Error(program + " 运行超时");
    }
  }
  lines.Finish();
  return ExitStatusOf(status);
}

}  // namespace mz
