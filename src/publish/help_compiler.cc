#include "publish/help_compiler.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

extern char** environ;

namespace mz {

namespace {

// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) {
      close(fd);
    }
  }
};

}  // namespace

Status CompileHelpProject(const std::filesystem::path& folder, const std::string& project,
                          const std::function<void(std::string_view)>& line,
                          std::string_view compiler) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    return Status::IoError("无法建立管道");
  }
  Descriptor reading{ends[0]};
  Descriptor writing{ends[1]};
  const std::string program(compiler);
  std::vector<std::string> arguments{program, "--no-html-scan", project};
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  posix_spawn_file_actions_adddup2(&actions, writing.fd, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, writing.fd, STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int spawned =
      posix_spawnp(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(writing.fd);
  writing.fd = -1;
  if (spawned != 0) {
    return Status::NotFound("不能启动 " + program + "：" +
                            std::generic_category().message(spawned));
  }
  std::string pending;
  std::string last;
  char buffer[4096];
  while (true) {
    const ssize_t got = read(reading.fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    pending.append(buffer, static_cast<size_t>(got));
    for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
      std::string text = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (!text.empty() && text.back() == '\r') {
        text.pop_back();
      }
      if (!text.empty()) {
        line(text);
        last = text;
      }
    }
  }
  if (!pending.empty()) {
    line(pending);
    last = pending;
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return Status::Ok();
  }
  return Status::Error(program + " 编译失败：" + last);
}

}  // namespace mz
