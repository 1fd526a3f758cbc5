#include "termination_watch.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

namespace mz::gui {
namespace {

// [0] is read by the event loop, [1] written by the handler (write is async-signal-safe).
int g_pair[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void OnTermination(int) {
  const char byte = 1;
  (void)!::write(g_pair[1], &byte, 1);
}

}  // namespace

TerminationWatch::TerminationWatch(QObject* parent) : QObject(parent) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pair) != 0) {
    return;  // the program still runs; a signal then ends it the default way
  }
  notifier_ = std::make_unique<QSocketNotifier>(g_pair[0], QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
    char drained[16];
    while (::read(g_pair[0], drained, sizeof drained) > 0) {
    }
    emit Requested();
  });
  struct sigaction action = {};
  action.sa_handler = OnTermination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int number : kSignals) {
    ::sigaction(number, &action, nullptr);
  }
}

TerminationWatch::~TerminationWatch() {
  for (int number : kSignals) {
    ::signal(number, SIG_DFL);
  }
  notifier_.reset();
  for (int& fd : g_pair) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
}

}  // namespace mz::gui
